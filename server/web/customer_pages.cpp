// Customers: search, the edit form, the account's payments and corrections, the balance
// history. Card numbers are never sent to the page.
#include <ctime>
#include <memory>
#include <set>

#include "csv/shop_csv.h"
#include "service/shop_server.h"
#include "shop/account_payments.h"
#include "shop/card_numbers.h"
#include "shop/customer_fields.h"
#include "shop/customer_store.h"
#include "shop/web_user_store.h"
#include "web/customer_csv_pages.h"
#include "web/statement_pages.h"
#include "web/statement_report.h"
#include "web/views.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// Answers the customer list, the edit form, its save, and payments and corrections on the account.
// List and form read through c.reader(), while a save works on c.db under c.dbMutex, in one
// transaction, and writes just the fields that differ. Payments and corrections share
// PostAccountPosting, which hands the change to the running shop server and does not write through
// c.db. ShowEdit renders the edit form for fresh and refused requests alike; a successful post
// redirects to the edit page, where a query parameter picks the notice.
const std::set<std::string> kCards = {"card1", "card2"};

// The account is the server's: sales, refunds and payments move it, never a form.
std::set<std::string> NotEditedFields() {
  std::set<std::string> out;
  for (const auto& f : CustomerFields())
    if (!f.editable) out.insert(f.name);
  return out;
}
// Filled during static initialisation, so CustomerFields() must work before main starts.
const std::set<std::string> kNotEdited = NotEditedFields();

// Card numbers are stored sealed; pages, forms and the log only ever see their masked form.
CustomerRow Masked(CustomerRow row, const PinVault& vault) {
  MaskCardNumbers(row, vault);
  return row;
}

// Relies on the number being the first of CustomerColumns(). parse returns a complaint, empty when
// the text is fine; text it refuses becomes 0, which the callers that change data turn away.
std::int64_t ParseNumber(const std::string& text) {
  CustomerRow probe;
  return CustomerColumns()[0].parse(text, probe).empty() ? probe.number : 0;
}

// Takes the view by value, since it adds the history and the rights to its own copy. It takes no
// lock: a caller that passes c.db must hold c.dbMutex.
void ShowEdit(Connection& db, httplib::Response& res, const Session& s, CustomerEditView v,
              const std::string& error, const std::string& notice, int status) {
  Frame f = FrameFor(s, v.isNew ? "New customer" : "Customer " + std::to_string(v.shown.number),
                     "/customers");
  f.error = error;
  f.notice = notice;
  if (!v.isNew) {
    // A failed history read does not fail the page; the history is left empty.
    auto h = RecentAccountHistory(db, v.shown.number, 50);
    if (h.ok()) v.history = *h;
  }
  // These tell the page what to offer. The routes at the end ask for the same rights again, so a
  // post made without the form is held to them too.
  v.mayEdit = RoleHas(s.role, Right::kManage);
  v.mayTakePayments = RoleHas(s.role, Right::kTakePayments);
  v.mayCorrect = RoleHas(s.role, Right::kManage);
  SendPage(res, Page(f, RenderCustomerEdit(v, s.csrf)), status);
}

}  // namespace

