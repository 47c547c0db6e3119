// The payment dialogs' templates as data.
#include "payment/payment_templates.h"

#include "basket/cents_entry.h"

namespace orvo {
namespace {

using K = ControlKind;
// Counts typed characters, of which the last two are cents, so twelve nines read as the amount
// given here.
constexpr int kAmountLimit = 12;  // 9999999999.99 at most

// The font changes only the Tendered field's style; every position stays the same, as the 24-unit
// height is used for both sizes.
DialogTemplate MakeCashBox(bool largeFont) {
  // The field is meant for digits alone because CentsEntryValue inserts the decimal point itself:
  // "150" is 1.50, while "1.50" would become "1..50" and read as 1.
  const std::uint32_t tendered = kStyleNumber | kStyleRight | (largeFont ? kStyleLargeFont : 0u);
  // The captions of the note buttons are only text. The amount paid comes from kNotes in the cash
  // box code, matched by id, so a changed note must be changed in both places. CashBoxProc treats
  // 1 as payment and 2 as cancel.
  return DialogTemplate{
      "CashBox",
      "Cash",
      240,
      132,
      {
          {K::kStatic, -1, "Total due", 10, 10, 70, 10},
          {K::kEdit, cashbox::kDue, "", 90, 8, 140, 14, kStyleReadOnly | kStyleRight},
          {K::kStatic, -1, "Tendered", 10, 33, 70, 10},
          {K::kEdit, cashbox::kTendered, "", 90, 26, 140, 24, tendered, kAmountLimit},
          {K::kStatic, -1, kCentsEntryHint, 90, 52, 140, 9},
          {K::kStatic, -1, "Change", 10, 68, 70, 10},
          {K::kEdit, cashbox::kChange, "", 90, 64, 140, 16, kStyleReadOnly | kStyleRight},
          {K::kPushButton, cashbox::kExact, "Exact amount", 10, 88, 70, 16},
          {K::kPushButton, cashbox::kNote5, "5.00", 90, 88, 44, 16},
          {K::kPushButton, cashbox::kNote10, "10.00", 138, 88, 44, 16},
          {K::kPushButton, cashbox::kNote20, "20.00", 186, 88, 44, 16},
          {K::kDefaultButton, 1, "OK", 116, 110, 54, 16},
          {K::kPushButton, 2, "Cancel", 176, 110, 54, 16},
      },
  };
}

// SummaryProc prints for the ids listed in kDocumentButtons and ignores other ids except 1 and 2,
// which close the dialog. A new document button therefore needs an entry there too. The & marks
// the access key, and Invoice 2 has none because Invoice 1 already uses I.
DialogTemplate MakeTenbox(bool largeChange) {
  const std::uint32_t change = kStyleReadOnly | kStyleRight | (largeChange ? kStyleLargeFont : 0u);
  return DialogTemplate{
      "Tenbox",
      "Transaction committed, summary",
      250,
      140,
      {
          {K::kStatic, -1, "Total due", 10, 10, 60, 10},
          {K::kEdit, tenbox::kTotalDue, "", 74, 8, 80, 14, kStyleReadOnly | kStyleRight},
          {K::kStatic, -1, "Tendered", 10, 30, 60, 10},
          {K::kEdit, tenbox::kTendered, "", 74, 28, 80, 14, kStyleReadOnly | kStyleRight},
          {K::kStatic, -1, "Change", 10, 54, 60, 10},
          {K::kEdit, tenbox::kChange, "", 74, 48, 80, 24, change},
          {K::kPushButton, tenbox::kStandardReceipt, "&Standard receipt", 164, 8, 78, 15},
          {K::kPushButton, tenbox::kCustomReceipt, "&Custom receipt", 164, 26, 78, 15},
          {K::kPushButton, tenbox::kInvoice1, "&Invoice 1", 164, 44, 78, 15},
          {K::kPushButton, tenbox::kInvoice2, "Invoice 2", 164, 62, 78, 15},
          {K::kPushButton, tenbox::kCustomInvoice, "Custom invoice", 164, 80, 78, 15},
          {K::kPushButton, tenbox::kDeliveryNote, "Delivery note", 164, 98, 78, 15},
          {K::kDefaultButton, 1, "OK", 10, 118, 70, 16},
          {K::kPushButton, 2, "Cancel", 84, 118, 70, 16},
      },
  };
}

}  // namespace

// The first call builds both versions, whichever is asked for. Each keeps its own address, so
// choosing the other font never alters a template already handed out.
const DialogTemplate& CashBoxTemplate(bool largeFont) {
  static const DialogTemplate large = MakeCashBox(true);
  static const DialogTemplate plain = MakeCashBox(false);
  return largeFont ? large : plain;
}

// Cash is the only field open to typing; Total and Other are read-only. The group start on CH
// joins it with EFT as one either-or choice.
const DialogTemplate& SplitTemplate() {
  static const DialogTemplate tpl{
      "Split",
      "Split Cash Other",
      220,
      118,
      {
          {K::kStatic, -1, "Total", 10, 10, 60, 10},
          {K::kEdit, split::kTotal, "", 80, 8, 130, 14, kStyleReadOnly | kStyleRight},
          {K::kStatic, -1, "Cash", 10, 30, 60, 10},
          {K::kEdit, split::kCash, "", 80, 28, 130, 14, kStyleRight, kAmountLimit},
          {K::kStatic, -1, kCentsEntryHint, 80, 44, 130, 9},
          {K::kStatic, -1, "Other", 10, 60, 60, 10},
          {K::kEdit, split::kOther, "", 80, 58, 130, 14, kStyleReadOnly | kStyleRight},
          {K::kRadioButton, split::kCheque, "CH", 80, 76, 40, 10, kStyleGroupStart},
          {K::kRadioButton, split::kEft, "EFT", 130, 76, 40, 10},
          {K::kDefaultButton, 1, "OK", 96, 96, 54, 16},
          {K::kPushButton, 2, "Cancel", 156, 96, 54, 16},
      },
  };
  return tpl;
}

// FinishSale passes the cash box's font choice through AfterSale to here, so the change appears in
// the same size as the amount tendered did.
const DialogTemplate& TenboxTemplate(bool largeChange) {
  static const DialogTemplate large = MakeTenbox(true);
  static const DialogTemplate plain = MakeTenbox(false);
  return largeChange ? large : plain;
}

}  // namespace orvo
