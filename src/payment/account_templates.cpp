// The account and refund dialogs' templates as data.
#include "payment/account_templates.h"

namespace orvo {
namespace {

using K = ControlKind;
// Row's default look, used mainly for figures: right-aligned so they line up, and closed to
// typing. kShownText drops the alignment for names, addresses and other wording.
constexpr std::uint32_t kShown = kStyleReadOnly | kStyleRight;
constexpr std::uint32_t kShownText = kStyleReadOnly;

// A label and its read-only field on one row.
void Row(std::vector<Control>& c, const char* label, int id, int x, int y, int labelW, int fieldW,
         std::uint32_t style = kShown) {
  // The label sits 2 units below the row's y to centre its 10-unit height against the 13-unit
  // field. The field starts 2 units after the label: x 174 with labelW 50 puts it at 226, and a
  // fieldW of 100 ends it at 326, inside the Customer box that ends at 330.
  c.push_back({K::kStatic, -1, label, x, y + 2, labelW, 10});
  // The field is created empty, so it stays blank until text is set through its id.
  c.push_back({K::kEdit, id, "", x + labelW + 2, y, fieldW, 13, style});
}

// The using directive stays inside the function because the account and refundform namespaces
// repeat names such as kTransaction and kCash with different numbers.
DialogTemplate MakeCustomerTransaction() {
  using namespace account;
  DialogTemplate d{"806", "Customer transaction", 334, 262, {}};
  // c refers to the list inside d, so everything pushed through it is returned with d.
  std::vector<Control>& c = d.controls;
  c.push_back({K::kGroupBox, -1, "Sale", 4, 4, 158, 146});
  Row(c, "Transaction", kTransaction, 10, 16, 56, 94);
  Row(c, "Time", kTime, 10, 32, 56, 94);
  Row(c, "Date", kDate, 10, 48, 56, 94);
  Row(c, "Clerk", kClerk, 10, 64, 56, 94, kShownText);
  Row(c, "Sub Total", kSubtotal, 10, 80, 56, 94);
  Row(c, "Tax 1", kTax1, 10, 96, 56, 94);
  Row(c, "Tax 2", kTax2, 10, 112, 56, 94);
  // The rows above step by 16 units; this one is 2 lower to set the total apart, level with Credit
  // limit in the other box.
  Row(c, "Total", kTotal, 10, 130, 56, 94);
  c.push_back({K::kGroupBox, -1, "Customer", 168, 4, 162, 146});
  Row(c, "Customer", kCustomer, 174, 16, 50, 100);
  Row(c, "Name", kName, 174, 32, 50, 100, kShownText);
  Row(c, "Road", kRoad, 174, 48, 50, 100, kShownText);
  Row(c, "Tel", kTelephone, 174, 64, 50, 100, kShownText);
  Row(c, "Comment", kComment, 174, 80, 50, 100, kShownText);
  Row(c, "Comment 2", kComment2, 174, 96, 50, 100, kShownText);
  Row(c, "Tax code", kTaxCode, 174, 112, 50, 100);
  Row(c, "Credit limit", kCreditLimit, 174, 130, 50, 100);
  c.push_back({K::kStatic, -1, "Notes", 8, 156, 40, 10});
  c.push_back({K::kMultiEdit, kNotes, "", 50, 154, 280, 24, kStyleReadOnly | kStyleVScroll});
  Row(c, "Previous balance", kPreviousBalance, 8, 184, 60, 52);
  // This field shares its label with the first row of the Sale box but has its own id, kSaleTotal,
  // and stands between the previous and the new balance.
  Row(c, "Transaction", kSaleTotal, 126, 184, 44, 52);
  Row(c, "Balance", kBalance, 228, 184, 40, 60);
  Row(c, "Last", kLast, 8, 200, 60, 52, kShownText);
  Row(c, "Transactions", kTransactions, 126, 200, 44, 52);
  // One y keeps the seven buttons level. They are 42 wide with 4 between them, except for a gap of
  // 8 after EFT (188 to 196) that separates the payment choices from OK, Cancel and Help.
  const int y = 220;
  c.push_back({K::kPushButton, kCredit, "Credit", 8, y, 42, 15});
  c.push_back({K::kPushButton, kCash, "Cash", 54, y, 42, 15});
  c.push_back({K::kPushButton, kCheque, "CH", 100, y, 42, 15});
  c.push_back({K::kPushButton, kEft, "EFT", 146, y, 42, 15});
  // Ids 1 and 2 are the standard Windows ids for OK and Cancel, which Enter and Esc reach.
  c.push_back({K::kDefaultButton, 1, "OK", 196, y, 42, 15});
  c.push_back({K::kPushButton, 2, "Cancel", 242, y, 42, 15});
  c.push_back({K::kPushButton, kHelp, "Help", 288, y, 42, 15});
  c.push_back({K::kStatic, -1, kKeyboardHint, 8, 240, 322, 18});
  return d;
}

DialogTemplate MakeRefund() {
  using namespace refundform;
  DialogTemplate d{"807", "Refund", 300, 214, {}};
  std::vector<Control>& c = d.controls;
  Row(c, "Transaction", kTransaction, 8, 8, 50, 80);
  Row(c, "Date", kDate, 8, 24, 50, 80, kShownText);
  Row(c, "Customer", kCustomer, 8, 40, 50, 232, kShownText);
  Row(c, "Items", kItems, 8, 56, 50, 80);
  Row(c, "Non taxable", kNonTaxable, 8, 76, 50, 80);
  Row(c, "Taxable", kTaxable, 8, 92, 50, 80);
  Row(c, "Subtotal", kSubtotal, 8, 108, 50, 80);
  Row(c, "Tax 1", kTax1, 158, 76, 40, 94);
  Row(c, "Tax 2", kTax2, 158, 92, 40, 94);
  Row(c, "Total", kTotal, 158, 108, 40, 94);
  c.push_back({K::kGroupBox, -1, "Assignment", 4, 128, 144, 46});
  c.push_back({K::kRadioButton, kBackToStock, "Add items back to stock", 10, 140, 134, 12,
               kStyleGroupStart});
  c.push_back(
      {K::kRadioButton, kFaulty, "Items faulty, do not add back to stock", 10, 156, 134, 14});
  c.push_back({K::kGroupBox, -1, "Reimbursement", 154, 128, 142, 46});
  // The second group start separates the reimbursement choices from the assignment choices.
  // Without it the six radio buttons would act as one set, and picking a refund method would clear
  // the stock choice.
  c.push_back({K::kRadioButton, kCash, "Cash refund", 160, 140, 64, 12, kStyleGroupStart});
  c.push_back({K::kRadioButton, kCheque, "CH refund", 228, 140, 64, 12});
  c.push_back({K::kRadioButton, kEft, "EFT refund", 160, 156, 64, 12});
  c.push_back({K::kRadioButton, kCredit, "Credit refund", 228, 156, 64, 12});
  c.push_back({K::kCheckBox, kPrintReceipt, "Print refund receipt", 8, 182, 120, 12});
  c.push_back({K::kDefaultButton, 1, "OK", 184, 194, 54, 15});
  c.push_back({K::kPushButton, 2, "Cancel", 242, 194, 54, 15});
  return d;
}

}  // namespace

// The template is built on the first call and kept until the program ends, so the reference stays
// valid and later calls cost nothing.
const DialogTemplate& CustomerTransactionTemplate() {
  static const DialogTemplate tpl = MakeCustomerTransaction();
  return tpl;
}

const DialogTemplate& RefundTemplate() {
  static const DialogTemplate tpl = MakeRefund();
  return tpl;
}

}  // namespace orvo
