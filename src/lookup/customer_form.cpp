// The customer form's procedure: filling it from the working copy or the new-customer
// defaults, upper-casing as the operator types, and copying it back.
#include "lookup/customer_form.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

#include "basket/entry_text.h"
#include "basket/money.h"
#include "lookup/customer_templates.h"
#include "lookup/customer_texts.h"
#include "platform/base/cp1252.h"
#include "platform/base/utf8_text.h"
#include "platform/ui/ui.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

using namespace custform;

// A text field of the form: its member, the characters kept and whether typing upper-cases.
struct TextField {
  int id;
  // Counted in characters of the typed text, whereas `size` is the member's length in bytes.
  std::size_t limit;
  bool upper;
  // A function rather than a pointer, so that one constant table serves whichever record is passed
  // in.
  char* (*member)(CustomerRecord&);
  std::size_t size;
};

// Names the member once for both the accessor and sizeof, so the address and the size cannot come
// from different members.
#define FIELD(id, limit, upper, m)                                                              \
  TextField {                                                                                   \
    id, limit, upper, [](CustomerRecord& c) -> char* { return c.m; }, sizeof(CustomerRecord::m) \
  }

// Drives the filling, the upper-casing and the copying back, so a text field added here takes part
// in all three; it also needs a control of that id in the form.
const TextField kTextFields[] = {
    FIELD(kName, 29, true, name),
    FIELD(kRoad, 29, true, road),
    FIELD(kArea, 29, true, area),
    FIELD(kTown, 19, true, town),
    FIELD(kPostCode, 9, true, postCode),
    FIELD(kTelephone, 19, true, telephone),
    FIELD(kExtension, 19, true, extension),
    FIELD(kTelephone2, 19, true, telephone2),
    FIELD(kEmail, 39, false, email),
    FIELD(kFax, 19, true, fax),
    FIELD(kContact, 29, true, contact),
    FIELD(kComment, 29, true, comment),
    FIELD(kComment2, 29, true, comment2),
    FIELD(kCard1, 39, true, card1),
    FIELD(kCard1Expiry, 7, true, card1Expiry),
    FIELD(kCard2, 29, true, card2),
    FIELD(kCard2Expiry, 9, true, card2Expiry),
    FIELD(kShipName, 55, true, shipName),
    FIELD(kShipRoad, 29, true, shipRoad),
    FIELD(kShipArea, 29, true, shipArea),
    FIELD(kShipTown, 29, true, shipTown),
    FIELD(kShipPostCode, 9, true, shipPostCode),
    FIELD(kNotes, 79, false, notes),
};
#undef FIELD

// The number fields: all upper-cased as typed except Total purchases.
constexpr int kUpperNumberFields[] = {kNumber, kGroup, kBalance, kCreditLimit, kTransactions};
constexpr std::size_t kNumberLimit = 19;

// A decimal number as atof reads it, in every locale: blanks, then the longest number;
// nothing readable is 0. Beyond the float range it is infinite, which the server refuses.
float ReadAmount(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over by hand.
  if (first != last && *first == '+') ++first;
  double v = 0;
  // Reading stops at the first character that does not fit, without an error: "12.5abc" gives 12.5
  // and "1,200" gives 1.
  if (std::from_chars(first, last, v, std::chars_format::general).ec != std::errc()) return 0;
  // std::from_chars also reads the word "nan", which must not reach the record as an amount.
  if (std::isnan(v)) return 0;
  // Converting a double beyond the float range is undefined in C++, so infinity is made explicitly
  // and keeps the sign: -1e39 becomes minus infinity.
  if (std::fabs(v) > FLT_MAX) return std::copysign(std::numeric_limits<float>::infinity(), v);
  return static_cast<float>(v);
}

