// Every dialog of the till fits the smallest desktop it runs on: built by the Qt dialog host
// over the main window at 800 x 600, each is no larger than the window, and is saved as
// build/screenshots/800x600_NAME.png (the window with the dialog centred on it) for a person
// to look at.
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <memory>
#include <string>

#include "basket/adjust_templates.h"
#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "lookup/customer_templates.h"
#include "lookup/item_templates.h"
#include "lookup/pick_list.h"
#include "payment/account_templates.h"
#include "payment/payment_templates.h"
#include "peripherals/pole_config_dialog.h"
#include "peripherals/till_config_dialog.h"
#include "platform/system/date_format.h"
#include "platform/ui/qt/qt_dialog.h"
#include "printing/log_printout.h"
#include "printing/printer_settings_dialog.h"
#include "qt_test_app.h"
#include "serverlink/logon.h"
#include "serverlink/server_dialog.h"
#include "serverlink/terminal.h"
#include "shell/qt/main_window.h"
#include "shell/small_dialogs.h"
#include "tillaccounts/log_viewer.h"
#include "tillaccounts/till_dialogs.h"

namespace orvo {
namespace {

// Lays out each dialog template with real Qt widgets and checks its size and the place of its
// controls. One main window of 800 by 600 is shown and grabbed once; then each template in the
// table is built into a dialog, shown, measured, painted onto a copy of that grab and saved. The
// dialogs are given an empty procedure, so what is tested is the layout and not the behaviour. A
// new dialog is covered once its template is added to the table.
TEST(DialogFit, EveryDialogFitsAnEightHundredBySixHundredDesktop) {
  orvo::testing::TestApp();
  ScriptedUi ui{[](const std::string& f) { ADD_FAILURE() << f; }};
  FixedClock clock{LocalTime{2026, 12, 18, 9, 5, 0, 5}};
  EnglishDateFormatter dates;
  TestServices sys;
  sys.ui = &ui;
  sys.clock = &clock;
  sys.dates = &dates;
  Terminal t{sys};
  RecordingDisplay pole;
  TillWindow window(t, pole, ShellHooks{}, MainWindowOptions{false});
  window.resize(800, 600);
  window.show();
  QApplication::processEvents();
  // Grabbed before the first dialog opens, after the events that show the window have been
  // handled, so it can serve as a clean background for all the pictures.
  const QPixmap desktop = window.grab();

  const struct {
    const char* name;
    // A reference is enough here: braces on an aggregate extend the life of a template returned by
    // value to that of the array. Giving the struct a constructor would end that.
    const DialogTemplate& tpl;
  } dialogs[] = {
      {"customer_card", CustomerCardTemplate()},
      {"customer_form_new_and_amend", CustomerFormTemplate()},
      {"customer_browse", CustomerBrowseTemplate()},
      {"customer_transaction", CustomerTransactionTemplate()},
      {"inventory_card", InventoryCardTemplate()},
      {"inventory_browse", InventoryBrowseTemplate()},
      {"pick_list", PickListTemplate()},
      {"refund", RefundTemplate()},
      {"cash_box", CashBoxTemplate(false)},
      {"cash_box_large", CashBoxTemplate(true)},
      {"split", SplitTemplate()},
      {"tenbox", TenboxTemplate(false)},
      {"tenbox_large", TenboxTemplate(true)},
      {"price_adjust", PriceAdjustTemplate()},
      {"weight_adjust", WeightAdjustTemplate()},
      {"total_discount", TotalDiscountTemplate(true)},
      {"basket_table", BasketTableTemplate()},
      {"pole_config", PoleConfigTemplate()},
      {"till_config", TillConfigTemplate()},
      {"print_cancel", PrintCancelTemplate()},
      {"printer_settings", PrinterSettingsTemplate()},
      {"logon", LogonTemplate()},
      {"server", EditServerTemplate()},
      {"edit_box", EditBoxTemplate()},
      {"edit2_box", Edit2BoxTemplate()},
      {"note_box", NoteBoxTemplate()},
      {"item_search", ItemSearchTemplate()},
      {"calendar", CalendarTemplate()},
      {"about", AboutTemplate()},
      {"log_viewer", LogViewerTemplate()},
      {"terminal_summary", TerminalSummaryTemplate()},
      {"till_reconciliation", TillReconciliationTemplate()},
      {"till_closeout", TillCloseoutTemplate()},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    DialogProc proc;
    QtDialog dialog(d.tpl, proc, &window, false, nullptr);
    // The qualified name calls the plain Qt show, whatever QtDialog itself declares under that
    // name. Handling the events afterwards lets the layout settle before anything is measured.
    dialog.QDialog::show();
    QApplication::processEvents();
    EXPECT_LE(dialog.width(), kDialogFitWidth);
    EXPECT_LE(dialog.height(), kDialogFitHeight);
    // Every control lies inside the dialog.
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
      // findChildren also returns nested widgets, whose geometry is relative to their own parent
      // and cannot be compared with the dialog's rectangle. Hidden controls take up no visible
      // place and are left out.
      if (!w->isVisible() || w->parentWidget() != &dialog) continue;
      EXPECT_TRUE(dialog.rect().contains(w->geometry()))
          << w->objectName().toStdString() << " at " << w->geometry().x() << ","
          << w->geometry().y() << " " << w->geometry().width() << "x" << w->geometry().height();
    }
    QPixmap shot = desktop.copy();
    QPainter painter(&shot);
    const QPixmap face = dialog.grab();
    // Centres the dialog: a face of 400 by 300 goes to (200, 150).
    const QPoint at((800 - face.width()) / 2, (600 - face.height()) / 2);
    // The grab has no window frame, so one is painted: 2 pixels at the left, right and bottom and
    // 22 at the top, hence the 4 and 24 added to the size. The title goes into the top strip.
    painter.fillRect(QRect(at - QPoint(2, 22), face.size() + QSize(4, 24)), QColor(40, 60, 120));
    painter.setPen(Qt::white);
    painter.drawText(QRect(at - QPoint(0, 20), QSize(face.width(), 18)), Qt::AlignVCenter,
                     QString::fromStdString(d.tpl.title));
    painter.drawPixmap(at, face);
    // The painter has to let go of the pixmap before it is saved.
    painter.end();
    // Saving does not create folders, so the screenshots folder must exist already or this check
    // fails.
    EXPECT_TRUE(shot.save(QStringLiteral(ORVO_BINARY_DIR "/screenshots/800x600_") +
                          QString::fromLatin1(d.name) + QStringLiteral(".png")));
    dialog.QDialog::hide();
  }
}

}  // namespace
}  // namespace orvo
