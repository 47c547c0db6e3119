// The password table sealed inside its own 1000 bytes.
#include "serverlink/password_protection.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>

#include "doubles/temp_folder.h"

namespace orvo {
namespace {

using Table = std::array<std::uint8_t, kPasswordTableSize>;

// Slots are ten bytes wide, so slot n starts at byte 10 * n. Only the characters are copied; the
// NUL after a shorter password comes from the zeroed table, and slot 10 fills bytes 100 to 109
// completely.
Table Clear() {
  Table t{};
  auto put = [&](int slot, const char* s) { std::memcpy(t.data() + 10 * slot, s, std::strlen(s)); };
  put(1, "1234");
  put(2, "987654321");
  put(7, "0");
  put(9, "12ab");         // not digits: no logon can match it
  put(10, "1234567890");  // ten characters, no NUL
  return t;
}

class PasswordProtectionTest : public ::testing::Test {
 protected:
  // Only the machine id file is written here. The secret's path is left without a file, which lets
  // a test check whether one appears.
  PasswordProtectionTest() {
    keys.secret = dir.path() / "orvc.key";
    keys.machineId = dir.path() / "machine-id";
    std::ofstream(keys.machineId) << "abc\n";
  }
  testing_support::TempFolder dir;
  PasswordKeyFiles keys;
};

TEST_F(PasswordProtectionTest, RoundTripKeepsPasswordsAndMarksUnusableSlots) {
  for (bool withMachineId : {true, false}) {
    SCOPED_TRACE(withMachineId);
    // The pass with the machine id has to come first, since the file is not written again after
    // this.
    if (!withMachineId) std::filesystem::remove(keys.machineId);
    Table t = Clear();
    ASSERT_TRUE(ProtectPasswordTable(t, keys).ok());
    EXPECT_TRUE(IsProtectedPasswordTable(t));
    EXPECT_EQ(UnprotectPasswordTable(t, keys), PasswordTableState::kRecovered);
    Table want = Clear();
    // Slots 9 and 10 cover bytes 90 to 109. Each comes back as a '?' followed by nine zeros, a
    // text that digits cannot match.
    std::memset(want.data() + 90, 0, 20);
    want[90] = '?';
    want[100] = '?';
    EXPECT_EQ(t, want);
  }
}

TEST_F(PasswordProtectionTest, EachSealDiffersAndAlteredBytesDoNotOpen) {
  Table a = Clear(), b = Clear();
  ASSERT_TRUE(ProtectPasswordTable(a, keys).ok());
  ASSERT_TRUE(ProtectPasswordTable(b, keys).ok());
  EXPECT_NE(a, b);                                // fresh nonce each time
  for (std::size_t at : {16u, 40u, 60u, 555u}) {  // kind, nonce, MAC, ciphertext
    // A fresh copy for each position, so that one flipped bit alone must make the table fail to
    // open.
    Table c = a;
    c[at] ^= 1;
    EXPECT_EQ(UnprotectPasswordTable(c, keys), PasswordTableState::kUnrecoverable) << at;
    // Byte 10 is the start of slot 1: after a failed opening the slot holds the '?' mark and not
    // leftover ciphertext.
    EXPECT_EQ(c[10], '?');
  }
}

TEST_F(PasswordProtectionTest, ClearTableIsLeftAsItIs) {
  Table t = Clear();
  // A nonzero last byte makes the comparison cover the far end of the table too.
  t[999] = 'x';
  const Table before = t;
  EXPECT_EQ(UnprotectPasswordTable(t, keys), PasswordTableState::kClear);
  EXPECT_EQ(t, before);
  EXPECT_FALSE(std::filesystem::exists(keys.secret));  // reading never makes a key
}

TEST_F(PasswordProtectionTest, NoUsableKeyWithholdsThePasswords) {
  std::filesystem::create_directory(keys.secret);  // a folder where the key belongs
  Table t = Clear();
  EXPECT_FALSE(ProtectPasswordTable(t, keys).ok());
  EXPECT_TRUE(IsProtectedPasswordTable(t));
  // Even when sealing fails, the clear passwords must be gone: the first 16 bytes carry the mark
  // and the other 1000 - 16 = 984 are zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t.data()) + 16, 984), std::string(984, '\0'));
  EXPECT_EQ(UnprotectPasswordTable(t, keys), PasswordTableState::kUnrecoverable);
}

}  // namespace
}  // namespace orvo
