// The inventory card's picture: which file, when it is drawn, and the palette rule.
#include "bmp_files.h"
#include "doubles/recording_canvas.h"
#include "lookup/item_display.h"
#include "lookup/picture_palette.h"
#include "lookup_fixture.h"

namespace orvo::testing {
namespace {

TEST(PaletteRule, ColourCountFromTheHeader) {
  const struct {
    const char* what;
    Bytes file;
    int entries;  // -1: no palette
  } cases[] = {
      {"8 bits, count from the bit count", MakeBmp(2, 2, 8, 0, 256), 256},
      {"8 bits, colours used", MakeBmp(2, 2, 8, 3, 3), 3},
      {"4 bits", MakeBmp(2, 2, 4, 0, 16), 16},
      {"1 bit", MakeBmp(8, 1, 1, 0, 2), 2},
      {"24 bits: the colour cube", MakeBmp(2, 2, 24, 0, 0), 256},
      {"24 bits with a table", MakeBmp(2, 2, 24, 5, 5), 5},
      {"16 bits", MakeBmp(2, 2, 16, 0, 0), -1},
      {"core header", MakeBmp(2, 2, 8, 0, 256, 12), -1},
      {"colours used beyond the file", MakeBmp(2, 2, 8, 1000000, 4), -1},
      {"file header only", Bytes(14, 0), -1},
      {"empty", Bytes{}, -1},
  };
  for (const auto& c : cases) {
    const auto p = PaletteFromPicture(c.file);
    if (c.entries < 0) {
      EXPECT_FALSE(p.has_value()) << c.what;
    } else {
      ASSERT_TRUE(p.has_value()) << c.what;
      EXPECT_EQ(static_cast<int>(p->size()), c.entries) << c.what;
    }
  }
  // Table entries are stored blue, green, red; the cube is 32 (i mod 8), 32 ((i / 8) mod 8),
  // 64 (i / 64).
  const auto table = PaletteFromPicture(MakeBmp(2, 2, 8, 3, 3));
  EXPECT_EQ((*table)[2], (Rgb{6, 4, 2}));
  const auto cube = PaletteFromPicture(MakeBmp(2, 2, 24, 0, 0));
  EXPECT_EQ((*cube)[0], (Rgb{0, 0, 0}));
  EXPECT_EQ((*cube)[201], (Rgb{32, 32, 192}));
}

class PictureTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    Serve();
    t().item.number = 17;
    t().item.stockPicture = 4;
  }
  void Picture(const char* name, const Bytes& b) { WriteFile(dir_ / "till" / name, b); }
  const std::vector<const DrawOp*> Bitmaps() { return canvas.ofKind(DrawOp::Kind::kBitmap); }
  RecordingCanvas canvas;
};

TEST_F(PictureTest, StockOrOwnPictureStretchedIntoTheSquare) {
  Picture("STOCK4.bmp", MakeBmp(64, 32, 24, 0, 0));
  PaintInventoryPicture(canvas, t());
  ASSERT_EQ(Bitmaps().size(), 1u);
  EXPECT_NE(Bitmaps()[0]->text.find("STOCK4.bmp"), std::string::npos);
  EXPECT_EQ(Bitmaps()[0]->rect, (Rect{0, 0, 48, 48}));
  EXPECT_EQ(canvas.paletteSelections(), 0);  // not a palette screen

  // An item with its own picture that the server did not have: nothing, and no message.
  t().item.ownPicture = 1;
  canvas.clear();
  PaintInventoryPicture(canvas, t());
  EXPECT_TRUE(Bitmaps().empty());
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(PictureTest, NotABmpOrALyingHeaderDrawsNothing) {
  WriteFile(dir_ / "till" / "STOCK4.bmp", Bytes{'G', 'I', 'F', '8', '9', 'a'});
  PaintInventoryPicture(canvas, t());
  EXPECT_TRUE(Bitmaps().empty());
  Bytes lying = MakeBmp(4, 4, 24, 0, 0);
  StoreU32(lying.data() + 18, 40000);  // a width the pixels do not hold
  Picture("STOCK4.bmp", lying);
  PaintInventoryPicture(canvas, t());
  EXPECT_TRUE(Bitmaps().empty());
}

TEST_F(PictureTest, PaletteScreenDrawsOnlyWithAPaletteFromTheFile) {
  canvas.setDeviceCap(DeviceCap::kBitsPixel, 8);
  auto paintInCard = [&] {
    ui.onModal("801", [&](ScriptedDialog& d) {
      PaintInventoryPicture(canvas, t());
      PaintInventoryPicture(canvas, t());  // a second paint uses the palette made first
      d.press(1);
    });
    ShowInventoryCard(t(), {});
  };
  Picture("STOCK4.bmp", MakeBmp(4, 4, 8, 0, 256));
  paintInCard();
  EXPECT_EQ(canvas.paletteSelections(), 2);
  EXPECT_EQ(canvas.palette().size(), 256u);
  EXPECT_EQ(Bitmaps().size(), 2u);

  // 16 bits per pixel gives no palette: nothing is drawn on this screen.
  canvas.clear();
  t().item.stockPicture = 5;
  Picture("STOCK5.bmp", MakeBmp(4, 4, 16, 0, 0));
  paintInCard();
  EXPECT_TRUE(Bitmaps().empty());
}

}  // namespace
}  // namespace orvo::testing
