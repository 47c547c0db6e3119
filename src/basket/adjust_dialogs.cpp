// The adjustment commands: the checks before a dialog opens, the payment-dialog flag while
// it is open, and the re-read of the last line's item.
#include "basket/adjust_dialogs.h"

#include <string>

#include "basket/adjust_templates.h"
#include "basket/basket.h"
#include "basket/basket_commands.h"
#include "basket/sale.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"

namespace orvo {

bool RereadLastItem(Terminal& t) {
  const int n = t.basket.lineCount();
  if (n <= 0) return false;
  ItemLookupRequest req{};
  req.key = -1;
  WriteText(req.text, sizeof req.text, std::to_string(t.basket.itemNumbers[n - 1]));
  ItemRecord fresh{};
  const Status s = RemoteCall(*t.sys.ui, Op::kItemLookup, CallFailure::kNetworkErrorCode,
                              [&] { return t.sys.server->itemLookup(req, fresh); });
  if (!s.ok()) return false;
  t.item = fresh;
  if (fresh.number == 0) {  // the server no longer has it
    t.sys.ui->messageBox(Owner::kDialog, kInvalidEntry, kProblem);
    return false;
  }
  return true;
}

AdjustDialogs::AdjustDialogs(Sale& sale, std::function<void()> focusEntry)
    : t_(sale.t),
      focusEntry_(std::move(focusEntry)),
      price_(sale, *this, false),
      weight_(sale, *this, true),
      discount_(sale, *this) {}

AdjustDialogs::~AdjustDialogs() {
  focusEntry_ = nullptr;  // the window may be going too
  priceHandle_.reset();
  weightHandle_.reset();
  discountHandle_.reset();
}

void AdjustDialogs::release() {
  t_.closePaymentDialog();
  if (focusEntry_) focusEntry_();
}

bool AdjustDialogs::mayOpen() {
  if (t_.basket.lineCount() > 0) return true;
  if (focusEntry_) focusEntry_();
  return false;
}

void AdjustDialogs::open(const DialogTemplate& tpl, DialogProc& proc,
                         std::unique_ptr<Modeless>& handle) {
  // The flag is set before the dialog's procedure runs: its re-read may take a while.
  t_.openPaymentDialog(nullptr, proc);
  handle = t_.sys.ui->openModeless(tpl, proc);
  if (handle == nullptr || !handle->open()) {
    t_.closePaymentDialog();
    return;
  }
  t_.openPaymentDialog(handle.get(), proc);
}

void AdjustDialogs::adjustPrice() {
  if (mayOpen()) open(PriceAdjustTemplate(), price_, priceHandle_);
}

void AdjustDialogs::adjustByWeight() {
  if (mayOpen()) open(WeightAdjustTemplate(), weight_, weightHandle_);
}

void AdjustDialogs::addDiscount() {
  if (!mayOpen()) return;
  const bool beforeTax = t_.live.optionLong(kOptDiscountWithTax) == 0;
  discount_.start(beforeTax);
  open(TotalDiscountTemplate(beforeTax), discount_, discountHandle_);
}

}  // namespace orvo
