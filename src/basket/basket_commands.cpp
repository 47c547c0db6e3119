// Add item, remove selected line and repeat last.
#include "basket/basket_commands.h"

#include <memory>
#include <string>

#include "basket/basket.h"
#include "basket/basket_events.h"
#include "basket/entry_text.h"
#include "basket/line_adjust.h"
#include "platform/base/cp1252.h"
#include "platform/ui/ui.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"

namespace orvo {
namespace {

void Tell(Terminal& t, std::string_view text, Owner owner = Owner::kMainWindow) {
  t.sys.ui->messageBox(owner, text, kProblem, Buttons::kOk);
}

// Remote operation 0 behind the please-wait box, into the current Item record; a failure
// has been reported ("Network error: (0x%x)\n") when it returns non-ok.
bool Lookup(Terminal& t, const ItemLookupRequest& req) {
  return RemoteCall(*t.sys.ui, Op::kItemLookup, CallFailure::kNetworkErrorCode,
                    [&] { return t.sys.server->itemLookup(req, t.item); })
      .ok();
}

bool InStock(const Terminal& t) {
  if (t.live.option(kOptSellOutOfStock) != 0) return true;
  const std::int32_t inStock = t.item.inStock;
  if (inStock < 1) return false;
  const std::int64_t number = t.item.number;
  int n = 1;
  for (int i = 0; i < t.basket.lineCount(); ++i)
    if (t.basket.itemNumbers[i] == number) ++n;
  return n <= inStock;
}

}  // namespace

void AddItem(Sale& s, std::int64_t number, std::string_view entryText) {
  Terminal& t = s.t;
  // A full basket takes no more lines; nothing is looked up.
  if (t.basket.lineCount() >= TransactionRecord::kMaxLines) {
    Tell(t, kLineLimit);
    return;
  }
  ItemLookupRequest req{};
  if (CodeEntryMode(t) && number == 0) {
    // A code longer than the request holds would be looked up cut short: refuse it.
    const std::string code = Utf8ToCp1252(TrimLineBreaks(entryText));
    if (code.size() > kLookupTextMax) {
      Tell(t, kInvalidEntry);
      return;
    }
    req.key = 0;
    WriteText(req.text, sizeof req.text, code);
  } else {
    if (number <= 0) {
      number = ParseEntryNumber(entryText);
      if (number < 0) {
        Tell(t, kInvalidEntry);
        return;
      }
    }
    req.key = -1;
    WriteText(req.text, sizeof req.text, std::to_string(number));
  }

  if (!Lookup(t, req)) return;
  if (t.item.number == 0) {
    Tell(t, kInvalidEntry);
    return;
  }
  if (!InStock(t)) {
    Tell(t, kOutOfStock);
    return;
  }
  const Status added = PriceAndAddLine(s);
  if (!added.ok()) Tell(t, added.message());
}

void RemoveSelectedLine(Sale& s) {
  Terminal& t = s.t;
  const int count = t.basket.lineCount();
  if (count == 0) {
    Tell(t, kNoItems);
    return;
  }
  int k = s.view.selectedLine();
  if (k < 0 || k >= count) k = count - 1;  // nothing selected: the last line
  // A whole-sale discount stays when a line goes: it must not leave a total below zero.
  if (count > 1 && !TotalsStayAboveZero(t.basket, k, LineAmounts{})) {
    Tell(t, kDiscountExceeds);
    return;
  }
  RemoveLine(s, k);
}

void RepeatLast(Sale& s, std::string_view entryText) {
  Terminal& t = s.t;
  const int count = t.basket.lineCount();
  if (count == 0) {
    Tell(t, kNoItems);
    return;
  }
  std::int64_t n = ParseEntryNumber(entryText);
  if (n == 0) n = 1;
  if (n > TransactionRecord::kMaxLines - count) {
    Tell(t, kLineLimit);
    return;
  }
  const std::int64_t number = t.basket.itemNumbers[count - 1];
  t.repeating = true;
  for (std::int64_t i = 0; i < n; ++i) AddItem(s, number);
  t.repeating = false;
}

void AddFoundItem(Sale& s) {
  Terminal& t = s.t;
  const std::int64_t number = t.item.number;
  if (number > 0) AddItem(s, number);
}

}  // namespace orvo
