/*
 * Checks how port names map to devices and how an opened port behaves, with pseudo-terminals in
 * place of serial hardware. Each fixture test has its own folder, in which PtyPort places a link
 * named after the port; DevicePorts looks there before falling back to /dev. Bytes written to the
 * port are then read from the other end of the pseudo-terminal.
 */
#include "platform/ports/device_ports.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include "pty_fixture.h"

namespace orvo {
namespace {

class DevicePortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("orvo-ports-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left, since creating a link fails
    // if its name already exists.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

// Drawer indexes 0 to 7 are COM1 to COM8, and 8 and 9 are LPT1 and LPT2; the other values tried
// fall back to COM1. Poles have no LPT entries, so 9 already falls back.
TEST(PortNames, IndexRules) {
  EXPECT_EQ(DrawerPortName(0), "COM1");
  EXPECT_EQ(DrawerPortName(7), "COM8");
  EXPECT_EQ(DrawerPortName(8), "LPT1");
  EXPECT_EQ(DrawerPortName(9), "LPT2");
  EXPECT_EQ(DrawerPortName(12), "COM1");
  EXPECT_EQ(DrawerPortName(-1), "COM1");
  EXPECT_EQ(PolePortName(7), "COM8");
  EXPECT_EQ(PolePortName(9), "COM1");
}

TEST_F(DevicePortsTest, FolderLinkWinsOverDevice) {
  DevicePorts ports(folder_);
  // Device numbers start at 0 where port names start at 1, so COM3 is ttyS2.
  EXPECT_EQ(ports.devicePath("COM3"), "/dev/ttyS2");
  EXPECT_EQ(ports.devicePath("LPT2"), "/dev/lp1");
  testing::PtyPort pty(folder_, "COM3");
  EXPECT_EQ(ports.devicePath("COM3"), folder_ / "COM3");
  EXPECT_TRUE(ports.devicePath("COM9").empty());
}

TEST_F(DevicePortsTest, OneWriteReachesTheLineAtItsSpeed) {
  testing::PtyPort pty(folder_, "COM1");
  DevicePorts ports(folder_);
  auto port = ports.open("COM1");
  ASSERT_TRUE(port.ok()) << port.status().ToString();
  EXPECT_TRUE((*port)->setLine({300, 8, Parity::kNone, StopBits::kOne}).ok());
  const Bytes msg{7, 7, 7, '\n', 'A'};
  EXPECT_TRUE((*port)->write(msg).ok());
  EXPECT_EQ(pty.read(), (std::vector<unsigned char>{7, 7, 7, '\n', 'A'}));  // raw: no CR added
  EXPECT_EQ(pty.speed(), B300);
}

TEST_F(DevicePortsTest, MissingOrBusyPortIsRefused) {
  DevicePorts ports(folder_);
  // The link points to a missing file; an open that creates files would make it.
  std::filesystem::create_symlink(folder_ / "nowhere", folder_ / "COM2");
  EXPECT_FALSE(ports.open("COM2").ok());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "nowhere"));  // never created

  testing::PtyPort pty(folder_, "COM1");
  auto first = ports.open("COM1");
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(ports.open("COM1").ok());  // not shared
  // Assigning a status destroys the port held in the result, which closes it.
  first = Status::Invalid("closed");
  EXPECT_TRUE(ports.open("COM1").ok());  // free again once closed
}

TEST(NearestSpeed, UnsupportedRatesTakeTheNearestTheDriverKnows) {
  int chosen = 0;
  EXPECT_EQ(NearestTermiosSpeed(9600, &chosen), static_cast<unsigned>(B9600));
  EXPECT_EQ(NearestTermiosSpeed(128000, &chosen), static_cast<unsigned>(B115200));
  EXPECT_EQ(chosen, 115200);
  EXPECT_EQ(NearestTermiosSpeed(256000, &chosen), static_cast<unsigned>(B230400));
  // 14400 is 4800 away from both 9600 and 19200; a tie goes to the lower speed.
  EXPECT_EQ(NearestTermiosSpeed(14400, &chosen), static_cast<unsigned>(B9600));
}

}  // namespace
}  // namespace orvo
