// Filling the customer card and the browse form from the working copy.
#include "lookup/customer_display.h"

#include "basket/money.h"
#include "lookup/customer_templates.h"
#include "lookup/customer_texts.h"
#include "platform/base/cp1252.h"
#include "platform/ui/ui.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

using namespace custform;

// Takes the member as an array reference, because a plain pointer would lose the array's length N.
// The record text is Windows-1252 and the dialog takes UTF-8, hence the conversion.
template <std::size_t N>
void Put(Dialog& d, int id, const char (&field)[N]) {
  d.setText(id, Cp1252ToUtf8(ReadText(field)));
}
// For texts already built as record text, such as the stamp and terms texts, which need only the
// conversion.
void PutText(Dialog& d, int id, const std::string& recordText) {
  d.setText(id, Cp1252ToUtf8(recordText));
}
void PutNumber(Dialog& d, int id, std::int64_t n) { d.setText(id, std::to_string(n)); }

// Fills the card once when it opens and then only waits for a closing button. Nothing reads the
// controls back, so whatever is typed is dropped with the dialog.
class CardProc : public DialogProc {
 public:
  explicit CardProc(const Terminal& t) : t_(t) {}
  void opened(Dialog& d) override {
    const CustomerRecord& c = t_.customer;
    PutNumber(d, kNumber, c.number);
    Put(d, kName, c.name);
    Put(d, kRoad, c.road);
    Put(d, kArea, c.area);
    Put(d, kTown, c.town);
    Put(d, kPostCode, c.postCode);
    Put(d, kTelephone, c.telephone);
    Put(d, kExtension, c.extension);
    Put(d, kTelephone2, c.telephone2);
    Put(d, kEmail, c.email);
    Put(d, kFax, c.fax);
    Put(d, kContact, c.contact);
    // The cast keeps the low 32 bits, so a code of 4294967297 would show as 1.
    PutNumber(d, kTaxCode, static_cast<std::int32_t>(c.taxCode));  // "%d"
    Put(d, kOrigination, c.origination);
    Put(d, kComment, c.comment);
    Put(d, kComment2, c.comment2);
    Put(d, kCard1, c.card1);
    Put(d, kCard1Expiry, c.card1Expiry);
    Put(d, kCard2, c.card2);
    Put(d, kCard2Expiry, c.card2Expiry);
    PutNumber(d, kGroup, c.group);
    PutNumber(d, kTransactions, c.transactions);
    d.setText(kCreditLimit, FormatMoney(c.creditLimit));
    d.setText(kTotalPurchases, FormatMoney(c.totalPurchases));
    // The formatter is dereferenced here, so t.sys.dates must be set before the card is opened.
    PutText(d, kLastUsed, CardStampText(ReadText(c.lastUsed), *t_.sys.dates));
    PutText(d, kLastPayment, CardStampText(ReadText(c.lastPayment), *t_.sys.dates));
    Put(d, kShipName, c.shipName);
    Put(d, kShipRoad, c.shipRoad);
    Put(d, kShipArea, c.shipArea);
    Put(d, kShipTown, c.shipTown);
    Put(d, kShipPostCode, c.shipPostCode);
    Put(d, kNotes, c.notes);
    d.setText(kBalance, FormatMoney(c.balance));
    // The record holds only the terms number; its wording comes from the live parameters, and a
    // number outside 1 to 8 shows nothing.
    PutText(d, kTerms, CardTermsText(t_.live, c.terms));
    d.focus(1);
  }
  // Both buttons close with the same result, which ShowCustomerCard ignores.
  void command(Dialog& d, int id) override {
    if (id == 1 || id == 2) d.end(1);
  }

 private:
  const Terminal& t_;
};

// Shows a shorter set of the same members and, unlike the card, reports how it was closed: command
// turns the button's id into a BrowseAnswer, which comes back as the result of runModal.
class BrowseProc : public DialogProc {
 public:
  explicit BrowseProc(const Terminal& t) : t_(t) {}
  void opened(Dialog& d) override {
    const CustomerRecord& c = t_.customer;
    PutNumber(d, kNumber, c.number);
    Put(d, kName, c.name);
    Put(d, kRoad, c.road);
    Put(d, kArea, c.area);
    Put(d, kTown, c.town);
    Put(d, kPostCode, c.postCode);
    Put(d, kTelephone, c.telephone);
    PutNumber(d, kGroup, c.group);
    PutNumber(d, kTaxCode, static_cast<std::int32_t>(c.taxCode));
    d.setText(kCreditLimit, FormatMoney(c.creditLimit));
    d.setText(kTotalPurchases, FormatMoney(c.totalPurchases));
    Put(d, kComment, c.comment);
    Put(d, kCard1, c.card1);
    PutNumber(d, kTransactions, c.transactions);
    Put(d, kOrigination, c.origination);
    // Not the card's rendering: a stamp of "NEW" appears here as stored, where the card leaves the
    // field empty.
    PutText(d, kLastUsed, BrowseStampText(ReadText(c.lastUsed), *t_.sys.dates));
    d.setText(kBalance, FormatMoney(c.balance));
    d.setText(kNotes, "");
    d.setText(kDiscount, "");
    d.focus(1);
  }
  void command(Dialog& d, int id) override {
    // The bare kNext is the control id 2400 from custform, while BrowseAnswer::kNext is the result
    // 3; the two must not be swapped.
    if (id == kNext) d.end(static_cast<int>(BrowseAnswer::kNext));
    if (id == 1) d.end(static_cast<int>(BrowseAnswer::kOk));
    if (id == 2) d.end(static_cast<int>(BrowseAnswer::kCancel));
  }

 private:
  const Terminal& t_;
};

}  // namespace

void ShowCustomerCard(Terminal& t) {
  CardProc proc(t);
  t.sys.ui->runModal(CustomerCardTemplate(), proc);
}

// Maps the dialog's number back to the enum. Any result other than Next or OK counts as Cancel, so
// an unexpected value never moves the caller on.
BrowseAnswer ShowCustomerBrowse(Terminal& t) {
  BrowseProc proc(t);
  const int r = t.sys.ui->runModal(CustomerBrowseTemplate(), proc);
  if (r == static_cast<int>(BrowseAnswer::kNext)) return BrowseAnswer::kNext;
  if (r == static_cast<int>(BrowseAnswer::kOk)) return BrowseAnswer::kOk;
  return BrowseAnswer::kCancel;
}

}  // namespace orvo
