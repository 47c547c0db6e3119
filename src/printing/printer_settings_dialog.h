// The "Receipt printer" settings dialog ("pprs"): the receipt printer, the automatic
// document and the receipt switches, the footer text and the two logo pictures.
#pragma once

#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"

namespace orvo {

struct Terminal;

namespace pprs {
enum : int {
  kOk = 1,
  kCancel = 2,
  kFooter = 1101,
  kReceiptLogo = 2400,
  kInvoiceLogo = 2401,
  kOmitConfirm = 2800,
  kTwoCopies = 2801,
  kKitchenCopy = 2802,
  kCentred = 2803,
  kBarcode = 2804,
  kLogo = 2805,
  kExclusive = 2806,
  kTenPoint = 2807,
  kPrinter = 4200,
  kAutoReceipt = 4201,
};
// Footer text kept: at most 251 characters and the terminating zero.
inline constexpr std::size_t kFooterKept = 251;
}  // namespace pprs

const DialogTemplate& PrinterSettingsTemplate();

// Edits the printer settings of the live Parameters record.
class PrinterSettingsProc final : public DialogProc {
 public:
  explicit PrinterSettingsProc(Terminal& t) : t_(t) {}
  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;

 private:
  void store(Dialog& d);
  void chooseLogo(int button);
  Terminal& t_;
};

// Menu "Receipts" (command 1064): runs the dialog modally over the main window.
void RunPrinterSettings(Terminal& t);

}  // namespace orvo
