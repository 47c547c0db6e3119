// "Adjust item price" and "Adjust by weight": the last line's fields, recomputed as the
// operator types a price or a weight, checked and applied on OK.
#include <optional>
#include <string>

#include "basket/adjust_dialogs.h"
#include "basket/adjust_templates.h"
#include "basket/basket.h"
#include "basket/basket_events.h"
#include "basket/cents_entry.h"
#include "basket/sale.h"
#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "platform/ui/dialog_position.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// The list index is the weight less one, so these entries run from index 0 to 1999; heavier
// weights can only be typed.
constexpr int kWeights = 2000;            // the weight list holds 1 to 2000
constexpr int kDefaultWeight = 100;       // selected when the dialog opens
constexpr long kMaxTypedWeight = 100000;  // typed weights from 1 to this are taken

// Same order as the values array in show(), which pairs the two by index. A field moved here has
// to move there too.
constexpr int kAmountFields[] = {lineadj::kNonTaxable, lineadj::kTaxable, lineadj::kTax1,
                                 lineadj::kTax2, lineadj::kLineTotal};

// Nothing here ends the dialog, so after the message the operator is back in the field named by
// focusId and can correct it.
void Tell(Terminal& t, Dialog& d, const char* text, int focusId) {
  t.sys.ui->messageBox(Owner::kDialog, text, kProblem);
  d.focus(focusId);
}

// The weight typed into the weight field, when it is one the dialog takes.
std::optional<long> TypedWeight(const std::string& text) {
  // The length limit keeps w at 999999 or less, so the sum cannot overflow. "100000" is taken and
  // "100001" fails the range test; leading zeros count, so "0000100" is too long.
  if (text.empty() || text.size() > 6) return std::nullopt;
  long w = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    w = w * 10 + (c - '0');
  }
  if (w < 1 || w > kMaxTypedWeight) return std::nullopt;
  return w;
}

}  // namespace

LineAdjustProc::LineAdjustProc(Sale& sale, AdjustDialogs& owner, bool byWeight)
    : sale_(sale), t_(sale.t), owner_(owner), byWeight_(byWeight) {}

// By weight, kAmount holds the weight and the price has a field of its own; otherwise kAmount is
// the price. Reading a price and returning the focus after a refusal both go through here.
int LineAdjustProc::priceField() const {
  return byWeight_ ? lineadj::kPriceBeforeTax : lineadj::kAmount;
}

// Keeps the amounts in shown_ as well as on screen. apply() writes shown_ to the basket, so the
// stored values are these floats and not the formatted texts.
void LineAdjustProc::show(Dialog& d, const LineAmounts& a) {
  shown_ = a;
  const float values[] = {a.nonTaxable, a.taxable, a.tax1, a.tax2, a.total};
  for (int k = 0; k < 5; ++k) d.setText(kAmountFields[k], FormatMoney(values[k]));
}

void LineAdjustProc::opened(Dialog& d) {
  PlaceOverMainWindowBottom(*t_.sys.ui, d);
  d.setTitle(byWeight_ ? "Adjust by weight" : "Adjust item price");
  // Starting from the line's own amounts means that OK with an empty amended price applies
  // differences of zero.
  shown_ = LastLineAmounts(t_.basket);
  if (byWeight_) {
    d.clearItems(lineadj::kWeightList);
    for (int w = 1; w <= kWeights; ++w) d.addItem(lineadj::kWeightList, std::to_string(w));
    d.select(lineadj::kWeightList, kDefaultWeight - 1);
  }
  d.setText(lineadj::kAmount, "");
  d.focus(lineadj::kAmount);

  // The result guards the whole dialog: recomputing, Zero and OK do nothing without the item, and
  // only Cancel still works.
  itemRead_ = RereadLastItem(t_);
  // Without the item there is nothing to work the line out from: the fields stay empty.
  d.enable(1, itemRead_);
  if (!byWeight_) d.enable(lineadj::kZero, itemRead_);
  if (!itemRead_) {
    d.focus(lineadj::kAmount);
    return;
  }
  const TransactionRecord& b = t_.basket;
  const int last = b.lineCount() - 1;
  d.setText(lineadj::kItemNumber, std::to_string(b.itemNumbers[last]));
  d.setText(lineadj::kDescription,
            Cp1252ToUtf8(ReadText(b.descriptions[last], TransactionRecord::kDescriptionSize)));
  d.setText(lineadj::kCost, CostVisible(t_) ? FormatMoney(t_.item.costPrice) : "");
  d.setText(lineadj::kListPrice, FormatMoney(t_.item.retailPrice));
  show(d, shown_);
  // The retail price is for 100 units, so it is also the price before tax of the weight selected
  // at opening.
  if (byWeight_) d.setText(lineadj::kPriceBeforeTax, FormatMoney(t_.item.retailPrice));
  d.focus(lineadj::kAmount);
}

