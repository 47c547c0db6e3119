// The compiled-in pictures have the sizes of the controls and places they are drawn at, and
// the splash keeps pure blue only where it is see-through.
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "shell/command_ids.h"
#include "shell/face_table.h"
#include "shell/main_layout.h"

namespace orvo {
namespace {

// A picture that can't be loaded gives a null QImage, whose size is 0 x 0, so a missing resource
// shows up below as a size mismatch.
QSize SizeOf(std::string_view name) {
  return QImage(QString::fromStdString(BitmapPath(name))).size();
}

TEST(Resources, EveryFaceFitsItsControl) {
  InitTillResources();
  const std::vector<ControlRect> all = MainWindowLayout(1024, 690);  // wide: every button
  int checked = 0;
  for (const ControlRect& r : all) {
    const QSize want(r.w, r.h);
    // The three cases are tried in turn and each control counts at most once. A control with no
    // face in any of them is skipped without a failure, which is why the total is checked after
    // the loop.
    if (const ButtonFaces* f = FacesOf(r.id)) {
      EXPECT_EQ(SizeOf(f->pressed), want) << r.id << " " << f->pressed;
      EXPECT_EQ(SizeOf(f->normal), want) << r.id << " " << f->normal;
      ++checked;
    } else if (!KeypadFace(r.id).empty()) {
      EXPECT_EQ(SizeOf(KeypadFace(r.id)), want) << r.id;
      ++checked;
    } else if (r.id >= cmd::kCategory0 && r.id <= cmd::kAllCategories) {
      EXPECT_EQ(SizeOf(CategoryFace(false, false)), want);
      EXPECT_EQ(SizeOf(CategoryFace(true, false)), want);
      ++checked;
    }
  }
  // The sum is 59. Without it the test would still pass if the layout lost buttons or a lookup
  // stopped finding faces.
  EXPECT_EQ(checked, 14 + 12 + 8 + 4 + 2 + 19);  // every button of the window has faces
}

TEST(Resources, PicturesIconsAndSounds) {
  InitTillResources();
  EXPECT_EQ(SizeOf("item"), QSize(172, 48));
  EXPECT_EQ(SizeOf("panel_empty"), QSize(200, 189));
  EXPECT_EQ(SizeOf("panel_lines"), QSize(200, 189));
  EXPECT_EQ(SizeOf("code_entry"), QSize(26, 8));
  const struct { int id, size; } icons[] = {{107, 32}, {108, 16}, {143, 48}};
  for (const auto& i : icons)
    EXPECT_EQ(QImage(QString::fromStdString(IconResource(i.id))).size(), QSize(i.size, i.size));
  for (int wave : {149, 150, 151}) {
    QFile f(QString::fromStdString(SoundResource(wave)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << wave;
    // A WAV file starts with "RIFF", four bytes of length and then "WAVE", so these 12 bytes cover
    // both marks.
    const QByteArray head = f.read(12);
    EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE")) << wave;
    EXPECT_GT(f.size(), 1000) << wave;
  }
}

TEST(Resources, SplashIsBlueOnlyOutsideThePicture) {
  // In RGB32 every pixel reads back with full alpha, as qRgb builds it, so the comparisons with
  // pure blue are exact.
  const QImage splash =
      QImage(QString::fromStdString(BitmapPath("133"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(splash.size(), QSize(400, 198));
  EXPECT_EQ(splash.pixel(0, 0), qRgb(0, 0, 255));  // a rounded corner shows the desktop
  int keyed = 0;
  for (int y = 0; y < splash.height(); ++y)
    for (int x = 0; x < splash.width(); ++x)
      if (splash.pixel(x, y) == qRgb(0, 0, 255)) ++keyed;
  EXPECT_GT(keyed, 0);
  // 400 * 198 / 50 is 1584, so less than a fiftieth of the picture may be pure blue.
  EXPECT_LT(keyed, 400 * 198 / 50);  // only the corners
  EXPECT_NE(splash.pixel(200, 99), qRgb(0, 0, 255));
}

}  // namespace
}  // namespace orvo
