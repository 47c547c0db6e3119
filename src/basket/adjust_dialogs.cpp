// The adjustment dialogs: opening with the last line's item re-read, the fields as the
// operator types, the checks and applying on OK.
#include "basket/adjust_dialogs.h"

#include <string>

#include "basket/adjust_templates.h"
#include "basket/basket.h"
#include "basket/basket_commands.h"
#include "basket/basket_events.h"
#include "basket/cents_entry.h"
#include "basket/money.h"
#include "basket/sale.h"
#include "basket/whole_discount.h"
#include "platform/base/cp1252.h"
#include "platform/ui/dialog_position.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

constexpr int kWeights = 2000;            // the weight list holds 1 to 2000
constexpr int kDefaultWeight = 100;       // selected when the dialog opens
constexpr long kMaxTypedWeight = 100000;  // typed weights from 1 to this are taken
constexpr std::uint32_t kServerUnavailable = 0x6BA;

constexpr int kAmountFields[] = {lineadj::kNonTaxable, lineadj::kTaxable, lineadj::kTax1,
                                 lineadj::kTax2, lineadj::kLineTotal};

bool ManagerLoggedOn(const Terminal& t) {
  return t.live.operatorNumber == 1 || t.live.operatorNumber == 2;
}

void Tell(Terminal& t, Dialog& d, const char* text, int focusId) {
  t.sys.ui->messageBox(Owner::kDialog, text, kProblem);
  d.focus(focusId);
}

// The weight typed into the weight field, when it is one the dialog takes.
std::optional<long> TypedWeight(const std::string& text) {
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

bool CostVisible(const Terminal& t) {
  return t.live.optionLong(kOptCostSetting) == 0 || ManagerLoggedOn(t);
}

bool RereadLastItem(Terminal& t) {
  const int n = t.basket.lineCount();
  if (n <= 0) return false;
  ItemLookupRequest req{};
  req.key = -1;
  WriteText(req.text, sizeof req.text, std::to_string(t.basket.itemNumbers[n - 1]));
  ItemRecord fresh{};
  ServerApi* server = t.sys.server;
  const Status s =
      RemoteCall(*t.sys.ui, Op::kItemLookup, CallFailure::kNetworkErrorCode, [&]() -> Status {
        return server ? server->itemLookup(req, fresh)
                      : Status::Rpc(kServerUnavailable, "no server link");
      });
  if (!s.ok()) return false;
  t.item = fresh;
  if (fresh.number == 0) {  // the server no longer has it
    t.sys.ui->messageBox(Owner::kDialog, kInvalidEntry, kProblem);
    return false;
  }
  return true;
}

// ---- Adjust item price, Adjust by weight ----------------------------------------------

LineAdjustProc::LineAdjustProc(Sale& sale, AdjustDialogs& owner, bool byWeight)
    : sale_(sale), t_(sale.t), owner_(owner), byWeight_(byWeight) {}

int LineAdjustProc::priceField() const {
  return byWeight_ ? lineadj::kPriceBeforeTax : lineadj::kAmount;
}

void LineAdjustProc::show(Dialog& d, const LineAmounts& a) {
  shown_ = a;
  const float values[] = {a.nonTaxable, a.taxable, a.tax1, a.tax2, a.total};
  for (int k = 0; k < 5; ++k) d.setText(kAmountFields[k], FormatMoney(values[k]));
}

void LineAdjustProc::opened(Dialog& d) {
  PlaceOverMainWindowBottom(*t_.sys.ui, d);
  d.setTitle(byWeight_ ? "Adjust by weight" : "Adjust item price");
  shown_ = LastLineAmounts(t_.basket);
  if (byWeight_) {
    d.clearItems(lineadj::kWeightList);
    for (int w = 1; w <= kWeights; ++w) d.addItem(lineadj::kWeightList, std::to_string(w));
    d.select(lineadj::kWeightList, kDefaultWeight - 1);
  }
  d.setText(lineadj::kAmount, "");
  d.focus(lineadj::kAmount);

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
  if (byWeight_) d.setText(lineadj::kPriceBeforeTax, FormatMoney(t_.item.retailPrice));
  d.focus(lineadj::kAmount);
}

void LineAdjustProc::recompute(Dialog& d, double price) {
  if (!itemRead_) return;
  show(d, RecomputeLine(t_.live, t_.item, LastLineAmounts(t_.basket), price));
}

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
  d.setText(lineadj::kPriceBeforeTax, FormatMoney(WeightPrice(t_.item.retailPrice, *weight)));
  priceTyped(d);
}

