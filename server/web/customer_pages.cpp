// Customers: search, the edit form, balance history. Card numbers are never sent to the page.
#include <set>

#include "csv/shop_csv.h"
#include "shop/card_numbers.h"
#include "shop/customer_fields.h"
#include "shop/customer_store.h"
#include "shop/transaction_store.h"
#include "web/views.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

const std::set<std::string> kCards = {"card1", "card2"};

// The account is the server's: sales, refunds and payments move it, never a form.
std::set<std::string> NotEditedFields() {
  std::set<std::string> out;
  for (const auto& f : CustomerFields())
    if (!f.editable) out.insert(f.name);
  return out;
}
const std::set<std::string> kNotEdited = NotEditedFields();

// Card numbers are stored sealed; pages, forms and the log only ever see their masked form.
CustomerRow Masked(CustomerRow row, const PinVault& vault) {
  MaskCardNumbers(row, vault);
  return row;
}

std::int64_t ParseNumber(const std::string& text) {
  CustomerRow probe;
  return CustomerColumns()[0].parse(text, probe).empty() ? probe.number : 0;
}

void ShowEdit(Connection& db, httplib::Response& res, const Session& s, CustomerEditView v,
              const std::string& error, const std::string& notice, int status) {
  Frame f = FrameFor(s, v.isNew ? "New customer" : "Customer " + std::to_string(v.shown.number),
                     "/customers");
  f.error = error;
  f.notice = notice;
  if (!v.isNew) {
    auto h = CustomerTransactions(db, v.shown.number, 50);
    if (h.ok()) v.history = *h;
  }
  SendPage(res, Page(f, RenderCustomerEdit(v, s.csrf)), status);
}

}  // namespace

namespace {

// GET /customers
void GetCustomers(WebContext& c, const httplib::Request& req, httplib::Response& res,
                  const Session& s) {
  CustomerListView v;
  v.query = Param(req, "q");
  Frame f = FrameFor(s, "Customers", "/customers");
  auto db = c.reader();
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
  v.shown = v.opened = Masked(**row, c.vault);
  ShowEdit(
      *db, res, s, v, "",
      Param(req, "saved").empty() ? "" : "Saved. The tills see it at their next customer lookup.",
      200);
}

// POST /customers/save
void PostCustomersSave(WebContext& c, const httplib::Request& req, httplib::Response& res,
                       const Session& s) {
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
  if (v.isNew && *stored)
    return ShowEdit(c.db, res, s, v,
                    "Customer " + std::to_string(number) + " exists already; nothing was saved.",
                    "", 409);
  if (!v.isNew && !*stored)
    return ShowEdit(c.db, res, s, v, "This customer no longer exists.", "", 404);
  const CustomerRow storedMasked = v.isNew ? CustomerRow{} : Masked(**stored, c.vault);
  CustomerRow row = storedMasked;
  if (v.isNew) row.origination = "";
  // A card field left empty keeps the stored card; the remove boxes clear it.
  FormFields form = req.params;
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
  untouched.insert("number");
  v.problems = ApplyForm(CustomerColumns(), form, row, untouched);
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
    v.keepOpened = true;
    v.openedForm = req.params;
    return ShowEdit(c.db, res, s, v, "Nothing was saved: correct the fields marked below.", "",
                    422);
  }
  if (!v.isNew) {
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
  const auto diff = Differences(CustomerColumns(), storedMasked, Masked(row, c.vault));
  const std::string what = DescribeChange(
      (v.isNew ? "added customer " : "changed customer ") + std::to_string(number), diff);
  std::set<std::string> written;
  for (const FieldChange& d : diff) written.insert(d.column);
  Status st = v.isNew ? UpsertCustomer(c.db, row) : UpdateCustomerFields(c.db, row, written);
  if (st.ok()) st = c.logChange(s, what);
  if (st.ok()) st = txn.commit();
  if (!st.ok())
    return ShowEdit(c.db, res, s, v, "The shop database failed; nothing was saved: " + st.message(),
                    "", 500);
  Redirect(res, "/customers/edit?number=" + std::to_string(number) + "&saved=1");
}

}  // namespace

const std::vector<Route>& CustomerRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/customers", &GetCustomers, Right::kSignedIn},
      {Method::kGet, "/customers/edit", &GetCustomersEdit, Right::kSignedIn},
      {Method::kPost, "/customers/save", &PostCustomersSave, Right::kManage},
  };
  return routes;
}

}  // namespace orvo::web
