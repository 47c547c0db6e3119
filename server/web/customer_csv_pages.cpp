// Customers as CSV from the Customers page: the export, and the import after a preview.
#include "web/customer_csv_pages.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>

#include "csv/shop_csv.h"
#include "csv/spreadsheet_csv.h"
#include "shop/card_numbers.h"
#include "shop/customer_fields.h"
#include "shop/customer_store.h"
#include "web/customer_views.h"
#include "web/views.h"

namespace orvo::web {
namespace {

// Exports the customers as CSV and imports such a file in two requests. The preview parses the
// upload, compares it with the stored customers and parks the raw text in a process-wide store
// under a random key. The apply step takes that text out once, parses and compares it afresh
// inside a transaction, and writes the new and changed customers with one log entry. Both steps
// judge rows through ReadImport, which uses the shared connection and so needs c.dbMutex held by
// its caller.
CustomerRow Masked(CustomerRow row, const PinVault& vault) {
  MaskCardNumbers(row, vault);
  return row;
}

// GET /customers/export.csv
void GetCustomersExportCsv(WebContext& c, const httplib::Request&, httplib::Response& res,
                           const Session& s) {
  std::lock_guard lock(c.dbMutex);
  auto rows = AllCustomers(c.db);
  // Starts as the read's status, so a failed read ends on the same error page as a failed
  // conversion.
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
    // Expired previews go first, so they do not push out ones still in use.
    drop();
    // Bounded memory: the oldest previews go first.
    auto total = [this] {
      // Takes no lock of its own: keep already holds mu_.
      std::size_t bytes = 0;
      for (const auto& [key, kept] : kept_) bytes += kept.text.size();
      return bytes;
    };
    // Leaves room for the new text: at most seven others, and at most 128 MiB together with it.
    // With 60 and 50 MiB kept, a new 40 MiB makes 150, so the older goes. A text above the limit
    // by itself empties the store and is then kept alone, because the loop stops at empty.
    while (!kept_.empty() && (kept_.size() >= 8 || total() + text.size() > (128u << 20))) {
      auto oldest = kept_.begin();
      for (auto it = kept_.begin(); it != kept_.end(); ++it)
        if (it->second.at < oldest->second.at) oldest = it;
      kept_.erase(oldest);
    }
    const std::string key = RandomToken().substr(0, 24);
    kept_[key] = {database, user, std::move(text), Clock::now()};
    return key;
  }
  // Hands the text over once: a second submit of the same preview finds nothing. A key of another
  // user or database gets the same empty answer, and the entry stays for its owner.
  std::optional<std::string> take(const std::string& key, const std::string& database,
                                  const std::string& user) {
    std::lock_guard lock(mu_);
    drop();
    auto it = kept_.find(key);
    if (it == kept_.end() || it->second.database != database || it->second.user != user)
      return std::nullopt;
    // Moved out before the erase, which destroys the entry.
    std::string text = std::move(it->second.text);
    kept_.erase(it);
    return text;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Kept {
    std::string database, user, text;
    // A steady clock, so setting the system time neither expires a preview nor prolongs it.
    Clock::time_point at;
  };
  // The caller must hold mu_. It runs when a preview is kept or taken, not on a timer, so an
  // expired text stays in memory until the next such call.
  void drop() {
    for (auto it = kept_.begin(); it != kept_.end();)
      it = Clock::now() - it->second.at > std::chrono::minutes(30) ? kept_.erase(it) : ++it;
  }
  std::mutex mu_;
  std::map<std::string, Kept> kept_;
};
// One store for the whole process, since the preview and its import arrive as separate requests,
// possibly on different threads.
Uploads& KeptUploads() {
  static Uploads uploads;
  return uploads;
}

// A file's customers as the import stores them: a known customer keeps its account's figures
// (the server's), and its stored cards where the file holds their masked form.
struct ImportRow {
  CustomerRow row;
  // Empty when the number is not stored yet; such a row keeps changed at true and counts as new.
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
      // Columns that may not be edited are copied from the stored row over the file's values, by
      // formatting and parsing back. An old account figure in the file therefore neither
      // overwrites the server's nor counts as a difference.
      for (const auto& col : CustomerColumns())
        if (col.field && !col.field->editable) (void)col.parse(col.format(*r.stored), r.row);
      // Compared with the masked row, so a card left in its masked form, as the export writes it,
      // is no change.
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
  // An empty file is treated like a missing one.
  if (!req.has_file("file") || req.get_file_value("file").content.empty()) {
    f.error = "Choose a CSV file to import; nothing was imported.";
    return SendPage(res, Page(f, RenderCustomerImportForm(s.csrf)), 422);
  }
  const std::string text = req.get_file_value("file").content;
  CustomerImportPreview p;
  {
    // Held for this block alone: keeping the text and sending the page need no database.
    std::lock_guard lock(c.dbMutex);
    auto rows = ReadImport(c, text);
    if (!rows.ok()) {
      f.error = rows.status().message() + " Nothing was imported.";
      return SendPage(res, Page(f, RenderCustomerImportForm(s.csrf)), 422);
    }
    for (const ImportRow& r : *rows) {
      const char* what = !r.stored ? "new" : r.changed ? "replaced" : "unchanged";
      (!r.stored ? p.added : r.changed ? p.replaced : p.unchanged) += 1;
      // The list stops at 50 rows while the counts go on: a file of 1200 customers shows 50 and
      // counts 1200.
      if (p.rows.size() < 50) p.rows.push_back({r.row.number, r.row.name, r.row.town, what});
    }
  }
  // The text is kept, not the compared rows, because the stored customers may change before the
  // import is confirmed.
  p.upload = KeptUploads().keep(c.options.database, s.user, text);
  f.title = "Import customers: preview";
  SendPage(res, Page(f, RenderCustomerImportPreview(p, s.csrf)));
}

// POST /customers/import/apply: the previewed file, all or nothing, as one logged change.
void PostCustomersImportApply(WebContext& c, const httplib::Request& req, httplib::Response& res,
                              const Session& s) {
  Frame f = FrameFor(s, "Import customers", "/customers");
  // The text leaves the store before anything is tried, so after a failure further down the file
  // must be chosen again.
  auto text = KeptUploads().take(Param(req, "upload"), c.options.database, s.user);
  if (!text) {
    f.error =
        "That preview is no longer kept (or was imported already); choose the file again. "
        "Nothing was imported.";
    return SendPage(res, Page(f, RenderCustomerImportForm(s.csrf)), 409);
  }
  // Declared before the transaction, so on each return the transaction is destroyed first, while
  // the lock is still held.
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
  // An invalid file is the user's to correct (422); another failure is the server's (500).
  if (!rows.ok())
    return fail(rows.status().message(),
                rows.status().code() == Status::Code::kInvalid ? 422 : 500);
  std::set<std::string> edited;
  for (const auto& field : CustomerFields())
    if (field.editable) edited.insert(field.name);
  std::size_t added = 0, replaced = 0;
  for (ImportRow& r : *rows) {
    if (!r.changed) continue;
    // Read again because r.stored is masked: sealing needs the card as it is stored to keep it
    // where the file has the masked form.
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
  // Logged before the commit, so the customers and their log entry are stored together or not at
  // all. Of 10 rows with 2 added and 3 replaced, it reports 5 unchanged.
  Status st = c.logChange(s, what);
  if (st.ok()) st = txn.commit();
  if (!st.ok()) return fail("The shop database failed: " + st.message(), 500);
  f.title = "Import customers";
  f.notice = std::to_string(added) + " customer(s) added, " + std::to_string(replaced) +
             " replaced, " + std::to_string(rows->size() - added - replaced) + " unchanged.";
  SendPage(res, Page(f, "<p><a href=\"/customers\">Back to the customers</a></p>"));
}

}  // namespace

// The preview and apply paths are separate POST routes, and all four routes ask for the manage
// right.
const std::vector<Route>& CustomerCsvRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/customers/export.csv", &GetCustomersExportCsv, Right::kManage},
      {Method::kGet, "/customers/import", &GetCustomersImport, Right::kManage},
      {Method::kPost, "/customers/import", &PostCustomersImport, Right::kManage},
      {Method::kPost, "/customers/import/apply", &PostCustomersImportApply, Right::kManage},
  };
  return routes;
}

}  // namespace orvo::web