// A decimal integer as atoi reads it, kept within 32 bits.
std::int32_t ReadInt(std::string_view text) {
  const std::int64_t n = ParseEntryNumber(text);
  // The limits are tested in 64 bits before narrowing, so 3000000000 becomes 2147483647 instead of
  // wrapping to a negative number.
  if (n > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (n < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(n);
}

// The text table answers for its own fields, including the two that keep their case; an id in
// neither list, such as Total purchases, is left as typed.
bool UpperField(int id) {
  for (const TextField& f : kTextFields)
    if (f.id == id) return f.upper;
  for (int n : kUpperNumberFields)
    if (n == id) return true;
  return false;
}

// Holds the form's life: opened fills the controls, changed upper-cases them, and command copies
// them into t.customer on acceptance. The outcome is left in `answer`, which RunCustomerForm reads
// once the dialog has closed.
class FormProc : public DialogProc {
 public:
  FormProc(Terminal& t, FormMode mode, const std::string& proposed)
      : t_(t), mode_(mode), proposed_(proposed) {}

  void opened(Dialog& d) override {
    CustomerRecord& c = t_.customer;
    // The lists are filled in order because positions stand for values: a tax code equals its
    // position, and terms are the position plus one.
    for (const char* code : {"0", "1", "2"}) d.addItem(kTaxCodeList, code);
    for (int terms = 1; terms <= 8; ++terms)
      d.addItem(kTermsList, Cp1252ToUtf8(CardTermsText(t_.live, terms)));
    if (mode_ == FormMode::kNew) {
      // The defaults come from here and not from the working copy, whose old contents are not
      // shown; the text fields are not set at all.
      d.setText(kNumber, Cp1252ToUtf8(proposed_));
      d.select(kTaxCodeList, 1);
      d.setText(kGroup, "1");
      d.setText(kTransactions, "0");
      d.setText(kBalance, "0");
      d.setText(kTotalPurchases, "0");
      d.setText(kCreditLimit, "2000");
      d.select(kTermsList, 0);
    } else {
      d.setTitle("Amend customer");
      d.show(kNext, false);
      // The balance is hidden and not filled for an amendment; copyBack relies on the same mode
      // test to leave it alone.
      d.show(kBalance, false);
      d.show(kBalanceLabel, false);
      d.setText(kNumber, std::to_string(c.number));
      for (const TextField& f : kTextFields)
        d.setText(f.id, Cp1252ToUtf8(ReadText(f.member(c), f.size)));
      const std::int64_t tax = c.taxCode;
      // A code outside 0 to 2 has no entry and selects nothing; copyBack stores a code only for a
      // selection of 0 or more.
      if (tax >= 0 && tax <= 2) d.select(kTaxCodeList, static_cast<int>(tax));
      d.setText(kGroup, std::to_string(c.group));
      d.setText(kTransactions, std::to_string(c.transactions));
      d.setText(kCreditLimit, FormatMoney(c.creditLimit));
      d.setText(kTotalPurchases, FormatMoney(c.totalPurchases));
      const std::int32_t terms = c.terms;
      if (terms >= 1 && terms <= 8) d.select(kTermsList, terms - 1);
    }
    // Has to follow the filling above, which would otherwise put a number back into the emptied
    // field.
    if (t_.live.optionOn(kOptManualCustomerNumber)) {
      d.setText(kNumber, "");
      d.focus(kNumber);
    } else {
      d.focus(kName);
    }
  }

  void changed(Dialog& d, int id) override {
    if (!UpperField(id)) return;
    const std::string text = d.text(id);
    const std::string upper = Cp1252ToUtf8(UpperCaseCp1252(Utf8ToCp1252(text)));
    // Written only when the text differs, so a field already in upper case is not disturbed, and a
    // further change notice caused by this call would end here.
    if (upper != text) d.setText(id, upper);
  }

  void command(Dialog& d, int id) override {
    if (id == 2) {
      answer = FormAnswer::kCancel;
      d.end(2);
      return;
    }
    // Next counts only for a new customer; in an amendment its id is ignored as well as its button
    // hidden.
    if (id != 1 && !(id == kNext && mode_ == FormMode::kNew)) return;
    // The controls are read before the dialog is ended. OK and Next both end with 1, so only
    // `answer` tells them apart.
    copyBack(d);
    answer = id == kNext ? FormAnswer::kNext : FormAnswer::kOk;
    d.end(1);
  }

  FormAnswer answer = FormAnswer::kCancel;

 private:
  std::string Field(Dialog& d, int id, std::size_t limit) const {
    // Cut on the UTF-8 text before the conversion, so the limit is applied to characters as the
    // operator sees them.
    return Utf8ToCp1252(FirstChars(d.text(id), limit));
  }

  void copyBack(Dialog& d) {
    CustomerRecord& c = t_.customer;
    c.number = ParseEntryNumber(Field(d, kNumber, kNumberLimit));
    for (const TextField& f : kTextFields) WriteText(f.member(c), f.size, Field(d, f.id, f.limit));
    const int tax = d.selection(kTaxCodeList);
    if (tax >= 0) c.taxCode = tax;
    c.group = ReadInt(Field(d, kGroup, kNumberLimit));
    // In an amendment the hidden field is empty and would read as 0, wiping out the customer's
    // balance.
    if (mode_ == FormMode::kNew) c.balance = ReadAmount(Field(d, kBalance, kNumberLimit));
    c.creditLimit = ReadAmount(Field(d, kCreditLimit, kNumberLimit));
    const int terms = d.selection(kTermsList);
    // Undoes the shift made when filling: position 0 is terms 1 and position 7 is terms 8.
    if (terms >= 0) c.terms = terms + 1;
    c.transactions = ReadInt(Field(d, kTransactions, kNumberLimit));
    c.totalPurchases = ReadAmount(Field(d, kTotalPurchases, kNumberLimit));
  }

  Terminal& t_;
  FormMode mode_;
  std::string proposed_;
};

}  // namespace

FormAnswer RunCustomerForm(Terminal& t, FormMode mode, const std::string& proposedNumber) {
  // `answer` starts as kCancel, so a dialog that closes without reaching command counts as
  // cancelled and leaves the working copy as it was.
  FormProc proc(t, mode, proposedNumber);
  t.sys.ui->runModal(CustomerFormTemplate(), proc);
  return proc.answer;
}

}  // namespace orvo
