// Owner draw of the main window's buttons on a RecordingCanvas: faces by state, the category
// codes, the item buttons' texts and pictures (plain names only) and the basket-table number.
#include "shell/owner_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "doubles/recording_canvas.h"
#include "doubles/test_services.h"
#include "serverlink/services.h"
#include "serverlink/terminal.h"
#include "shell/command_ids.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

// Draws single buttons with DrawOwnerButton and inspects the operations recorded on the canvas
// instead of comparing pixels. A test first sets options, page entries or the table number on the
// terminal, then calls draw() and searches the recording by kind or by text; a change made after
// draw() no longer shows in it. The fixture supplies 18 known category codes and a picture folder
// of its own, which TearDown removes. sys_ is declared before t_ because the terminal is built
// from it.
class OwnerDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test programs that run at the same time from deleting each
    // other's pictures.
    folder_ = fs::temp_directory_path() / ("orvo_owner_draw_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    sys_.folder = folder_;
    const char* codes[] = {"FRU", "VEG", "DAI", "BAK", "MEA", "FIS", "DRI", "SNA", "FRZ",
                           "HOU", "PET", "BAB", "HEA", "GAR", "TOY", "STA", "DEL", "MIS"};
    // Copies three characters without a terminating zero. The index is the category number, so
    // category 4 is "MEA" and category 17 is "MIS".
    for (int c = 0; c < 18; ++c) std::memcpy(t_.live.categoryCode(c), codes[c], 3);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Each call starts on an empty canvas, so counts cover one button. Keep the returned canvas in a
  // variable for as long as a DrawOp found in it is used.
  RecordingCanvas draw(int id, bool pressed, int w = 48, int h = 48) {
    RecordingCanvas c;
    DrawOwnerButton(c, t_, OwnerButtonState{id, w, h, pressed});
    return c;
  }
  // Caption and picture share one array: slot k holds the caption and k + 8 the picture name, so k
  // must stay below 8. strncpy pads with zeros up to 39 characters, which wipes a longer text left
  // from before.
  void setPage(int k, std::int64_t number, const char* caption, const char* picture) {
    t_.pageItems[k] = number;
    std::strncpy(t_.pageTexts[k].data(), caption, 39);
    std::strncpy(t_.pageTexts[k + 8].data(), picture, 39);
  }
  // The face is drawn first, so the first bitmap is the face. Without a bitmap the result is empty
  // and the comparison fails instead of reading past the end.
  std::string firstBitmap(const RecordingCanvas& c) {
    auto b = c.ofKind(DrawOp::Kind::kBitmap);
    return b.empty() ? "" : b[0]->text;
  }

  fs::path folder_;
  TestServices sys_;
  Terminal t_{sys_};
};

