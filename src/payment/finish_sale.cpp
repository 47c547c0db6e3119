// Finish sale and commit: stamping, operation 9, the server's answer, counters and the log.
#include "payment/finish_sale.h"

#include <cstdio>
#include <vector>

#include "basket/basket.h"
#include "basket/basket_events.h"
#include "payment/offline_commit.h"
#include "payment/payment_dialogs.h"
#include "platform/base/cp1252.h"
#include "platform/system/date_format.h"
#include "platform/ui/ui.h"
#include "serverlink/config_file.h"
#include "serverlink/logon.h"
#include "serverlink/operations.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"
#include "tillaccounts/activity_log.h"
#include "tillaccounts/time_stamps.h"

namespace orvo {
namespace {}  // namespace

std::string SaleTimeText(const LocalTime& now) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", now.hour, now.minute);
  return buf;
}

// The length is checked after the conversion to code page 1252, where a letter that takes two
// bytes in UTF-8 takes one. A failed or too long date falls back to digits, such as "D: 5 M: 3
// Y:2024".
std::string SaleDateText(const LocalTime& now, const DateFormatter& dates) {
  const Result<std::string> d = dates.format(now, kShortDatePicture);
  if (d.ok()) {
    std::string text = Utf8ToCp1252(*d);
    if (text.size() < 20) return text;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "D:%2d M:%2d Y:%d", now.day, now.month, now.year);
  return buf;
}

std::int32_t CommitSale(Sale& sale, bool onAccount) {
  return SendBasket(sale, onAccount ? CommitKind::kAccountSale : CommitKind::kSale);
}

void FinishSale(PaymentDialogs& p, std::string_view paymentType) {
  Terminal& t = p.sale.t;
  const LocalTime now = Now(t.sys);
  t.closePaymentDialog();

  TransactionRecord& b = t.basket;
  // A network failure leaves the next number as it was, so paying again stamps the same number and
  // the pending attempt is recognised as this Basket's.
  b.number = t.live.nextTransactionNumber;  // sign-extended
  WriteText(b.time, SaleTimeText(now));
  WriteText(b.date, SaleDateText(now, *t.sys.dates));
  WriteText(b.paymentType, paymentType);
  b.clerk = static_cast<std::int32_t>(t.live.operatorNumber);

  const std::int32_t r = CommitSale(p.sale);
  // 0 stands for a refusal, with the Basket already emptied, and for a failure, with the Basket
  // kept, so nothing may be cleared here.
  if (r == 0) {
    const SaleWindow& w = p.window;
    if (w.focusEntry) w.focusEntry();
    return;
  }
  // Must run before the record is reset below, because the documents and the summary dialog read
  // the Basket.
  AfterSale(t, p.largeFont);

  p.sale.view.clearLines();
  t.basket = TransactionRecord{};
  // SendBasket left the sale's own number, r - 21, here for the after-sale steps; now it moves on
  // by one.
  if (r != kSoldOffline) t.live.nextTransactionNumber = r - 20;  // offline: no number taken
  t.offlineSale.clear();
  Refresh(p.sale);
  if (!SoundsOff(t)) t.sys.ui->play(kWaveAdded);
  const SaleWindow& w = p.window;
  if (w.focusEntry) w.focusEntry();
}

}  // namespace orvo
