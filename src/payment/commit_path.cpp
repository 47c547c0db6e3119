// Operations 9 and 10: the call, the server's answer and the number it hands out.
#include "payment/commit_path.h"

#include <span>

#include "basket/basket.h"
#include "basket/sale.h"
#include "payment/commit_settle.h"
#include "payment/offline_commit.h"
#include "platform/ui/ui.h"
#include "serverlink/operations.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

struct Refusal {
  std::int32_t r;
  const char* text;
};
constexpr Refusal kSaleRefusals[] = {
    {2, "Invalid customer"},          {3, "Inventory file error"},
    {4, "Inventory item file error"}, {5, "Inventory item out of stock"},
    {6, "File log trail error 1"},    {7, "File log trail error 2"},
    {8, "File log trail error 3"},    {12, "File log trail error 4"},
};
constexpr Refusal kRefundRefusals[] = {
    {2, "Invalid type"},
    {3, "Invalid customer"},
    {4, "File error"},
    {5, "File log trail error 1"},
    {6, "File log trail error 2"},
    {7, "File log trail error 3"},
    {8, "Invalid item"},
    {9, "File error"},
    {10, "Invalid customer"},
    {12, "File error"},
};

const char* Lookup(std::span<const Refusal> table, std::int32_t r) {
  for (const Refusal& x : table)
    if (x.r == r) return x.text;
  return "Invalid number";
}

}  // namespace

const char* RefusalText(std::int32_t r) { return Lookup(kSaleRefusals, r); }
const char* RefundRefusalText(std::int32_t r) { return Lookup(kRefundRefusals, r); }

void DiscardSale(Sale& s) {
  s.view.clearLines();
  s.t.basket = TransactionRecord{};
  Refresh(s);
}

std::int32_t SendBasket(Sale& sale, CommitKind kind) {
  Terminal& t = sale.t;
  TransactionRecord& b = t.basket;
  if (b.lineCount() == 0) return 0;
  WriteText(b.computerName, t.sys.computerName);
  t.offlineSale.clear();
  // A till that sells offline and has found its server away keeps the sale; it does not try
  // the server again before the forwarder has reached it.
  OfflineLink* offline = OfflineLinkOf(t);
  if (offline != nullptr && offline->offline()) return SellOffline(sale, kind);

  // The server takes a repeat of a till's newest attempt for its retry: an earlier commit
  // still without its answer is settled before this one goes out.
  if (!PendingIsBasketRetry(t, kind)) {
    const Settled earlier = SettlePendingCommit(t, /*call=*/true);
    if (earlier == Settled::kWaiting && offline != nullptr && offline->offline())
      return SellOffline(sale, kind);
    if (earlier == Settled::kWaiting) return 0;
    if (earlier == Settled::kDone) b.number = t.live.nextTransactionNumber;
  }
  PendingCommit pending{kind, b, std::nullopt};
  if (!KeepPendingCommit(t, pending)) return 0;

  const bool refund = kind == CommitKind::kRefund;
  std::int32_t r = 0;
  const Status s = CallBehindWait(*t.sys.ui, refund ? Op::kCommitRefund : Op::kCommitSale, [&] {
    return refund ? t.sys.server->commitRefund(b, r) : t.sys.server->commitSale(b, r);
  });
  // The server away: the record sent goes into the offline queue as it went out.
  if (!s.ok() && offline != nullptr && offline->offline()) return SellOffline(sale, kind);
  if (!s.ok()) {
    ShowCallFailure(*t.sys.ui, CallFailure::kNetworkError, s);
    return 0;  // "Network error" shown; the Basket stays for another try
  }

  if (ApplyAnswer(t, pending, r) == 0) {
    t.sys.ui->messageBox(Owner::kMainWindow, refund ? RefundRefusalText(r) : RefusalText(r),
                         kServerRefused);
    DiscardSale(sale);
    return 0;
  }
  // The after-sale steps print and show the sale under its own number.
  b.number = r - 21;
  t.live.nextTransactionNumber = r - 21;
  return r;
}

}  // namespace orvo
