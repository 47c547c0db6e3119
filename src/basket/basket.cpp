// Basket lines and totals. Amounts are floats in the record; every sum is worked in double
// and stored back, passing through Round2 except the total cost.
#include "basket/basket.h"

#include <cstdio>
#include <cstring>

#include "basket/basket_events.h"
#include "basket/money.h"
#include "platform/base/cp1252.h"
#include "platform/ui/ui.h"
#include "serverlink/record_text.h"

namespace orvo {

// Prices the current item as a basket line, appends or removes lines, and moves the running totals
// by each line's amounts instead of adding the lines up again. PriceLine works from the totals as
// they stand before the new line; PriceAndAddLine writes its result into the slot at the line
// count, then raises the count and refreshes. RemoveLine takes the stored amounts off, closes the
// gap and zeroes the freed slot. A list box index and a record slot are the same number, so the
// two must change together.
bool TradePrices(const Terminal& t) { return t.live.option(kOptTradePrices) == 2; }
bool SoundsOff(const Terminal& t) { return t.live.optionLong(kOptSoundsOff) != 0; }
bool PoleInUse(const Terminal& t) { return t.live.optionLong(kOptPoleInUse) != 0; }
bool CodeEntryMode(const Terminal& t) { return t.live.optionLong(kOptCodeEntry) == 2; }
bool CostVisible(const Terminal& t) {
  const std::int64_t op = t.live.operatorNumber;
  return op == 1 || op == 2 || t.live.optionLong(kOptCostSetting) == 0;
}

namespace {

void Play(Terminal& t, Wave wave) { t.sys.ui->play(wave); }

// Refresh without its sound, for the changes that play the removal sound instead: one
// asynchronous sound would cut the other off at once, so only the removal sound is played.
void RefreshQuietly(Sale& s) {
  s.view.repaintTotals();
  if (PoleInUse(s.t)) s.pole.showPassiveText();
}

// Free units count as well as paid ones, which makes the parity test in PriceLine alternate: with
// none in the basket the next unit pays, with one it is free, with two it pays again.
int Occurrences(const TransactionRecord& b, std::int64_t itemNumber) {
  int n = 0;
  for (int i = 0; i < b.lineCount(); ++i)
    if (b.itemNumbers[i] == itemNumber) ++n;
  return n;
}

// Zeroes every member of slot i: amounts, item number and description.
void ClearSlot(TransactionRecord& b, int i) {
  b.itemNumbers[i] = 0;
  std::memset(b.descriptions[i], 0, TransactionRecord::kDescriptionSize);
  b.nonTaxable[i] = 0;
  b.taxable[i] = 0;
  b.tax1[i] = 0;
  b.tax2[i] = 0;
  b.cost[i] = 0;
  b.discount[i] = 0;
  b.lineTotal[i] = 0;
}

// Overwrites slot `to` completely, so its amounts must already be off the totals. Slot `from`
// keeps its values and has to be overwritten or cleared afterwards.
void MoveSlot(TransactionRecord& b, int to, int from) {
  b.itemNumbers[to] = b.itemNumbers[from];
  std::memcpy(b.descriptions[to], b.descriptions[from], TransactionRecord::kDescriptionSize);
  b.nonTaxable[to] = b.nonTaxable[from];
  b.taxable[to] = b.taxable[from];
  b.tax1[to] = b.tax1[from];
  b.tax2[to] = b.tax2[from];
  b.cost[to] = b.cost[from];
  b.discount[to] = b.discount[from];
  b.lineTotal[to] = b.lineTotal[from];
}

// The line's amounts taken off the totals it was added to.
void SubtractTaxes(TransactionRecord& b, int k) {
  b.totalTax1 = Round2(double(b.totalTax1) - b.tax1[k]);
  b.totalTax2 = Round2(double(b.totalTax2) - b.tax2[k]);
}
void SubtractCostAndDiscount(TransactionRecord& b, int k) {
  b.totalCost = static_cast<float>(double(b.totalCost) - b.cost[k]);
  b.totalDiscount = static_cast<float>(double(b.totalDiscount) - b.discount[k]);
}
void SubtractPrices(TransactionRecord& b, int k) {
  // PriceAndAddLine puts a line's price in one of these two columns and leaves the other at zero,
  // so the subtotal is reduced once per line.
  const float nonTaxable = b.nonTaxable[k];
  const float taxable = b.taxable[k];
  if (nonTaxable > 0) {
    b.totalNonTaxable = Round2(double(b.totalNonTaxable) - nonTaxable);
    b.subtotal = Round2(double(b.subtotal) - nonTaxable);
  }
  if (taxable > 0) {
    b.totalTaxable = Round2(double(b.totalTaxable) - taxable);
    b.subtotal = Round2(double(b.subtotal) - taxable);
  }
}
void SubtractLineTotal(TransactionRecord& b, int k) {
  b.grandTotal = Round2(double(b.grandTotal) - b.lineTotal[k]);
}

}  // namespace

Result<LinePrice> PriceLine(const Terminal& t) {
  const ItemRecord& item = t.item;
  const ParametersRecord& p = t.live;
  const TransactionRecord& b = t.basket;

  LinePrice line;
  float price = item.retailPrice;
  if (TradePrices(t)) {
    price = item.tradePrice;
    // The negated comparison refuses a NaN as well as zero or less. It must run before the
    // alternate-free rule, which sets the price to 0 and would otherwise get the free unit
    // refused.
    if (!(price > 0)) return Status::Refused(kNoTradePrice);
  }
  // Every second unit of an alternate-free item is free, counting the lines already in.
  if (item.alternateFree() != 0 && Occurrences(b, item.number) % 2 == 1) price = 0;
  if (double(b.grandTotal) + double(price) > kMaxGrandTotal)
    return Status::Refused(kTransactionLimit);
  line.price = price;

  const std::int32_t code = item.taxCode;
  if (code == kNonTaxable) return line;
  line.taxable = true;
  const bool roundDown = item.roundDown != 0;

  const std::int64_t r1 = p.option(kOptTax1Rate);
  line.tax1Charged = p.option(kOptTax1Charged) != 0 && r1 > 0 && code != kTax2Only;
  if (line.tax1Charged) {
    const double T = b.totalTaxable;  // before this line
    const double H = p.tax1Threshold();
    // Example with threshold 50, rate 1000 and a price of 30: at T = 10 the sale reaches 40 and
    // pays nothing; at T = 40 it reaches 70 and pays on 20, giving 2.00; at T = 50 or more the
    // whole price is taxed, giving 3.00. Lines already in the basket are not reworked when the
    // threshold is crossed.
    const bool threshold = p.optionLong(kOptTax1Threshold) == 2;
    float t1 = static_cast<float>(double(r1) * price / 10000.0);
    // Only the part of the sale above the threshold pays tax 1.
    if (threshold && price + T >= H && T < H)
      t1 = static_cast<float>((price + T - H) * double(r1) / 10000.0);
    t1 = RoundTax(t1, roundDown);
    if (threshold && price + T < H) t1 = 0;
    line.tax1 = t1;
  }

  const std::int64_t r2 = p.option(kOptTax2Rate);
  if (p.option(kOptTax2Charged) != 0 && r2 > 0 && code != kTax1Only) {
    // When tax 2 is charged on tax 1, the base holds the already rounded tax 1. A price of 100
    // with rates 500 and 1000 gives tax 1 of 5.00 and tax 2 of 10.50; without the option tax 2 is
    // 10.00.
    const double base = p.option(kOptTax2OnTax1) != 0 ? double(price) + line.tax1 : double(price);
    line.tax2 = RoundTax(static_cast<float>(double(r2) * base / 10000.0), roundDown);
  }
  return line;
}

Status PriceAndAddLine(Sale& s) {
  Terminal& t = s.t;
  TransactionRecord& b = t.basket;
  const int i = b.lineCount();
  if (i >= TransactionRecord::kMaxLines) return Status::Refused(kLineLimit);
  // Pricing comes before any write, so a refusal leaves the record and list as they were. It also
  // needs the taxable total and the item count without the new line.
  Result<LinePrice> priced = PriceLine(t);
  if (!priced.ok()) return priced.status();
  const LinePrice line = *priced;
  const ItemRecord& item = t.item;
  const float price = line.price;

  b.itemNumbers[i] = item.number;
  WriteText(b.descriptions[i], TransactionRecord::kDescriptionSize, ReadText(item.description));
  b.lineTotal[i] = price;
  b.discount[i] = 0;
  b.cost[i] = item.costPrice;
  // Each branch writes only its own columns and relies on the rest of the slot being zero, which
  // ClearSlot and the full record reset provide.
  if (!line.taxable) {
    b.nonTaxable[i] = price;
    b.totalNonTaxable = Round2(double(b.totalNonTaxable) + price);
    b.grandTotal = Round2(double(b.grandTotal) + price);
  } else {
    if (line.tax1Charged) {
      b.totalTax1 = Round2(double(b.totalTax1) + line.tax1);
      b.tax1[i] = line.tax1;
    }
    b.taxable[i] = price;
    b.totalTaxable = Round2(double(b.totalTaxable) + price);
    b.totalTax2 = Round2(double(b.totalTax2) + line.tax2);
    b.tax2[i] = line.tax2;
    b.grandTotal = Round2(double(b.grandTotal) + price + line.tax1 + line.tax2);
    // Made of the same parts as the amount added to the grand total, so RemoveLine can take the
    // whole line off with one subtraction.
    b.lineTotal[i] = static_cast<float>(double(price) + line.tax1 + line.tax2);
  }
  b.totalCost = static_cast<float>(double(b.totalCost) + item.costPrice);
  b.subtotal = Round2(double(b.subtotal) + price);

  s.view.addLine(BasketListText(t.live, b, i, item.inStock));
  s.view.selectLine(i);
  // The count goes up only once the slot is filled, and before Refresh, so a repaint that reads
  // the record meets a complete line.
  b.setLineCount(i + 1);
  Refresh(s);
  // Has to follow Refresh, which puts the passive text on the pole and would otherwise replace the
  // item line.
  if (PoleInUse(t) && !t.repeating) s.pole.showItemLine(ReadText(item.description), b.lineTotal[i]);
  return Status::Ok();
}

void RemoveLine(Sale& s, int k) {
  Terminal& t = s.t;
  TransactionRecord& b = t.basket;
  const int count = b.lineCount();
  if (k < 0 || k >= count) return;
  BasketView& view = s.view;
  const bool last = k == count - 1;
  if (last) {
    view.deleteLine(k);
    if (count > 1) view.selectLine(count - 2);
    b.setLineCount(count - 1);
    SubtractPrices(b, k);
    SubtractLineTotal(b, k);
    SubtractTaxes(b, k);
    SubtractCostAndDiscount(b, k);
  } else {
    // The totals must be reduced before the slots move, because the first move overwrites slot k.
    // With 4 lines and k = 1, slots 2 and 3 move to 1 and 2, and the copy left in slot 3 is
    // cleared below.
    SubtractTaxes(b, k);
    SubtractCostAndDiscount(b, k);
    SubtractPrices(b, k);
    SubtractLineTotal(b, k);
    for (int j = k; j < count - 1; ++j) MoveSlot(b, j, j + 1);
    view.deleteLine(k);
    // Here k is below count - 1, so count is at least 2 and the index is valid. The selection goes
    // to the last remaining line, not to the neighbour of the removed one.
    view.selectLine(count - 2);
    b.setLineCount(count - 1);
  }
  // Slots at and above the count stay zero, so a record sent later carries nothing stale.
  ClearSlot(b, count - 1);
  // Resetting the whole record also drops any rounding remainder that the repeated subtractions
  // left in the totals.
  if (b.lineCount() == 0) b = TransactionRecord{};

  RefreshQuietly(s);
  if (count == 1 && PoleInUse(t)) s.pole.showPassiveText();
  if (!SoundsOff(t)) Play(t, kWaveRemoved);
}

std::string BasketListText(const ParametersRecord& p, const TransactionRecord& b, int i,
                           std::int32_t inStock) {
  const std::string description =
      Cp1252ToUtf8(ReadText(b.descriptions[i], TransactionRecord::kDescriptionSize));
  const std::string total = FormatMoney(b.lineTotal[i]);
  char head[32] = "";
  // A 64-bit number takes at most 20 characters, so with two spaces and the terminator it fits the
  // 32-byte buffer. With the setting at 0 the prefix stays empty.
  if (p.optionLong(kOptLinesItemNumber) != 0)
    std::snprintf(head, sizeof head, "%lld  ", static_cast<long long>(b.itemNumbers[i]));
  return std::string(head) + description + " (" + std::to_string(inStock) + ")  " + total;
}

void Refresh(Sale& s) {
  Terminal& t = s.t;
  RefreshQuietly(s);
  // RepeatLast sets `repeating` around its AddItem calls, so repeated lines are added without this
  // sound.
  if (!SoundsOff(t) && !t.repeating) Play(t, kWaveAdded);
}

void EmptyBasket(Sale& s) {
  Terminal& t = s.t;
  if (t.basket.lineCount() == 0) return;
  s.view.clearLines();
  t.basket = TransactionRecord{};
  RefreshQuietly(s);
  if (PoleInUse(t)) s.pole.showPassiveText();
  if (!SoundsOff(t)) Play(t, kWaveRemoved);
}

void ToggleTradePrices(Sale& s) {
  Terminal& t = s.t;
  // Any non-zero value becomes 0, and 0 becomes 2, the one value TradePrices accepts. Lines
  // already in the basket keep the price they were added with.
  t.live.setOption(kOptTradePrices, t.live.option(kOptTradePrices) != 0 ? 0 : 2);
  Refresh(s);
}

}  // namespace orvo
