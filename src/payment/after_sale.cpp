// What follows an accepted sale: the drawer, the pole display, the automatic document or the
// summary dialog "Tenbox", and the kitchen copy.
#include "basket/money.h"
#include "payment/finish_sale.h"
#include "payment/payment_dialogs.h"
#include "payment/payment_templates.h"
#include "peripherals/drawer.h"
#include "peripherals/pole_display.h"
#include "printing/document_kinds.h"
#include "printing/print_job.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

constexpr int kDocumentButtons[] = {tenbox::kStandardReceipt, tenbox::kInvoice1,
                                    tenbox::kInvoice2,        tenbox::kCustomInvoice,
                                    tenbox::kCustomReceipt,   tenbox::kDeliveryNote};

class SummaryProc final : public DialogProc {
 public:
  explicit SummaryProc(Terminal& t) : t_(t) {}

  void opened(Dialog& d) override {
    PlaceOverMainWindowBottom(*t_.sys.ui, d);
    d.setText(tenbox::kTotalDue, FormatMoney(t_.basket.grandTotal));
    d.setText(tenbox::kTendered, FormatMoney(t_.tendered));
    d.setText(tenbox::kChange, FormatMoney(t_.change));
    // The automatic document prints as soon as the dialog is there, twice with two copies.
    const int kind = AutomaticDocumentKind(t_.live.optionLong(kOptAutoReceipt));
    if (t_.live.optionLong(kOptAutoReceipt) > 0 && kind != 0) {
      command(d, kind);
      if (t_.live.optionLong(kOptTwoCopies) != 0) command(d, kind);
    }
  }

  void command(Dialog& d, int id) override {
    if (id == 1 || id == 2) {
      d.end(id);
      return;
    }
    for (int kind : kDocumentButtons) {
      if (kind != id) continue;
      PrintSaleDocument(t_, kind);
      d.focus(tenbox::kTendered);
      return;
    }
  }

 private:
  Terminal& t_;
};

}  // namespace

void AfterSale(Terminal& t, bool largeFont) {
  if (t.live.option(kOptDrawerUse) > 0) OpenDrawer(t);
  PoleShowTenderAndChange(t);  // only when the display is in use

  bool kitchen = true;
  if (t.live.option(kOptSkipSummary) != 0) {
    if (PrintAutomaticDocument(t) == PrintOutcome::kNoPrinter) kitchen = false;
  } else {
    SummaryProc proc(t);
    t.sys.ui->runModal(TenboxTemplate(largeFont), proc, Owner::kMainWindow);
  }
  if (kitchen && t.live.optionLong(kOptKitchenCopy) != 0) PrintKitchenCopy(t);
}

}  // namespace orvo