namespace {

// GET /customers
void GetCustomers(WebContext& c, const httplib::Request& req, httplib::Response& res,
                  const Session& s) {
  CustomerListView v;
  v.mayManage = RoleHas(s.role, Right::kManage);
  v.query = Param(req, "q");
  Frame f = FrameFor(s, "Customers", "/customers");
  auto db = c.reader();
  // A query that reads as a number puts that customer first; the search by name then fills the
  // rest of the 50.
  if (const std::int64_t n = ParseNumber(v.query); n > 0) {
    auto row = CustomerByNumber(*db, n);
    if (row.ok() && *row) v.customers.push_back(Masked(**row, c.vault));
  }
  std::int64_t after = 0;
  while (v.customers.size() < 50) {
    auto row = CustomerByName(*db, v.query, after);
    if (!row.ok()) {
      f.error = row.status().message();
      break;
    }
    if (!*row) break;
    // The last number found is handed to the next search, which goes on from there. Without this
    // step the loop would ask the same question each time.
    after = (*row)->number;
    v.customers.push_back(Masked(**row, c.vault));
  }
  SendPage(res, Page(f, RenderCustomerList(v)));
}

// GET /customers/edit
void GetCustomersEdit(WebContext& c, const httplib::Request& req, httplib::Response& res,
                      const Session& s) {
  CustomerEditView v;
  auto db = c.reader();
  if (Param(req, "number").empty()) {
    v.isNew = true;
    // A proposal: with 812 as the highest number the form opens with 813, and with 1 if the lookup
    // fails. Two people may be offered the same number; the save refuses the second with 409.
    auto high = HighestCustomerNumber(*db);
    v.shown.number = high.ok() ? *high + 1 : 1;
    return ShowEdit(*db, res, s, v, "", "", 200);
  }
  auto row = CustomerByNumber(*db, ParseNumber(Param(req, "number")));
  if (!row.ok() || !*row) {
    Frame f = FrameFor(s, "Customer", "/customers");
    f.error = "There is no such customer.";
    return SendPage(res, Page(f, ""), 404);
  }
  // opened holds the values the form started from and shown those in its fields. They are the same
  // on a fresh page, and the save uses the difference to tell what the user changed.
  v.shown = v.opened = Masked(**row, c.vault);
  std::string notice;
  // The redirects after a save or a posting set these parameters. The balance in the text is the
  // one just read, not one carried in the address.
  if (!Param(req, "saved").empty())
    notice = "Saved. The tills see it at their next customer lookup.";
  if (Param(req, "posted") == "payment")
    notice = "The payment is stored; the balance is now " + Money(v.shown.balance) + ".";
  if (Param(req, "posted") == "correction")
    notice = "The correction is stored; the balance is now " + Money(v.shown.balance) + ".";
  ShowEdit(*db, res, s, v, "", notice, 200);
}

// POST /customers/save
void PostCustomersSave(WebContext& c, const httplib::Request& req, httplib::Response& res,
                       const Session& s) {
  // Held until the response is built, because the refusals below read the history through c.db as
  // well.
  std::lock_guard lock(c.dbMutex);
  CustomerEditView v;
  v.isNew = Param(req, "new") == "1";
  const std::int64_t number = ParseNumber(Param(req, "number"));
  v.shown.number = number;
  if (number <= 0)
    return ShowEdit(c.db, res, s, v, "The number must be 1 to 10^17; nothing was saved.", "", 422);
  // Read under the write lock the save takes: a sale on account committed meanwhile stays.
  Transaction txn(c.db.db());
  if (Status st = txn.begin(); !st.ok()) return ShowEdit(c.db, res, s, v, st.message(), "", 500);
  auto stored = CustomerByNumber(c.db, number);
  if (!stored.ok()) return ShowEdit(c.db, res, s, v, stored.status().message(), "", 500);
  // A new customer is stored with an upsert, so without this check an existing customer of that
  // number would be overwritten.
  if (v.isNew && *stored)
    return ShowEdit(c.db, res, s, v,
                    "Customer " + std::to_string(number) + " exists already; nothing was saved.",
                    "", 409);
  if (!v.isNew && !*stored)
    return ShowEdit(c.db, res, s, v, "This customer no longer exists.", "", 404);
  // The masked row is the base of the comparisons below; the sealed one in stored is needed again
  // when the cards are sealed.
  const CustomerRow storedMasked = v.isNew ? CustomerRow{} : Masked(**stored, c.vault);
  CustomerRow row = storedMasked;
  if (v.isNew) row.origination = "";
  // A card field left empty keeps the stored card; the remove boxes clear it.
  FormFields form = req.params;
  // An erased field counts as not sent, and an empty one as cleared. The remove box wins over a
  // typed number, and the erase must come before the emplace, which would not replace an existing
  // entry.
  for (const std::string& card : kCards) {
    if (Field(form, card).empty()) form.erase(card);
    if (Field(form, "remove_" + card) == "1") {
      form.erase(card);
      form.emplace(card, "");
    }
  }
  // Only the fields the owner changed are taken from the form (the account's figures never):
  // the others stay as stored.
  std::set<std::string> untouched =
      v.isNew ? kNotEdited
              : AllBut(CustomerColumns(), ChangedByForm(CustomerColumns(), form, kNotEdited));
  // The number is the key and was parsed above. If just the town was changed, untouched holds the
  // other columns, and ApplyForm writes the town alone into row.
  untouched.insert("number");
  v.problems = ApplyForm(CustomerColumns(), form, row, untouched);
  // A new customer's row started empty, and ApplyForm was told to leave the number out.
  row.number = number;
  if (v.problems.empty())
    if (std::string why = CheckCustomerRow(row); !why.empty())
      v.problems.push_back({"name", "must have at least two characters"});
  v.shown = row;
  // A refused page never echoes a new card number: it is typed again.
  v.shown.card1 = storedMasked.card1;
  v.shown.card2 = storedMasked.card2;
  v.opened = v.isNew ? row : storedMasked;
  if (!v.problems.empty()) {
    // The form as first sent goes back with the page, so the next save still compares with what
    // the user originally opened. A change made by someone else in the meantime is then still
    // noticed.
    v.keepOpened = true;
    v.openedForm = req.params;
    return ShowEdit(c.db, res, s, v, "Nothing was saved: correct the fields marked below.", "",
                    422);
  }
  if (!v.isNew) {
    // Uses req.params, not the edited copy in form, because it looks for what was stored after the
    // page was opened. Here keepOpened stays unset and opened is the current row, so saving again
    // is measured against the other person's values and may replace them.
    v.conflicts = ChangedSinceOpened(CustomerColumns(), req.params, storedMasked, untouched);
    if (!v.conflicts.empty())
      return ShowEdit(c.db, res, s, v,
                      "Someone else changed this customer after you opened it (a sale on "
                      "account changes the balance too); your changes were not saved. "
                      "Their values are listed below; your entries are still in the form — "
                      "save again to put yours over theirs.",
                      "", 409);
  }
  // A new card number is sealed here; the masked text of a kept card keeps it.
  SealCardNumbers(row, v.isNew ? nullptr : &**stored, c.vault);
  // Both sides are masked, so the log text made from the differences holds no card number in
  // clear. A card that was kept looks the same on both sides and is not listed.
  const auto diff = Differences(CustomerColumns(), storedMasked, Masked(row, c.vault));
  const std::string what = DescribeChange(
      (v.isNew ? "added customer " : "changed customer ") + std::to_string(number), diff);
  // An existing customer is updated in the differing columns alone, so the account's figures are
  // not written back from this request.
  std::set<std::string> written;
  for (const FieldChange& d : diff) written.insert(d.column);
  Status st = v.isNew ? UpsertCustomer(c.db, row) : UpdateCustomerFields(c.db, row, written);
  // The log entry belongs to the same transaction: if it cannot be written, the customer is not
  // committed either.
  if (st.ok()) st = c.logChange(s, what);
  if (st.ok()) st = txn.commit();
  if (!st.ok())
    return ShowEdit(c.db, res, s, v, "The shop database failed; nothing was saved: " + st.message(),
                    "", 500);
  // A redirect, so reloading the page repeats a read and not the save.
  Redirect(res, "/customers/edit?number=" + std::to_string(number) + "&saved=1");
}

// Now as the tills stamp a customer's last use and last payment: "hh:mmdd/mm/yyyy".
std::string LocalStamp() {
  // Local time, with no space between minutes and day: 14:05 on 3 February gives "14:0503/02/" and
  // the four-digit year. That is 15 characters, well within the buffer. localtime_r fills the
  // caller's tm, so concurrent requests do not share one.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%H:%M%d/%m/%Y", &tm);
  return buf;
}

// A payment or a correction, taken by the server's single writer as the tills' sales are:
// the balance, its history row, the change log and the journal in one transaction.
void PostAccountPosting(WebContext& c, const httplib::Request& req, httplib::Response& res,
                        const Session& s, bool correction) {
  const std::int64_t number = ParseNumber(Param(req, "number"));
  // Payment and correction have separate fields, so a refusal fills in and marks the form that was
  // sent and leaves the other empty.
  CustomerEditView typed;
  if (correction) {
    typed.fixAmount = Param(req, "amount");
    typed.fixReason = Param(req, "reason");
  } else {
    typed.payForm = Param(req, "form");
    typed.payAmount = Param(req, "amount");
    typed.payNote = Param(req, "note");
  }
  // The page again with what was typed and why nothing was changed.
  auto refuse = [&](const std::string& why, int status) {
    // Takes c.dbMutex itself, so refuse must not be called with that lock held; the function
    // around it holds none.
    std::lock_guard lock(c.dbMutex);
    auto row = number > 0 ? CustomerByNumber(c.db, number)
                          : Result<std::optional<CustomerRow>>(std::optional<CustomerRow>());
    if (!row.ok() || !*row) {
      Frame f = FrameFor(s, "Customer", "/customers");
      // A missing customer turns whatever was refused into a 404 with its own text, which is why
      // the call for a bad number can pass an empty reason.
      f.error = row.ok() ? "There is no such customer; nothing was changed." : why;
      return SendPage(res, Page(f, ""), row.ok() ? 404 : 500);
    }
    CustomerEditView v = typed;
    (correction ? v.fixError : v.payError) = why;
    v.shown = v.opened = Masked(**row, c.vault);
    ShowEdit(c.db, res, s, v, why, "", status);
  };
  if (number <= 0) return refuse("", 404);
  std::int64_t cents = 0;
  const std::string amount = correction ? typed.fixAmount : typed.payAmount;
  // ParseAmountCents returns the rest of a sentence that starts with "The amount", or an empty
  // string once cents is set.
  if (std::string why = ParseAmountCents(amount, correction, cents); !why.empty())
    return refuse("The amount " + why + "; nothing was changed.", 422);
  if (!c.options.shop)
    return refuse(
        "Payments on account are taken by the shop's running server (serve --web), and this "
        "back office runs without it; nothing was changed.",
        503);
  // Filled completely before the hand-over. A correction leaves form empty, since typed.payForm is
  // set for payments only; at is in UTC, while stamp is the local time the tills use.
  AccountPosting posting;
  posting.customer = number;
  posting.kind = correction ? kAccountCorrection : kAccountPayment;
  posting.form = typed.payForm;
  posting.cents = cents;
  posting.note = correction ? typed.fixReason : typed.payNote;
  posting.user = s.user;
  posting.at = NowUtc();
  posting.stamp = LocalStamp();
  // The function below gets its own copy of the posting and shares this string, so it refers to no
  // local variable of the request. The string brings the description back for the log line.
  auto stored = std::make_shared<std::string>();
  Status st = c.options.shop->officeChange(
      correction ? "balance correction" : "payment on account", s.user,
      [posting, stored](Connection& db) -> Result<std::string> {
        // The order matters: the description is made from the row that was stored, and an error
        // from either write is returned, so the change is reported as failed.
        auto row = PostAccountPayment(db, posting);
        if (!row.ok()) return row.status();
        std::string what = DescribeAccountPayment(*row);
        if (Status w = AppendWebChange(db, {posting.at, posting.user, what}); !w.ok()) return w;
        *stored = what;
        return what;
      });
  // A refusal by the account's rules is the user's to correct (422); other failures are the
  // server's (500).
  if (st.code() == Status::Code::kRefused)
    return refuse(st.message() + " Nothing was changed.", 422);
  if (!st.ok())
    return refuse("The shop database failed; nothing was changed: " + st.message(), 500);
  // Reached after success only, when the stored text has been set.
  c.log("web user \"" + s.user + "\" " + *stored);
  Redirect(res, "/customers/edit?number=" + std::to_string(number) +
                    (correction ? "&posted=correction#account" : "&posted=payment#account"));
}

// POST /customers/payment
void PostPayment(WebContext& c, const httplib::Request& req, httplib::Response& res,
                 const Session& s) {
  PostAccountPosting(c, req, res, s, false);
}

// POST /customers/correction
void PostCorrection(WebContext& c, const httplib::Request& req, httplib::Response& res,
                    const Session& s) {
  PostAccountPosting(c, req, res, s, true);
}

}  // namespace

// Built once, at the first call. The CSV and statement routes are appended here, so whoever
// registers this table gets them as well and must not add them a second time. Viewing needs a
// signed-in user, payments their own right, and saves and corrections the manage right.
const std::vector<Route>& CustomerRoutes() {
  static const std::vector<Route> routes = [] {
    std::vector<Route> r = {
        {Method::kGet, "/customers", &GetCustomers, Right::kSignedIn},
        {Method::kGet, "/customers/edit", &GetCustomersEdit, Right::kSignedIn},
        {Method::kPost, "/customers/save", &PostCustomersSave, Right::kManage},
        {Method::kPost, "/customers/payment", &PostPayment, Right::kTakePayments},
        {Method::kPost, "/customers/correction", &PostCorrection, Right::kManage},
    };
    for (const Route& csv : CustomerCsvRoutes()) r.push_back(csv);
    for (const Route& statement : StatementRoutes()) r.push_back(statement);
    return r;
  }();
  return routes;
}

}  // namespace orvo::web