TEST_F(OwnerDraw, FacesFollowThePressedState) {
  struct Case {
    int id;
    bool pressed;
    const char* face;
  } cases[] = {
      {cmd::kAddItem, true, ":/bitmaps/135.png"},
      {cmd::kAddItem, false, ":/bitmaps/137.png"},
      {cmd::kSplit, true, ":/bitmaps/sale.png"},
      {cmd::kSplit, false, ":/bitmaps/sale2.png"},
      {cmd::kDrawer, false, ":/bitmaps/newf2.png"},
      {cmd::kRefund, true, ":/bitmaps/refun2.png"},
      {cmd::kScrollBack, false, ":/bitmaps/3b.png"},
      {cmd::kScrollForward, true, ":/bitmaps/f12.png"},
      {cmd::kSelectBySku, false, ":/bitmaps/155.png"},
      {cmd::kBasketTable, true, ":/bitmaps/1a.png"},
      {cmd::kItemButton0 + 3, false, ":/bitmaps/f1.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(firstBitmap(draw(c.id, c.pressed)), c.face) << c.id;
}

TEST_F(OwnerDraw, CategoryButtonsShowTheirCodeAndTheCurrentOne) {
  // Category 4 is current, so its button shows cb.png without being pressed, the same face that
  // button 5 gets when it is pressed.
  t_.live.setOptionLong(kOptCategory, 4);
  RecordingCanvas current = draw(cmd::kCategory0 + 4, false);
  EXPECT_EQ(firstBitmap(current), ":/bitmaps/cb.png");
  const DrawOp* code = current.findText("MEA");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->at, (Point{23, 17}));
  EXPECT_EQ(code->align, TextAlign::kCentre);
  EXPECT_EQ(code->textColour, (Rgb{80, 80, 80}));
  EXPECT_TRUE(code->transparent);
  EXPECT_EQ(firstBitmap(draw(cmd::kCategory0 + 5, false)), ":/bitmaps/eb.png");
  EXPECT_EQ(firstBitmap(draw(cmd::kCategory0 + 5, true)), ":/bitmaps/cb.png");
  EXPECT_NE(draw(cmd::kAllCategories, false).findText("ALL"), nullptr);
}

TEST_F(OwnerDraw, SteppingButtonsShowTheCodesTheyStepTo) {
  // The steps run in a ring of 19 places: 0 to 17 are the codes and 18 is "ALL". From 18 the next
  // is 0, "FRU", and the previous is 17, "MIS"; from 0 the previous is 18 again.
  t_.live.setOptionLong(kOptCategory, 18);
  RecordingCanvas next = draw(cmd::kNextCategory, false);
  ASSERT_FALSE(next.ofKind(DrawOp::Kind::kFillRect).empty());  // white first
  const DrawOp* code = next.findText("FRU");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->at, (Point{12, 26}));
  EXPECT_EQ(code->textColour, (Rgb{20, 20, 20}));
  EXPECT_FALSE(code->transparent);
  EXPECT_NE(draw(cmd::kPreviousCategory, false).findText("MIS"), nullptr);
  t_.live.setOptionLong(kOptCategory, 0);
  EXPECT_NE(draw(cmd::kPreviousCategory, false).findText("ALL"), nullptr);
  t_.live.setOptionLong(kOptCategory, 25);  // out of range: the face alone
  EXPECT_TRUE(draw(cmd::kNextCategory, false).texts().empty());
}

TEST_F(OwnerDraw, ItemButtonsWriteNumberCaptionAndPlainPicture) {
  // Two bytes are enough, because the canvas records the path and the picture is not decoded here.
  std::ofstream(folder_ / "m1001.bmp") << "BM";
  setPage(0, 1001, "Bananas loose per kg", "m1001.bmp");
  RecordingCanvas c = draw(cmd::kItemButton0, false, 200, 50);
  const DrawOp* number = c.findText("1001");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->at, (Point{60, 6}));
  const DrawOp* caption = c.findText("Bananas loose ");  // the first 14 characters
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->at, (Point{60, 26}));
  EXPECT_EQ(caption->textColour, (Rgb{20, 20, 20}));
  auto bitmaps = c.ofKind(DrawOp::Kind::kBitmap);
  // Bitmap 0 is the face and bitmap 1 the picture. The picture covers 1 to 49 both ways, 48 by 48,
  // which leaves it clear of the texts that start at x 60.
  ASSERT_EQ(bitmaps.size(), 2u);
  EXPECT_EQ(bitmaps[1]->text, (folder_ / "m1001.bmp").string());
  EXPECT_EQ(bitmaps[1]->rect, (Rect{1, 1, 49, 49}));

  // Names with a path part are never drawn; a missing file draws nothing.
  for (const char* bad : {"../m1001.bmp", "sub/m1001.bmp", "C:m1001.bmp", "m404.bmp"}) {
    setPage(1, 7, "Apples", bad);
    EXPECT_EQ(draw(cmd::kItemButton0 + 1, false, 200, 50).ofKind(DrawOp::Kind::kBitmap).size(), 1u)
        << bad;
  }
  // Number 0 or below: only the face.
  setPage(2, -3, "Hidden", "m1001.bmp");
  // The picture file does exist, as the first part of the test shows, so it is the number -3 that
  // keeps both the texts and the picture away.
  RecordingCanvas empty = draw(cmd::kItemButton0 + 2, false, 200, 50);
  EXPECT_TRUE(empty.texts().empty());
  EXPECT_EQ(empty.ofKind(DrawOp::Kind::kBitmap).size(), 1u);
}

TEST_F(OwnerDraw, BasketTableButtonShowsTheTableNumber) {
  t_.currentTable = 3;
  RecordingCanvas c = draw(cmd::kBasketTable, false, 92, 92);
  const DrawOp* n = c.findText("3");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->at, (Point{45, 36}));
  EXPECT_EQ(n->align, TextAlign::kCentre);
  EXPECT_EQ(n->textColour, (Rgb{100, 100, 100}));
}

}  // namespace
}  // namespace orvo
