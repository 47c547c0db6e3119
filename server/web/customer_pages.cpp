// Customers: search, the edit form, the account's payments and corrections, the balance
// history, CSV export and import. Card numbers are never sent to the page.
#include <chrono>
#include <map>
#include <memory>
#include <set>

#include "csv/shop_csv.h"
#include "csv/spreadsheet_csv.h"
#include "service/shop_server.h"
#include "shop/account_payments.h"
#include "shop/card_numbers.h"
#include "shop/customer_fields.h"
#include "shop/customer_store.h"
#include "shop/web_user_store.h"
#include "web/customer_views.h"
#include "web/statement_pages.h"
#include "web/statement_report.h"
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

void ShowEdit(WebContext& c, httplib::Response& res, const Session& s, CustomerEditView v,
              const std::string& error, const std::string& notice, int status) {
  Frame f = FrameFor(s, v.isNew ? "New customer" : "Customer " + std::to_string(v.shown.number),
                     "/customers");
  f.error = error;
  f.notice = notice;
  if (!v.isNew) {
    auto h = RecentAccountHistory(c.db, v.shown.number, 50);
    if (h.ok()) v.history = *h;
  }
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
  std::lock_guard lock(c.dbMutex);
  if (const std::int64_t n = ParseNumber(v.query); n > 0) {
    auto row = CustomerByNumber(c.db, n);
    if (row.ok() && *row) v.customers.push_back(Masked(**row, c.vault));
  }
  std::int64_t after = 0;
  while (v.customers.size() < 50) {
    auto row = CustomerByName(c.db, v.query, after);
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
  std::lock_guard lock(c.dbMutex);
  if (Param(req, "number").empty()) {
    v.isNew = true;
    auto high = HighestCustomerNumber(c.db);
    v.shown.number = high.ok() ? *high + 1 : 1;
    return ShowEdit(c, res, s, v, "", "", 200);
  }
  auto row = CustomerByNumber(c.db, ParseNumber(Param(req, "number")));
  if (!row.ok() || !*row) {
    Frame f = FrameFor(s, "Customer", "/customers");
    f.error = "There is no such customer.";
    return SendPage(res, Page(f, ""), 404);
  }
  v.shown = v.opened = Masked(**row, c.vault);
  std::string notice;
  if (!Param(req, "saved").empty())
    notice = "Saved. The tills see it at their next customer lookup.";
  if (Param(req, "posted") == "payment")
    notice = "The payment is stored; the balance is now " + Money(v.shown.balance) + ".";
  if (Param(req, "posted") == "correction")
    notice = "The correction is stored; the balance is now " + Money(v.shown.balance) + ".";
  ShowEdit(c, res, s, v, "", notice, 200);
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
    return ShowEdit(c, res, s, v, "The number must be 1 to 10^17; nothing was saved.", "", 422);
  // Read under the write lock the save takes: a sale on account committed meanwhile stays.
  Transaction txn(c.db.db());
  if (Status st = txn.begin(); !st.ok()) return ShowEdit(c, res, s, v, st.message(), "", 500);
  auto stored = CustomerByNumber(c.db, number);
  if (!stored.ok()) return ShowEdit(c, res, s, v, stored.status().message(), "", 500);
  if (v.isNew && *stored)
    return ShowEdit(c, res, s, v,
                    "Customer " + std::to_string(number) + " exists already; nothing was saved.",
                    "", 409);
  if (!v.isNew && !*stored)
    return ShowEdit(c, res, s, v, "This customer no longer exists.", "", 404);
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
    return ShowEdit(c, res, s, v, "Nothing was saved: correct the fields marked below.", "", 422);
  }
  if (!v.isNew) {
    v.conflicts = ChangedSinceOpened(CustomerColumns(), req.params, storedMasked, untouched);
    if (!v.conflicts.empty())
      return ShowEdit(c, res, s, v,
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
    return ShowEdit(c, res, s, v, "The shop database failed; nothing was saved: " + st.message(),
                    "", 500);
  Redirect(res, "/customers/edit?number=" + std::to_string(number) + "&saved=1");
}

}  // namespace

namespace {

// A payment or a correction, taken by the server's single writer as the tills' sales are:
// the balance, its history row, the change log and the journal in one transaction.
void PostAccountPosting(WebContext& c, const httplib::Request& req, httplib::Response& res,
                        const Session& s, bool correction) {
  const std::int64_t number = ParseNumber(Param(req, "number"));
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
    std::lock_guard lock(c.dbMutex);
    auto row = number > 0 ? CustomerByNumber(c.db, number)
                          : Result<std::optional<CustomerRow>>(std::optional<CustomerRow>());
    if (!row.ok() || !*row) {
      Frame f = FrameFor(s, "Customer", "/customers");
      f.error = row.ok() ? "There is no such customer; nothing was changed." : why;
      return SendPage(res, Page(f, ""), row.ok() ? 404 : 500);
    }
    CustomerEditView v = typed;
    v.shown = v.opened = Masked(**row, c.vault);
    ShowEdit(c, res, s, v, why, "", status);
  };
  if (number <= 0) return refuse("", 404);
  std::int64_t cents = 0;
  const std::string amount = correction ? typed.fixAmount : typed.payAmount;
  if (std::string why = ParseAmountCents(amount, correction, cents); !why.empty())
    return refuse("The amount " + why + "; nothing was changed.", 422);
  if (!c.options.shop)
    return refuse(
        "Payments on account are taken by the shop's running server (serve --web), and this "
        "back office runs without it; nothing was changed.",
        503);
  AccountPosting posting;
  posting.customer = number;
  posting.kind = correction ? kAccountCorrection : kAccountPayment;
  posting.form = typed.payForm;
  posting.cents = cents;
  posting.note = correction ? typed.fixReason : typed.payNote;
  posting.user = s.user;
  posting.at = NowUtc();
  auto stored = std::make_shared<std::string>();
  Status st = c.options.shop->officeChange(
      correction ? "balance correction" : "payment on account", s.user,
      [posting, stored](Connection& db) -> Result<std::string> {
        auto row = PostAccountPayment(db, posting);
        if (!row.ok()) return row.status();
        std::string what = DescribeAccountPayment(*row);
        if (Status w = AppendWebChange(db, {posting.at, posting.user, what}); !w.ok()) return w;
        *stored = what;
        return what;
      });
  if (st.code() == Status::Code::kRefused)
    return refuse(st.message() + " Nothing was changed.", 422);
  if (!st.ok())
    return refuse("The shop database failed; nothing was changed: " + st.message(), 500);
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

// GET /customers/export.csv
void GetCustomersExportCsv(WebContext& c, const httplib::Request&, httplib::Response& res,
                           const Session& s) {
  std::lock_guard lock(c.dbMutex);
  auto rows = AllCustomers(c.db);
  Result<std::string> csv = rows.status();
  if (rows.ok()) {
    for (CustomerRow& row : *rows) MaskCardNumbers(row, c.vault);  // never a card in clear
    // Meant for a spreadsheet: no cell of it runs as a formula there.
    csv = CsvForSpreadsheets(CustomersToCsv(*rows));
  }
  if (!csv.ok()) {
    Frame f = FrameFor(s, "Customers", "/customers");
    f.error = "The export failed: " + csv.status().message();
    return SendPage(res, Page(f, ""), 500);
  }
  res.set_header("Content-Disposition", "attachment; filename=\"customers.csv\"");
  res.set_header("Cache-Control", "no-store");
  res.set_content(*csv, "text/csv; charset=utf-8");
}

// Uploaded files between their preview and their import: kept for their user a while.
class Uploads {
 public:
  std::string keep(const std::string& database, const std::string& user, std::string text) {
    std::lock_guard lock(mu_);
    drop();
    while (kept_.size() >= 16) kept_.erase(kept_.begin());  // the oldest key first
    const std::string key = RandomToken().substr(0, 24);
    kept_[key] = {database, user, std::move(text), Clock::now()};
    return key;
  }
  std::optional<std::string> take(const std::string& key, const std::string& database,
                                  const std::string& user) {
    std::lock_guard lock(mu_);
    drop();
    auto it = kept_.find(key);
    if (it == kept_.end() || it->second.database != database || it->second.user != user)
      return std::nullopt;
    std::string text = std::move(it->second.text);
    kept_.erase(it);
    return text;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Kept {
    std::string database, user, text;
    Clock::time_point at;
  };
  void drop() {
    for (auto it = kept_.begin(); it != kept_.end();)
      it = Clock::now() - it->second.at > std::chrono::minutes(30) ? kept_.erase(it) : ++it;
  }
  std::mutex mu_;
  std::map<std::string, Kept> kept_;
};
Uploads& KeptUploads() {
  static Uploads uploads;
  return uploads;
}

// A file's customers as the import stores them: a known customer keeps its account's figures
// (the server's), and its stored cards where the file holds their masked form.
struct ImportRow {
  CustomerRow row;
  std::optional<CustomerRow> stored;  // masked
  bool changed = true;
};
Result<std::vector<ImportRow>> ReadImport(WebContext& c, const std::string& text) {
  auto rows = ParseCustomersCsv(text);
  if (!rows.ok()) return rows.status();
  std::vector<ImportRow> out;
  out.reserve(rows->size());
  for (const CustomerRow& given : *rows) {
    ImportRow r{given, std::nullopt, true};
    auto stored = CustomerByNumber(c.db, given.number);
    if (!stored.ok()) return stored.status();
    if (*stored) {
      r.stored = Masked(**stored, c.vault);
      for (const auto& col : CustomerColumns())
        if (kNotEdited.count(col.name)) (void)col.parse(col.format(*r.stored), r.row);
      r.changed = !Differences(CustomerColumns(), *r.stored, r.row).empty();
    }
    out.push_back(std::move(r));
  }
  return out;
}

// GET /customers/import
void GetCustomersImport(WebContext&, const httplib::Request&, httplib::Response& res,
                        const Session& s) {
  SendPage(res,
           Page(FrameFor(s, "Import customers", "/customers"), RenderCustomerImportForm(s.csrf)));
}

// POST /customers/import: the preview; nothing is stored yet.
void PostCustomersImport(WebContext& c, const httplib::Request& req, httplib::Response& res,
                         const Session& s) {
  Frame f = FrameFor(s, "Import customers", "/customers");
  if (!req.has_file("file") || req.get_file_value("file").content.empty()) {
    f.error = "Choose a CSV file to import; nothing was imported.";
    return SendPage(res, Page(f, RenderCustomerImportForm(s.csrf)), 422);
  }
  const std::string text = req.get_file_value("file").content;
  CustomerImportPreview p;
  {
    std::lock_guard lock(c.dbMutex);
    auto rows = ReadImport(c, text);
    if (!rows.ok()) {
      f.error = rows.status().message() + " Nothing was imported.";
      return SendPage(res, Page(f, RenderCustomerImportForm(s.csrf)), 422);
    }
    for (const ImportRow& r : *rows) {
      const char* what = !r.stored ? "new" : r.changed ? "replaced" : "unchanged";
      (!r.stored ? p.added : r.changed ? p.replaced : p.unchanged) += 1;
      if (p.rows.size() < 50) p.rows.push_back({r.row.number, r.row.name, r.row.town, what});
    }
  }
  p.upload = KeptUploads().keep(c.options.database, s.user, text);
  f.title = "Import customers: preview";
  SendPage(res, Page(f, RenderCustomerImportPreview(p, s.csrf)));
}

// POST /customers/import/apply: the previewed file, all or nothing, as one logged change.
void PostCustomersImportApply(WebContext& c, const httplib::Request& req, httplib::Response& res,
                              const Session& s) {
  Frame f = FrameFor(s, "Import customers", "/customers");
  auto text = KeptUploads().take(Param(req, "upload"), c.options.database, s.user);
  if (!text) {
    f.error =
        "That preview is no longer kept (or was imported already); choose the file again. "
        "Nothing was imported.";
    return SendPage(res, Page(f, RenderCustomerImportForm(s.csrf)), 409);
  }
  std::lock_guard lock(c.dbMutex);
  auto fail = [&](const std::string& why, int status) {
    f.error = why + " Nothing was imported.";
    SendPage(res, Page(f, RenderCustomerImportForm(s.csrf)), status);
  };
  // Read under the write lock the import takes: a sale on account meanwhile keeps its balance.
  Transaction txn(c.db.db());
  if (Status st = txn.begin(); !st.ok())
    return fail("The shop database failed: " + st.message(), 500);
  auto rows = ReadImport(c, *text);
  if (!rows.ok())
    return fail(rows.status().message(),
                rows.status().code() == Status::Code::kInvalid ? 422 : 500);
  std::set<std::string> edited;
  for (const auto& field : CustomerFields())
    if (field.editable) edited.insert(field.name);
  std::size_t added = 0, replaced = 0;
  for (ImportRow& r : *rows) {
    if (!r.changed) continue;
    auto raw = CustomerByNumber(c.db, r.row.number);
    if (!raw.ok()) return fail("The shop database failed: " + raw.status().message(), 500);
    SealCardNumbers(r.row, *raw ? &**raw : nullptr, c.vault);
    // A known customer gets the file's fields only: its account stays as the server keeps it.
    Status st = *raw ? UpdateCustomerFields(c.db, r.row, edited) : UpsertCustomer(c.db, r.row);
    if (!st.ok())
      return fail("Customer " + std::to_string(r.row.number) + " cannot be stored: " + st.message(),
                  500);
    (*raw ? replaced : added) += 1;
  }
  const std::string what = "imported customers from a CSV file: " + std::to_string(added) +
                           " added, " + std::to_string(replaced) + " replaced, " +
                           std::to_string(rows->size() - added - replaced) + " unchanged";
  Status st = c.logChange(s, what);
  if (st.ok()) st = txn.commit();
  if (!st.ok()) return fail("The shop database failed: " + st.message(), 500);
  f.title = "Import customers";
  f.notice = std::to_string(added) + " customer(s) added, " + std::to_string(replaced) +
             " replaced, " + std::to_string(rows->size() - added - replaced) + " unchanged.";
  SendPage(res, Page(f, "<p><a href=\"/customers\">Back to the customers</a></p>"));
}

}  // namespace

const std::vector<Route>& CustomerRoutes() {
  static const std::vector<Route> routes = [] {
    std::vector<Route> r = {
        {Method::kGet, "/customers", &GetCustomers, Right::kSignedIn},
        {Method::kGet, "/customers/edit", &GetCustomersEdit, Right::kSignedIn},
        {Method::kPost, "/customers/save", &PostCustomersSave, Right::kManage},
        {Method::kPost, "/customers/payment", &PostPayment, Right::kTakePayments},
        {Method::kPost, "/customers/correction", &PostCorrection, Right::kManage},
        {Method::kGet, "/customers/export.csv", &GetCustomersExportCsv, Right::kManage},
        {Method::kGet, "/customers/import", &GetCustomersImport, Right::kManage},
        {Method::kPost, "/customers/import", &PostCustomersImport, Right::kManage},
        {Method::kPost, "/customers/import/apply", &PostCustomersImportApply, Right::kManage},
    };
    for (const Route& statement : StatementRoutes()) r.push_back(statement);
    return r;
  }();
  return routes;
}

}  // namespace orvo::web
