// Picture transfer in 2000-byte chunks, stock pictures, pages and category changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/category_buttons.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/picture_transfer.h"
#include "shell_fixture.h"

namespace orvo::testing {
namespace {

using PictureTest = ShellTest;

// The pattern repeats only every 256 bytes, and 2000 is not a multiple of 256, so neighbouring
// chunks differ: byte 0 is 3 and byte 2000 is 179. A chunk that is repeated, lost or written at
// the wrong place therefore changes the file.
std::string BytesOf(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

// One request is made for each multiple of 2000 below the size. A size of exactly 4000 takes
// offsets 0 and 2000 with no empty request at the end, while 4001 takes a third one for its last
// byte.
TEST_F(PictureTest, ChunkCountsAndFileLength) {
  struct Case {
    std::size_t size;
    std::vector<std::int32_t> offsets;
  };
  const Case cases[] = {{1, {0}},          {1999, {0}},       {2000, {0}},
                        {2001, {0, 2000}}, {4000, {0, 2000}}, {4001, {0, 2000, 4000}}};
  for (const Case& c : cases) {
    server.chunkCalls.clear();
    server.pictures["m7.bmp"] = BytesOf(c.size);
    EXPECT_EQ(TransferPicture(t(), "m7.bmp"), PictureOutcome::kStored);
    std::vector<std::int32_t> offsets;
    for (const auto& call : server.chunkCalls) offsets.push_back(call.second);
    EXPECT_EQ(offsets, c.offsets) << c.size;
    EXPECT_EQ(readFile("m7.bmp"), server.pictures["m7.bmp"]) << c.size;
  }
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(PictureTest, NoSuchPictureLeavesTheLocalFile) {
  writeFile("m8.bmp", "old");
  EXPECT_EQ(TransferPicture(t(), "m8.bmp"), PictureOutcome::kNotOnServer);
  EXPECT_EQ(readFile("m8.bmp"), "old");
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(PictureTest, RefusedLaterChunkDeletesThePartialFile) {
  // 5000 bytes need offsets 0, 2000 and 4000, so the refusal meets the third request, after 4000
  // bytes have arrived. A refusal stays silent, unlike a failed call.
  server.pictures["m9.bmp"] = BytesOf(5000);
  server.refuseChunkAt = 4000;
  EXPECT_EQ(TransferPicture(t(), "m9.bmp"), PictureOutcome::kRefused);
  EXPECT_FALSE(std::filesystem::exists(folder / "m9.bmp"));
  EXPECT_EQ(server.chunkCalls.size(), 3u);
  EXPECT_TRUE(ui.messages().empty());
}

// Chunks go to a temporary file: a transfer that stops half-way (a failed call, or a till
// that is killed) leaves the picture as it was, never a truncated one under its name.
TEST_F(PictureTest, FailedCallReportsAndLeavesTheOldPictureWhole) {
  writeFile("m9.bmp", "old picture");
  server.pictures["m9.bmp"] = BytesOf(3000);
  server.failPictureCall = 2;
  EXPECT_EQ(TransferPicture(t(), "m9.bmp"), PictureOutcome::kCallFailed);
  EXPECT_EQ(readFile("m9.bmp"), "old picture");
  EXPECT_FALSE(std::filesystem::exists(folder / "m9.bmp.part"));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Runtime error in picture");
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
  EXPECT_EQ(ui.messages()[0].owner, Owner::kNone);

  server.failPictureCall = 0;
  server.chunkCalls.clear();
  EXPECT_EQ(TransferPicture(t(), "m9.bmp"), PictureOutcome::kStored);
  EXPECT_EQ(readFile("m9.bmp"), server.pictures["m9.bmp"]);
  EXPECT_FALSE(std::filesystem::exists(folder / "m9.bmp.part"));
}

// A server may claim any size: past 8 MiB nothing more is asked and nothing is written.
TEST_F(PictureTest, OversizedPictureIsRefused) {
  // The limit itself is still allowed and one byte more is not. The single call on record for a
  // refused size shows that the size is judged from the first reply, before the rest is asked for.
  struct Case {
    std::size_t size;
    PictureOutcome outcome;
  } cases[] = {
      {kMaxPictureBytes, PictureOutcome::kStored},
      {kMaxPictureBytes + 1, PictureOutcome::kTooLarge},
      {20u << 20, PictureOutcome::kTooLarge},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder / "m3.bmp");
    const std::size_t messages = ui.messages().size();
    server.chunkCalls.clear();
    server.pictures["m3.bmp"] = std::string(c.size, 'p');
    EXPECT_EQ(TransferPicture(t(), "m3.bmp"), c.outcome) << c.size;
    if (c.outcome == PictureOutcome::kStored) {
      EXPECT_EQ(std::filesystem::file_size(folder / "m3.bmp"), c.size);
      EXPECT_EQ(ui.messages().size(), messages);
      continue;
    }
    EXPECT_EQ(server.chunkCalls.size(), 1u) << c.size;
    EXPECT_FALSE(std::filesystem::exists(folder / "m3.bmp")) << c.size;
    EXPECT_FALSE(std::filesystem::exists(folder / "m3.bmp.part")) << c.size;
    ASSERT_EQ(ui.messages().size(), messages + 1);
    EXPECT_EQ(ui.messages().back().text, "Unable to store bitmap");
    EXPECT_EQ(ui.messages().back().caption, "Problem");
  }
}

TEST_F(PictureTest, UnwritableFileIsReported) {
  // Permission bits do not stop root, so root gets a folder under the picture's name, which a file
  // cannot replace.
  if (::geteuid() == 0) {
    // root writes anywhere: make the name a folder instead
    std::filesystem::create_directory(folder / "m5.bmp");
  } else {
    ::chmod(folder.c_str(), 0555);
  }
  server.pictures["m5.bmp"] = BytesOf(10);
  // EXPECT lets the test go on after a mismatch, so the folder gets its write permission back and
  // can be emptied afterwards.
  EXPECT_EQ(TransferPicture(t(), "m5.bmp"), PictureOutcome::kNotWritable);
  ::chmod(folder.c_str(), 0755);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Unable to store bitmap");
  EXPECT_EQ(ui.messages()[0].owner, Owner::kMainWindow);
}

TEST_F(PictureTest, PlainNamesOnly) {
  // Either kind of slash, a colon or two dots in a row rules a name out, even in m..bmp, which has
  // no path part. A single leading dot is allowed, as in .m1.
  for (const char* bad : {"../m1.bmp", "m/../x.bmp", "sub/m1.bmp", "sub\\m1.bmp", "C:m1.bmp",
                          "c:\\m1.bmp", "..", ".", "", "m..bmp"}) {
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    EXPECT_EQ(TransferPicture(t(), bad), PictureOutcome::kNotPlain) << bad;
  }
  for (const char* good : {"m1.bmp", "STOCK24.bmp", "m 2.bmp", ".m1"})
    EXPECT_TRUE(IsPlainFileName(good)) << good;
  // Names are judged before a request is made, so the server never hears of a bad one.
  EXPECT_TRUE(server.chunkCalls.empty());
}

TEST_F(PictureTest, RecordTextNamesBecomeUtf8FileNames) {
  server.pictures["m\xE9.bmp"] = "accent";  // Windows-1252 e acute, as the server names it
  EXPECT_EQ(TransferPicture(t(), "m\xE9.bmp"), PictureOutcome::kStored);
  EXPECT_EQ(readFile("m\xC3\xA9.bmp"), "accent");
  t().pageItems[0] = 1;
  std::memcpy(t().pageTexts[8].data(), "m\xE9.bmp", 7);
  EXPECT_EQ(FaceOfItemButton(t(), 0).picture, folder / "m\xC3\xA9.bmp");
  // A name that fills its whole field is used as the request carries it: 39 characters.
  const std::string full(40, 'm');
  std::memcpy(t().pageTexts[8].data(), full.data(), 40);
  // No file of this name exists, yet the path is returned: the face only names the picture, and
  // whether the file is there matters when it is drawn.
  EXPECT_EQ(FaceOfItemButton(t(), 0).picture, folder / full.substr(0, 39));
}

// The server lacks STOCK2 to STOCK23, and the run still goes on to STOCK24, so one missing picture
// does not end it. With the option at 0 nothing is asked at all.
TEST_F(PictureTest, StockPicturesWhenTheSwitchIsOn) {
  server.pictures["STOCK1.bmp"] = "one";
  server.pictures["STOCK24.bmp"] = "last";
  t().live.setOption(kOptTransferPictures, 0);
  DownloadStockPictures(t());
  EXPECT_TRUE(server.chunkCalls.empty());
  t().live.setOption(kOptTransferPictures, 5);  // any non-zero value
  DownloadStockPictures(t());
  ASSERT_EQ(server.chunkCalls.size(), 24u);
  EXPECT_EQ(server.chunkCalls.front().first, "STOCK1.bmp");
  EXPECT_EQ(server.chunkCalls.back().first, "STOCK24.bmp");
  EXPECT_EQ(readFile("STOCK24.bmp"), "last");
}

// Buttons 0 to 2 hold one name of each kind. m101.bmp is fetched, x101.bmp is on the server too
// but is left out because of its first letter, and ../m103.bmp is refused, so one chunk call is
// expected.
TEST_F(PictureTest, FirstPageFetchesPicturesNamedM) {
  ButtonPage page = FakeServer::makePage(101, 3);
  WriteText(page.texts[8 + 1], "x101.bmp");     // not fetched, shown only if present
  WriteText(page.texts[8 + 2], "../m103.bmp");  // never fetched, never drawn
  server.pages = {page};
  server.pictures["m101.bmp"] = "pic";
  server.pictures["x101.bmp"] = "pic";
  writeFile("x101.bmp", "here");
  t().live.setOption(kOptTransferPictures, 1);
  t().live.setOptionLong(kOptCategory, 5);
  // Leftovers of an earlier page: the first page is asked from position 0 in spite of the 77, but
  // the direction is sent unchanged.
  t().buttons.direction = 2;
  t().buttons.position = 77;

  FirstPage(s());
  ASSERT_EQ(server.pageCalls.size(), 1u);
  EXPECT_EQ(server.pageCalls[0].op, 5);
  EXPECT_EQ(server.pageCalls[0].category, 5);
  EXPECT_EQ(server.pageCalls[0].position, 0);
  EXPECT_EQ(server.pageCalls[0].direction, 2);  // as the last reply left it
  ASSERT_EQ(server.chunkCalls.size(), 1u);
  EXPECT_EQ(server.chunkCalls[0].first, "m101.bmp");
  EXPECT_EQ(view.itemRepaints, 1);

  const ItemButtonFace f0 = FaceOfItemButton(t(), 0);
  EXPECT_EQ(f0.number, 101);
  EXPECT_EQ(f0.caption, "Item 101 with ");  // 14 characters
  EXPECT_EQ(f0.picture, folder / "m101.bmp");
  EXPECT_EQ(FaceOfItemButton(t(), 1).picture, folder / "x101.bmp");
  EXPECT_TRUE(FaceOfItemButton(t(), 2).picture.empty());
  const ItemButtonFace f3 = FaceOfItemButton(t(), 3);
  EXPECT_EQ(f3.number, 0);
  EXPECT_TRUE(f3.caption.empty());
}

// The option is read in two ways: stock pictures are fetched for any value but 0, item pictures
// only for 1. The button's face does not depend on it and uses the file that is there.
TEST_F(PictureTest, TransferPicturesOffStillDrawsExistingFiles) {
  server.pages = {FakeServer::makePage(5, 2)};
  server.pictures["m5.bmp"] = "new";
  writeFile("m5.bmp", "old");
  t().live.setOption(kOptTransferPictures, 0);
  FirstPage(s());
  EXPECT_TRUE(server.chunkCalls.empty());
  EXPECT_EQ(readFile("m5.bmp"), "old");
  EXPECT_EQ(FaceOfItemButton(t(), 0).picture, folder / "m5.bmp");
  // Only exactly 1 fetches item pictures.
  t().live.setOption(kOptTransferPictures, 2);
  server.pages.push_back(FakeServer::makePage(5, 2));
  FirstPage(s());
  EXPECT_TRUE(server.chunkCalls.empty());
}

TEST_F(PictureTest, PageFailuresAndTheLastPage) {
  server.pages = {FakeServer::makePage(1, 8), FakeServer::makePage(9, 8)};
  FirstPage(s());
  // Stepping uses op 6, with direction 0 for forward and 2 for back, and sends the position from
  // the previous reply so that the server knows where to go on.
  DispatchCommand(s(), cmd::kScrollForward);
  EXPECT_EQ(t().pageItems[0], 9);
  ASSERT_EQ(server.pageCalls.size(), 2u);
  EXPECT_EQ(server.pageCalls[1].op, 6);
  EXPECT_EQ(server.pageCalls[1].direction, 0);
  EXPECT_EQ(server.pageCalls[1].position, 8);  // as the first reply left it

  DispatchCommand(s(), cmd::kScrollForward);  // past the last page
  // A step past the end changes nothing and repaints nothing: the count stays at 2, from the first
  // page and the one step forward.
  EXPECT_EQ(t().pageItems[0], 9);
  EXPECT_EQ(view.itemRepaints, 2);

  DispatchCommand(s(), cmd::kScrollBack);
  EXPECT_EQ(server.pageCalls.back().direction, 2);

  server.pagesDown = true;
  DispatchCommand(s(), cmd::kScrollBack);
  FirstPage(s());
  EXPECT_EQ(t().pageItems[0], 9);
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].text, "Unable to contact server for buttons.");
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
  EXPECT_EQ(ui.messages()[0].owner, Owner::kNone);
}

TEST_F(PictureTest, CategoriesWrapAround) {
  t().live.setOptionLong(kOptCategory, 18);
  DispatchCommand(s(), cmd::kNextCategory);
  EXPECT_EQ(t().live.optionLong(kOptCategory), 0);
  DispatchCommand(s(), cmd::kPreviousCategory);
  EXPECT_EQ(t().live.optionLong(kOptCategory), 18);
  DispatchCommand(s(), cmd::kPreviousCategory);
  EXPECT_EQ(t().live.optionLong(kOptCategory), 17);
  DispatchCommand(s(), cmd::kCategory0 + 3);
  EXPECT_EQ(t().live.optionLong(kOptCategory), 3);
  DispatchCommand(s(), cmd::kAllCategories);
  EXPECT_EQ(t().live.optionLong(kOptCategory), 18);
  ASSERT_EQ(view.selectorRepaints.size(), 5u);
  // Each pair is the old and the new category, the two buttons whose faces change.
  EXPECT_EQ(view.selectorRepaints[0], (std::pair<int, int>{18, 0}));
  EXPECT_EQ(server.pageCalls.size(), 5u);  // each change shows the first page
  // The fourth change chose category 3 and its request carries 3, so the option is set before the
  // page is asked for.
  EXPECT_EQ(server.pageCalls[3].category, 3);
}

TEST_F(PictureTest, CategoryFaces) {
  // Category 0 sits at index 1 of this table, and category 17 at the ninth three-byte place,
  // offset 24, of the second one.
  std::memcpy(t().live.categoryCodes[1], "ALC", 3);
  std::memcpy(t().live.moreCategoryCodes + 3 * 8, "WIN", 3);  // category 17
  t().live.setOptionLong(kOptCategory, 18);
  EXPECT_EQ(NextCategoryFace(t()), "ALC");
  EXPECT_EQ(PreviousCategoryFace(t()), "WIN");
  t().live.setOptionLong(kOptCategory, 17);
  EXPECT_EQ(NextCategoryFace(t()), "ALL");
  t().live.setOptionLong(kOptCategory, 19);
  EXPECT_EQ(NextCategoryFace(t()), "");
  EXPECT_EQ(PreviousCategoryFace(t()), "");
  EXPECT_EQ(CategoryCodeText(t().live, 18), "ALL");
  EXPECT_EQ(CategoryCodeText(t().live, -1), "");
}

}  // namespace
}  // namespace orvo::testing
