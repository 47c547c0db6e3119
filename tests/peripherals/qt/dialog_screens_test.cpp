// The till and pole configuration dialogs on the Qt host, saved as PNG for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <cstring>

#include "peripherals/pole_config_dialog.h"
#include "peripherals/till_config_dialog.h"
#include "platform/ports/device_ports.h"
#include "platform/ui/qt/qt_ui.h"
#include "serverlink/parameters_record.h"

namespace orvo {
namespace {

// Shows each configuration dialog modally on the Qt host, saves a picture of it and closes it
// again. Snap wraps the real dialog procedure: it lets that one fill the dialog first, then queues
// a zero-delay timer, so the picture is taken once the event loop runs and the window is the
// active modal one. Ending the dialog with 2 makes runModal return, and the tests check for that
// value. Snap keeps only a reference, so the wrapped procedure must outlive it.
class Snap final : public DialogProc {
 public:
  Snap(DialogProc& inner, const char* file) : inner_(inner), file_(file) {}
  void opened(Dialog& d) override {
    inner_.opened(d);
    QTimer::singleShot(0, [this, &d] {
      QWidget* w = QApplication::activeModalWidget();
      ASSERT_NE(w, nullptr);
      const QString dir = QStringLiteral(ORVO_BINARY_DIR "/screenshots");
      QDir().mkpath(dir);
      EXPECT_TRUE(w->grab().toImage().save(dir + "/" + file_));
      d.end(2);
    });
  }

 private:
  DialogProc& inner_;
  QString file_;
};

TEST(PeripheralDialogs, ShowEveryTextOnTheQtHost) {
  QtUi ui;
  DrawerSettings drawer;
  drawer.repeatCount = 1;
  TillConfigDialog till(drawer);
  Snap tillSnap(till, "ppr2.png");
  EXPECT_EQ(ui.runModal(TillConfigTemplate(), tillSnap, Owner::kNone), 2);

  // Zeroed first, so the slots that are not filled below are empty strings.
  ParametersRecord p{};
  std::strcpy(p.poleSlot(kPolePassive), "Next customer");
  std::strcpy(p.poleSlot(kPoleClear), "27,64");
  PoleSettings pole = PoleSettings::From(p);
  DevicePorts ports(std::filesystem::temp_directory_path());
  PoleDisplay display(ports, ui);
  PoleConfigDialog poleDialog(pole, display);
  Snap poleSnap(poleDialog, "ppr4.png");
  EXPECT_EQ(ui.runModal(PoleConfigTemplate(), poleSnap, Owner::kNone), 2);
}

}  // namespace
}  // namespace orvo
