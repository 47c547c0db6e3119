// The BMP header reader: what it reads from good files and why it refuses bad ones.
#include "platform/gdi/bmp_header.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bmp_builder.h"

namespace orvo {
namespace {

using test::BmpSpec;
using test::MakeBmp;

// Feeds the header reader small BMP files built in memory by MakeBmp, and checks the decoded
// fields or the refusal. The good cases compare each field of BmpInfo. The bad cases start from a
// valid picture and spoil it, mostly one header field at its byte offset, so that a refusal points
// to that field. The last test goes through real files on disk instead of bytes in memory.
TEST(BmpHeader, ReadsGoodPictures) {
  struct Case {
    BmpSpec desc;
    int width, height, bits;
    bool topDown;
    std::size_t palette;
  };
  // A height of -2 must come back as 2 with topDown set. Where the spec gives no palette count,
  // the size follows from the depth: 2 entries for 1 bit, 2^4 = 16 for 4 bits, none for 24 or 32.
  const Case cases[] = {
      {{8, 2, 1}, 8, 2, 1, false, 2},   {{4, 4, 8, 0, 16}, 4, 4, 8, false, 16},
      {{3, 3, 24}, 3, 3, 24, false, 0}, {{5, -2, 24}, 5, 2, 24, true, 0},
      {{2, 2, 32}, 2, 2, 32, false, 0}, {{4, 2, 4, 0, 0, true}, 4, 2, 4, false, 16},
  };
  for (const Case& c : cases) {
    Bytes file = MakeBmp(c.desc);
    Result<BmpInfo> info = ReadBmpHeader(file);
    ASSERT_TRUE(info.ok()) << info.status().message();
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->bitCount, c.bits);
    EXPECT_EQ(info->topDown, c.topDown);
    EXPECT_EQ(info->palette.size(), c.palette);
  }
}

TEST(BmpHeader, PaletteColoursAreRedGreenBlue) {
  Result<BmpInfo> info = ReadBmpHeader(MakeBmp({2, 1, 8, 0, 4}));
  ASSERT_TRUE(info.ok());
  ASSERT_EQ(info->palette.size(), 4u);
  // BMP palettes store blue first, so three different values are needed to show a swap of red and
  // blue.
  EXPECT_EQ(info->palette[3], (Rgb{9, 6, 3}));
}

TEST(BmpHeader, RefusesBadFields) {
  // Takes the bytes by value, so each case spoils its own copy and the shared good file stays
  // intact.
  auto patched = [](Bytes b, std::size_t at, std::uint32_t v) {
    StoreU32(b.data() + at, v);
    return b;
  };
  const Bytes good = MakeBmp({4, 2, 24});
  const Bytes pal = MakeBmp({4, 2, 8});
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes notBm = good;
  notBm[0] = 'X';
  Bytes planes = good;
  // Planes (26) and bit count (28) are neighbouring 16-bit fields; a 32-bit store at 26 would
  // overwrite both.
  StoreU16(planes.data() + 26, 2);
  Bytes bits = good;
  StoreU16(bits.data() + 28, 7);
  // Several values sit on a limit: 257 colours is one more than 8 bits can index, and 0x80000000
  // is a negative height with no positive 32-bit counterpart. The offset 0xFFFFFFF0 plus 24 bytes
  // of pixels would wrap round to 8 in 32-bit arithmetic.
  const Case cases[] = {
      {"empty", {}},
      {"not BM", notBm},
      {"truncated header", Bytes(good.begin(), good.begin() + 30)},
      {"truncated pixels", Bytes(good.begin(), good.end() - 1)},
      {"unknown header size", patched(good, 14, 77)},
      {"zero width", patched(good, 18, 0)},
      {"negative width", patched(good, 18, 0xFFFFFFFF)},
      {"huge height", patched(good, 22, 0x7FFFFFFF)},
      {"most negative height", patched(good, 22, 0x80000000)},
      {"planes", planes},
      {"bit count", bits},
      {"compression", patched(good, 30, 9)},
      {"RLE8 on 24 bits", patched(good, 30, 1)},
      {"palette too big", patched(pal, 46, 257)},
      {"pixel offset in headers", patched(good, 10, 20)},
      {"pixel offset past end", patched(good, 10, 0xFFFFFFF0)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadBmpHeader(c.file).ok()) << c.what;
}

TEST(BmpHeader, ReadsFilesAndReportsMissingOnes) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("orvo_bmp_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const Bytes b = MakeBmp({6, 3, 24});
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read back.
  std::ofstream(dir / "a.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  Result<BmpInfo> info = ReadBmpFile(dir / "a.bmp");
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->width, 6);
  EXPECT_EQ(ReadBmpFile(dir / "missing.bmp").status().code(), Status::Code::kNotFound);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvo
