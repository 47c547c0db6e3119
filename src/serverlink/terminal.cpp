// The open payment dialog: its flag and its handle change together.
#include "serverlink/terminal.h"

#include "platform/ui/ui.h"

namespace orvo {

void Terminal::openPaymentDialog(Modeless* dialog, DialogProc& proc) {
  paymentDialogFlag = 2;
  const bool shown = dialog != nullptr && dialog->open();
  modeless = shown ? dialog : nullptr;
  modelessProc = shown ? &proc : nullptr;
}

}  // namespace orvo
