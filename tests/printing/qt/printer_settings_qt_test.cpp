// The "Receipt printer" dialog on the Qt host: its controls found by id, filled from the
// settings, and a screenshot for a person to look at (build/screenshots/pprs.png).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>

#include "platform/ui/qt/qt_ui.h"
#include "printing/printer_settings_dialog.h"
#include "printing_fixture.h"

namespace orvo {
namespace {

// Opens the printer settings dialog without blocking, finds its window by object name among the
// visible top-level widgets and compares the controls with the options set beforehand. TopLevel
// returns null when no such window is showing, which the test checks before going on.
QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

template <typename T = QWidget>
T* ById(QWidget* d, int id) {
  // The Qt host names each control after its decimal id; null means no child has that id and type
  // T.
  return d->findChild<T*>(QString::number(id));
}

TEST_F(PrintingTest, PrinterSettingsOnTheQtHost) {
  printers_.install("Receipts");
  printers_.install("Office");
  p().setOptionLong(kOptAutoReceipt, 1);
  p().setOptionLong(kOptReceiptBarcode, 2);
  QtUi ui;
  sys_.ui = &ui;
  PrinterSettingsProc proc(*t_);
  auto handle = ui.openModeless(PrinterSettingsTemplate(), proc);
  QWidget* d = TopLevel("pprs");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Receipt printer");
  auto* printers = ById<QComboBox>(d, pprs::kPrinter);
  ASSERT_NE(printers, nullptr);
  // Two printers were installed, so the list holds one entry more than there are printers.
  EXPECT_EQ(printers->count(), 3);
  EXPECT_EQ(printers->currentIndex(), 0);
  EXPECT_EQ(ById<QComboBox>(d, pprs::kAutoReceipt)->currentText(), "Till receipt");
  EXPECT_TRUE(ById<QCheckBox>(d, pprs::kBarcode)->isChecked());
  EXPECT_FALSE(ById<QCheckBox>(d, pprs::kLogo)->isChecked());
  EXPECT_EQ(handle->dialog().text(pprs::kFooter), "Always happy to help!");
  // Lets the event loop run once so that pending layout and painting happen before the grab.
  QTest::qWait(1);
  const QString dir = QStringLiteral(ORVO_BINARY_DIR "/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(d->grab().toImage().save(dir + "/pprs.png"));
  handle->close();
}

}  // namespace
}  // namespace orvo