// Works from the basket's line each time and not from shown_, so the prices passed through while
// typing do not build on one another.
void LineAdjustProc::recompute(Dialog& d, double price) {
  if (!itemRead_) return;
  show(d, RecomputeLine(t_.live, t_.item, LastLineAmounts(t_.basket), price));
}

// The price field is read by TypedAmount in one mode and TypedCents in the other. command() makes
// the same choice, and the two must agree or OK would judge a different price from the one shown.
void LineAdjustProc::priceTyped(Dialog& d) {
  const std::string text = d.text(priceField());
  const std::optional<double> price = byWeight_ ? TypedAmount(text) : TypedCents(text);
  if (price && *price > 0) recompute(d, *price);
}

void LineAdjustProc::changed(Dialog& d, int id) {
  if (!byWeight_) {
    if (id == lineadj::kAmount) priceTyped(d);
    return;
  }
  std::optional<long> weight;
  if (id == lineadj::kWeightList) {
    const int sel = d.selection(lineadj::kWeightList);
    if (sel >= 0) weight = sel + 1;
  } else if (id == lineadj::kAmount) {
    weight = TypedWeight(d.text(lineadj::kAmount));
  } else if (id == lineadj::kPriceBeforeTax) {
    priceTyped(d);
    return;
  }
  if (!weight || !itemRead_) return;
  // Either weight input ends as a price: 250 units at 2.00 per 100 put 5.00 here. The text is then
  // read back like a typed price, so the taxes follow the price on display.
  d.setText(lineadj::kPriceBeforeTax, FormatMoney(WeightPrice(t_.item.retailPrice, *weight)));
  priceTyped(d);
}

void LineAdjustProc::command(Dialog& d, int id) {
  if (id == 2) {
    d.end(2);
    return;
  }
  if (!itemRead_) return;
  // priceTyped() passes over a price of 0, so the zero amounts are put into shown_ directly before
  // they are applied.
  if (id == lineadj::kZero && !byWeight_) {
    d.setText(lineadj::kAmount, "0");
    show(d, LineAmounts{});
    apply(d);
    return;
  }
  if (id != 1) return;
  const std::string text = d.text(priceField());
  const std::optional<double> price = byWeight_ ? TypedAmount(text) : TypedCents(text);
  // An empty amended price leaves the fields as they are; anything else must be an amount.
  const bool empty = !byWeight_ && text.empty();
  if (!empty && (!price || *price < 0)) {
    Tell(t_, d, kInvalidPrice, priceField());
    return;
  }
  apply(d);
}

void LineAdjustProc::apply(Dialog& d) {
  TransactionRecord& b = t_.basket;
  // Checked before anything is written, so a refusal leaves the basket as it was. With a line of
  // 18.00 and a discount of 8.00 the grand total is 10.00; cutting the line to 5.00 would take it
  // to -3.00 and is refused.
  if (const std::optional<const char*> refusal = CheckLineChange(b, shown_)) {
    Tell(t_, d, *refusal, priceField());
    return;
  }
  ApplyLineChange(b, shown_);
  const int last = b.lineCount() - 1;
  // The list row has the line's index in the basket. Its new text is built from the basket, so
  // this has to follow ApplyLineChange.
  sale_.view.deleteLine(last);
  sale_.view.addLine(BasketListText(t_.live, b, last, t_.item.inStock));
  sale_.view.selectLine(last);
  Refresh(sale_);
  d.end(1);
}

void LineAdjustProc::closed(Dialog&) { owner_.release(); }

}  // namespace orvo
