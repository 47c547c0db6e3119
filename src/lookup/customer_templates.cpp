// The customer forms' templates as data.
#include "lookup/customer_templates.h"

#include "lookup/form_layout.h"

namespace orvo {
namespace {

using K = ControlKind;
using form::AddColumn;
using form::Column;
using namespace custform;

// Passed to the columns of the card and the browse form, whose fields only display. MakeForm
// leaves it out, which makes the same rows editable.
constexpr std::uint32_t kShow = kStyleReadOnly;

// Lays out the card as two columns of labelled rows, a shipping frame and the notes. Rows are tied
// to record members through the custform ids alone, so labels may repeat or change freely.
DialogTemplate MakeCard() {
  DialogTemplate t{"803", "CUSTOMER", 470, 262, {}};
  auto& c = t.controls;
  AddColumn(c, {8, 8, 52, 94, kShow},
            {{"Number", kNumber},
             {"Billing", kName},
             {"Road", kRoad},
             {"Area", kArea},
             {"Town", kTown},
             {"Zip / Post", kPostCode, 50},
             {"Telephone 1", kTelephone},
             {"Ext", kExtension, 50},
             {"Telephone 2", kTelephone2},
             {"Email", kEmail},
             {"Fax", kFax},
             {"Contact", kContact},
             {"Tax code", kTaxCode, 30},
             {"Origination", kOrigination, 60},
             {"Comment", kComment},
             {"Comment 2", kComment2}});
  // The two "Exp" rows share a label and differ only in id: the first belongs to credit card 1,
  // the second to credit card 2.
  AddColumn(c, {162, 8, 60, 80, kShow},
            {{"Credit card 1", kCard1},
             {"Exp", kCard1Expiry, 50},
             {"Credit card 2", kCard2},
             {"Exp", kCard2Expiry, 50},
             {"Group", kGroup, 40},
             {"Transactions", kTransactions, 40},
             {"Credit limit", kCreditLimit, 60},
             {"Total purchases", kTotalPurchases, 60},
             {"Last used", kLastUsed},
             {"Last payment", kLastPayment},
             {"Balance", kBalance, 60},
             {"Terms", kTerms}});
  // The id -1 is given to controls that nobody looks up later, such as frames and fixed captions.
  c.push_back({K::kGroupBox, -1, "Shipping", 308, 4, 156, 86});
  // The shipping name has no label, and its 144 equals the column's 44 and 100 together.
  AddColumn(c, {314, 16, 44, 100, kShow},
            {{"", kShipName, 144},
             {"Road", kShipRoad},
             {"Area", kShipArea},
             {"Town", kShipTown},
             {"Zip / Post", kShipPostCode, 50}});
  c.push_back({K::kStatic, -1, "Notes", 308, 96, 60, 10});
  // Read-only must be combined with the scroll bar here by hand, since this control is not built
  // by AddColumn.
  c.push_back({K::kMultiEdit, kNotes, "", 308, 108, 156, 62, kShow | kStyleVScroll});
  // The card can only be acknowledged, so it has neither Next nor Cancel.
  c.push_back({K::kDefaultButton, 1, "OK", 414, 240, 50, 14});
  return t;
}

// A shorter selection of the card's fields, with buttons for stepping through matches. It reuses
// the card's ids, so a member keeps its number on both forms.
DialogTemplate MakeBrowse() {
  DialogTemplate t{"804", "FIND CUSTOMER", 330, 196, {}};
  auto& c = t.controls;
  AddColumn(c, {8, 8, 50, 100, kShow},
            {{"Number", kNumber},
             {"Customer", kName},
             {"Road", kRoad},
             {"Area", kArea},
             {"Town", kTown},
             {"Postcode", kPostCode, 50},
             {"Telephone", kTelephone},
             {"Notes", kNotes},
             {"Comment", kComment},
             {"Credit card", kCard1}});
  AddColumn(c, {168, 8, 62, 90, kShow},
            {{"Group", kGroup, 40},
             {"Tax code", kTaxCode, 30},
             {"Credit limit", kCreditLimit, 60},
             {"Total purchases", kTotalPurchases, 60},
             {"Transactions", kTransactions, 40},
             {"Origination", kOrigination, 60},
             {"Last used", kLastUsed},
             {"Balance", kBalance, 60},
             {"Discount", kDiscount, 40}});
  // Next has its own id beside the usual 1 and 2, so that stepping on can be told from accepting
  // and from cancelling.
  c.push_back({K::kPushButton, kNext, "&Next", 162, 174, 50, 14});
  c.push_back({K::kDefaultButton, 1, "OK", 218, 174, 50, 14});
  c.push_back({K::kPushButton, 2, "Cancel", 274, 174, 50, 14});
  return t;
}

// Builds the one form used for both entering and amending. It carries the new customer's title and
// all controls; FormProc changes the title and hides what an amendment does not use.
DialogTemplate MakeForm() {
  DialogTemplate t{"802", "NEW CUSTOMER", 470, 276, {}};
  auto& c = t.controls;
  // The fourth value of a row is the entry limit and agrees with kTextFields and kNumberLimit in
  // the form's procedure. The third is written as 0 where a row has no value of its own, because
  // the limit can only be reached by position.
  AddColumn(c, {8, 8, 52, 94},
            {{"Number", kNumber, 0, 19},
             {"Billing", kName, 0, 29},
             {"Road", kRoad, 0, 29},
             {"Area", kArea, 0, 29},
             {"Town", kTown, 0, 19},
             {"Zip / Post", kPostCode, 50, 9},
             {"Telephone", kTelephone, 0, 19},
             {"Ext", kExtension, 50, 19},
             {"Telephone 2", kTelephone2, 0, 19},
             {"Email", kEmail, 0, 39},
             {"Fax", kFax, 0, 19},
             {"Contact", kContact, 0, 29},
             {"Tax code", kTaxCodeList, 40, 0, K::kComboBox},
             {"Group", kGroup, 40, 19},
             {"Comment", kComment, 0, 29},
             {"Comment 2", kComment2, 0, 29}});
  // The Balance row ends with an id for its label, which other rows do not need: amending hides
  // the field, and the label has to disappear with it. Terms is a combo box under kTermsList,
  // apart from the card's text kTerms.
  AddColumn(c, {162, 8, 60, 80},
            {{"Credit card 1", kCard1, 0, 39},
             {"Exp", kCard1Expiry, 50, 7},
             {"Credit card 2", kCard2, 0, 29},
             {"Exp", kCard2Expiry, 50, 9},
             {"Balance", kBalance, 60, 19, K::kEdit, 1, kBalanceLabel},
             {"Credit limit", kCreditLimit, 60, 19},
             {"Transactions", kTransactions, 40, 19},
             {"Total purchases", kTotalPurchases, 60, 19},
             {"Terms", kTermsList, 80, 0, K::kComboBox}});
  c.push_back({K::kGroupBox, -1, "Shipping", 308, 4, 156, 86});
  AddColumn(c, {314, 16, 44, 100},
            {{"", kShipName, 144, 55},
             {"Road", kShipRoad, 0, 29},
             {"Area", kShipArea, 0, 29},
             {"Town", kShipTown, 0, 29},
             {"Zip / Post", kShipPostCode, 50, 9}});
  c.push_back({K::kStatic, -1, "Notes", 308, 96, 60, 10});
  // Not part of a column, so its limit of 79 is given directly; it matches the Notes row of
  // kTextFields.
  c.push_back({K::kMultiEdit, kNotes, "", 308, 108, 156, 62, kStyleVScroll, 79});
  // Shown for a new customer only; FormProc hides it when amending.
  c.push_back({K::kPushButton, kNext, "&Next", 302, 254, 50, 14});
  // FormProc::command tests for the plain numbers 1 and 2, so these ids and that method must
  // change together.
  c.push_back({K::kDefaultButton, 1, "OK", 358, 254, 50, 14});
  c.push_back({K::kPushButton, 2, "Cancel", 414, 254, 50, 14});
  return t;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers. C++ guarantees that the static is initialised once, even with several threads.
const DialogTemplate& CustomerCardTemplate() {
  static const DialogTemplate t = MakeCard();
  return t;
}
// Built once on first use, like the card; callers share a single constant template.
const DialogTemplate& CustomerBrowseTemplate() {
  static const DialogTemplate t = MakeBrowse();
  return t;
}
// Shared by both modes of the form. Changes for an amendment are made on the open dialog, never on
// this template.
const DialogTemplate& CustomerFormTemplate() {
  static const DialogTemplate t = MakeForm();
  return t;
}

}  // namespace orvo