void LineAdjustProc::command(Dialog& d, int id) {
  if (id == 2) {
    d.end(2);
    return;
  }
  if (!itemRead_) return;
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
  if (const std::optional<const char*> refusal = CheckLineChange(b, shown_)) {
    Tell(t_, d, *refusal, priceField());
    return;
  }
  ApplyLineChange(b, shown_);
  const int last = b.lineCount() - 1;
  sale_.view.deleteLine(last);
  sale_.view.addLine(BasketListText(t_.live, b, last, t_.item.inStock));
  sale_.view.selectLine(last);
  Refresh(sale_);
  d.end(1);
}

void LineAdjustProc::closed(Dialog&) { owner_.release(); }

// ---- Discount total ------------------------------------------------------------------

TotalDiscountProc::TotalDiscountProc(Sale& sale, AdjustDialogs& owner)
    : sale_(sale), t_(sale.t), owner_(owner) {}

void TotalDiscountProc::opened(Dialog& d) {
  PlaceOverMainWindowBottom(*t_.sys.ui, d);
  d.setTitle("Discount total");
  const TransactionRecord& b = t_.basket;
  d0_ = b.totalDiscount;
  base0_ = beforeTax_ ? b.subtotal : b.grandTotal;
  d.setText(wholedisc::kNonTaxable, FormatMoney(b.totalNonTaxable));
  d.setText(wholedisc::kTaxable, FormatMoney(b.totalTaxable));
  d.setText(wholedisc::kTax1, FormatMoney(b.totalTax1));
  d.setText(wholedisc::kTax2, FormatMoney(b.totalTax2));
  d.setText(wholedisc::kGrandTotal, FormatMoney(b.grandTotal));
  d.setText(wholedisc::kAmended, FormatMoney(base0_));
  d.setText(wholedisc::kAmount, "");
  d.clearItems(wholedisc::kPercent);
  for (const std::string& p : PercentList(beforeTax_ ? kPercentsBeforeTax : kPercentsOnTotal))
    d.addItem(wholedisc::kPercent, p);
  d.select(wholedisc::kPercent, 0);
  d.focus(wholedisc::kAmount);
}

void TotalDiscountProc::showAmended(Dialog& d) {
  const TransactionRecord& b = t_.basket;
  const std::optional<double> a = TypedCents(d.text(wholedisc::kAmount));
  const double limit = beforeTax_ ? b.subtotal : b.grandTotal;
  if (!a || !(*a > 0) || !(*a < limit)) {
    d.setText(wholedisc::kAmended, "");
    return;
  }
  d.setText(wholedisc::kAmended, FormatMoney(beforeTax_ ? base0_ - *a : base0_ + d0_ - *a));
}

void TotalDiscountProc::changed(Dialog& d, int id) {
  if (id == wholedisc::kPercent) {
    const int b = d.selection(wholedisc::kPercent);
    if (b < 0) return;
    const TransactionRecord& r = t_.basket;
    const double base =
        beforeTax_ ? double(r.totalNonTaxable) + r.totalTaxable : double(r.grandTotal);
    d.setText(wholedisc::kAmount, std::to_string(PercentCents(base, b)));
  } else if (id != wholedisc::kAmount) {
    return;
  }
  showAmended(d);
}

void TotalDiscountProc::refuse(Dialog& d) {
  t_.sys.ui->messageBox(Owner::kDialog, kInvalidDiscount, kProblem);
  d.focus(wholedisc::kAmount);
}

void TotalDiscountProc::command(Dialog& d, int id) {
  if (id == 2) {
    d.end(2);
    return;
  }
  if (id != 1) return;
  TransactionRecord& b = t_.basket;
  const std::string text = d.text(wholedisc::kAmount);
  const std::optional<double> typed = text.empty() ? std::optional<double>(0) : TypedCents(text);
  if (!typed || *typed < 0) return refuse(d);
  // Compared in whole cents: the float totals sit a little off their two decimals.
  const double a = RoundMoney(*typed);
  if (beforeTax_) {
    if (RoundMoney(double(b.totalNonTaxable) + b.totalTaxable) < a) return refuse(d);
    DiscountBeforeTax(b, t_.live, a);
  } else {
    if (a > RoundMoney(b.grandTotal)) return refuse(d);
    DiscountOnTotal(b, base0_, d0_, a);
  }
  Refresh(sale_);
  d.end(1);
}

void TotalDiscountProc::closed(Dialog&) { owner_.release(); }

// ---- The three commands ----------------------------------------------------------------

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
  if (t_.paymentDialogFlag != 0) return false;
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
