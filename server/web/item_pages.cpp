// Items: search, the edit form of every CSV column, stock adjustments, CSV import and export.
#include <set>

#include "csv/shop_csv.h"
#include "csv/spreadsheet_csv.h"
#include "shop/item_fields.h"
#include "shop/item_search.h"
#include "shop/item_store.h"
#include "shop/settings_store.h"
#include "shop/stock_adjustments.h"
#include "web/views.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// The fields a form never changes (stock moves only through adjustments with a reason, as
// sales move it too).
std::set<std::string> NotEditedFields() {
  // Collects the names of the fields not marked editable, so a field newly marked so drops out of
  // the form's reach with no change here.
  std::set<std::string> out;
  for (const auto& f : ItemFields())
    if (!f.editable) out.insert(f.name);
  return out;
}
// Saving uses this set three times: as the fields a new item does not take from the form, as those
// left out when looking for the owner's changes, and as those left out of the differences to be
// logged and written.
const std::set<std::string> kNotEdited = NotEditedFields();

// Every answer that shows the edit form goes through here. The right to change is worked out from
// the session on a copy of the view, so the handlers need not set it, and a value they did set
// would be replaced.
void ShowEdit(httplib::Response& res, const Session& s, const ItemEditView& view,
              int status = 200) {
  Frame f =
      FrameFor(s, view.isNew ? "New item" : "Item " + std::to_string(view.shown.number), "/items");
  f.notice = view.notice;
  f.error = view.error;
  ItemEditView shown = view;
  shown.mayChange = RoleHas(s.role, Right::kManage);
  SendPage(res, Page(f, RenderItemEdit(shown, s.csrf)), status);
}

}  // namespace

namespace {

// A whole number of the page's parameter within [lo, hi], else `fallback`.
std::int64_t WholeParam(const std::string& text, std::int64_t lo, std::int64_t hi,
                        std::int64_t fallback) {
  // Twelve digits at most, so std::stoll cannot overflow. Signs are refused along with other text.
  // For the category, "17" gives 17, while "18" and "-1" fall outside and give the fallback.
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    return fallback;
  const std::int64_t n = std::stoll(text);
  return n < lo || n > hi ? fallback : n;
}

// GET /items?q=&category=&sort=&dir=&page=
void GetItems(WebContext& c, const httplib::Request& req, httplib::Response& res,
              const Session& s) {
  ItemListView view;
  view.query = Param(req, "q");
  view.category = static_cast<int>(WholeParam(Param(req, "category"), 0, 17, -1));
  view.sort = Param(req, "sort");
  ItemQuery q;
  // A sort the page does not know leaves the query's default order, and the view is set to
  // "number" so that the list names the order really used.
  if (view.sort == "description")
    q.order = ItemOrder::kDescription;
  else if (view.sort == "price")
    q.order = ItemOrder::kPrice;
  else if (view.sort == "stock")
    q.order = ItemOrder::kStock;
  else
    view.sort = "number";
  view.descending = q.descending = Param(req, "dir") == "desc";
  view.page = WholeParam(Param(req, "page"), 1, 100'000'000, 1);
  q.text = view.query;
  q.category = view.category;
  q.limit = static_cast<int>(view.pageSize);
  // Pages count from 1 and offsets from 0: page 3 of a list with 50 to a page would start at
  // offset 100. The limit on the page number above keeps this product small.
  q.offset = (view.page - 1) * view.pageSize;
  std::string error;
  {
    // The reader is held only for this block and is given back before the page is built.
    auto db = c.reader();
    auto found = SearchItems(*db, q);
    if (found.ok()) {
      view.total = found->total;
      view.items = std::move(found->items);
    } else {
      error = "The search failed: " + found.status().message();
    }
    // The category codes only label the list. If the settings cannot be read they stay as they
    // were, and the items are shown all the same.
    if (auto settings = AllSettings(*db); settings.ok())
      for (int i = 0; i < 18; ++i)
        if (auto it = settings->find("category_code" + std::to_string(i)); it != settings->end())
          view.categoryCodes[i] = it->second;
  }
  Frame f = FrameFor(s, "Items", "/items");
  f.error = error;
  // PostItemsDelete sends the browser here with the number of the item it deleted; without a valid
  // number there is no notice.
  if (const std::int64_t gone = WholeParam(Param(req, "deleted"), 1, INT64_MAX / 2, 0); gone > 0)
    f.notice = "Item " + std::to_string(gone) + " was deleted.";
  view.mayChange = RoleHas(s.role, Right::kManage);
  SendPage(res, Page(f, RenderItemList(view, s.csrf)));
}

// GET /items/edit
void GetItemsEdit(WebContext& c, const httplib::Request& req, httplib::Response& res,
                  const Session& s) {
  ItemEditView view;
  const std::string number = Param(req, "number");
  // No number means the form for a new item, which needs nothing from the database.
  if (number.empty()) {
    view.isNew = true;
    view.shown.dateAdded = "";
    return ShowEdit(res, s, view);
  }
  std::int64_t n = 0;
  try {
    // Text that does not start with a number, or one too large, throws and leaves n at 0, which is
    // then looked up like any other number.
    n = std::stoll(number);
  } catch (...) {
  }
  auto db = c.reader();
  auto row = ItemByNumber(*db, n);
  if (!row.ok() || !*row) {
    Frame f = FrameFor(s, "Item", "/items");
    f.error = row.ok() ? "There is no item " + number + "." : row.status().message();
    return SendPage(res, Page(f, ""), 404);
  }
  // Shown and opened start out the same. They part when a save is refused: shown then holds the
  // owner's entries and opened the values they are compared with.
  view.shown = view.opened = **row;
  view.notice = Param(req, "saved").empty() ? "" : "Saved. The tills see it at their next lookup.";
  ShowEdit(res, s, view);
}

// POST /items/save
void PostItemsSave(WebContext& c, const httplib::Request& req, httplib::Response& res,
                   const Session& s) {
  const bool isNew = Param(req, "new") == "1";
  ItemEditView view;
  view.isNew = isNew;
  // Held until the answer is written, as the handler works on the shared connection c.db.
  std::lock_guard lock(c.dbMutex);
  // The number says which item; a new one must not exist yet.
  ItemRow posted;
  // The first of two passes over the form, made only to learn the item's number. Problems in other
  // columns are passed over here, since the second pass, on top of the stored row, decides about
  // them.
  std::vector<FieldProblem> problems = ApplyForm(ItemColumns(), req.params, posted, {});
  for (const auto& p : problems) {
    if (p.column == "number") {
      view.shown = posted;
      view.problems = problems;
      view.error = "Nothing was saved: correct the fields marked below.";
      return ShowEdit(res, s, view, 422);
    }
  }
  // The stored row is read under the write lock the save takes, so that nothing the tills
  // commit can fall between the read and the write.
  Transaction txn(c.db.db());
  if (Status st = txn.begin(); !st.ok()) {
    view.error = "The shop database failed: " + st.message();
    return ShowEdit(res, s, view, 500);
  }
  auto stored = ItemByNumber(c.db, posted.number);
  if (!stored.ok()) {
    view.error = "The shop database failed: " + stored.status().message();
    return ShowEdit(res, s, view, 500);
  }
  if (isNew && *stored) {
    view.shown = posted;
    view.error = "Item " + std::to_string(posted.number) +
                 " exists already; nothing was saved. Open it to change it.";
    return ShowEdit(res, s, view, 409);
  }
  if (!isNew && !*stored) {
    view.error = "Item " + std::to_string(posted.number) + " no longer exists.";
    return ShowEdit(res, s, view, 404);
  }
  // Only the fields the owner changed are taken from the form; the others stay as stored.
  const std::set<std::string> untouched =
      isNew ? kNotEdited
            : AllBut(ItemColumns(), ChangedByForm(ItemColumns(), req.params, kNotEdited));
  // An existing item starts from the stored row, so a field the owner left alone keeps what the
  // database holds now, even if someone changed it after the form was opened. A new item starts
  // from an empty row.
  ItemRow row = isNew ? ItemRow{} : **stored;
  problems = ApplyForm(ItemColumns(), req.params, row, untouched);
  if (problems.empty()) {
    if (std::string why = CheckItemRow(row); !why.empty())
      problems.push_back({"description", "must not be empty"});
  }
  // The view is filled before the checks below, so that a refused save shows the form with the
  // owner's entries still in it.
  view.shown = row;
  view.opened = isNew ? row : **stored;
  if (!problems.empty()) {
    view.problems = problems;
    // The posted form is handed back with the view, as it carries the values the owner first
    // opened. Correcting a mistyped field must not pass over a change someone else made in the
    // meantime.
    view.keepOpened = true;
    view.openedForm = req.params;
    view.error = "Nothing was saved: correct the fields marked below.";
    return ShowEdit(res, s, view, 422);
  }
  if (!isNew) {
    // Compares the stored row with what the form was opened with, leaving out the untouched
    // fields. If the owner edits the price and someone else the description, there is no conflict
    // and both are kept; two edits of the price give this page.
    auto changed = ChangedSinceOpened(ItemColumns(), req.params, **stored, untouched);
    if (!changed.empty()) {
      // keepOpened is not set here, unlike above: view.opened is the row just read, so a second
      // save is measured against the values now listed.
      view.conflicts = changed;
      view.error =
          "Someone else changed this item after you opened it; your changes were not "
          "saved. Their values are listed below; your entries are still in the form — "
          "save again to put yours over theirs.";
      return ShowEdit(res, s, view, 409);
    }
  }
  // A new item is compared with an empty row, so its log line names the fields that differ from
  // the defaults.
  const ItemRow before = isNew ? ItemRow{} : **stored;
  const auto diff = Differences(ItemColumns(), before, row, kNotEdited);
  // Nothing differs, so nothing is written or logged, and the address carries no saved=1, which
  // would bring up the "Saved" notice.
  if (!isNew && diff.empty()) {
    Redirect(res, "/items/edit?number=" + std::to_string(row.number));
    return;
  }
  const std::string what =
      DescribeChange((isNew ? "added item " : "changed item ") + std::to_string(row.number), diff);
  // Only the columns that differ are written to an existing item. Writing the whole row would also
  // put back fields this form does not edit, such as the stock.
  std::set<std::string> written;
  for (const FieldChange& d : diff) written.insert(d.column);
  // Each step runs only if the one before it succeeded, and st keeps the first failure for the
  // message. The log entry is part of the transaction, so no change is stored without it.
  Status st = isNew ? UpsertItem(c.db, row) : UpdateItemFields(c.db, row, written);
  if (st.ok()) st = c.logChange(s, what);
  if (st.ok()) st = txn.commit();
  if (!st.ok()) {
    view.error = "The shop database failed; nothing was saved: " + st.message();
    return ShowEdit(res, s, view, 500);
  }
  // A redirect after the save, so that reloading the page reads the item again instead of posting
  // the form twice.
  Redirect(res, "/items/edit?number=" + std::to_string(row.number) + "&saved=1");
}

// POST /items/stock
void PostItemsStock(WebContext& c, const httplib::Request& req, httplib::Response& res,
                    const Session& s) {
  ItemEditView view;
  std::lock_guard lock(c.dbMutex);
  std::int64_t number = 0, delta = 0;
  ItemRow probe;
  // Relies on the number being the first of ItemColumns(): its parser checks the text and writes
  // probe.number. If the columns were reordered, another field would be parsed and the number
  // would stay at its default.
  const bool numberOk = ItemColumns()[0].parse(Param(req, "number"), probe).empty();
  number = probe.number;
  // A number that cannot be parsed is treated as an item that does not exist, without asking the
  // database.
  auto stored =
      numberOk ? ItemByNumber(c.db, number) : Result<std::optional<ItemRow>>(std::nullopt);
  if (!stored.ok() || !*stored) {
    Frame f = FrameFor(s, "Item", "/items");
    f.error = "There is no such item; nothing was changed.";
    return SendPage(res, Page(f, ""), 404);
  }
  view.shown = view.opened = **stored;
  const std::string deltaText = Param(req, "delta");
  const std::string reason = Param(req, "reason");
  std::string why;
  try {
    std::size_t used = 0;
    // std::stoll stops at the first character that does not fit, so `used` is compared with the
    // length: "12abc" uses 2 of 5 characters and is refused. Empty text throws and gets the same
    // message.
    delta = std::stoll(deltaText, &used);
    if (used != deltaText.size())
      why = "The change of stock must be a whole number such as 12 or -3.";
  } catch (...) {
    why = "The change of stock must be a whole number such as 12 or -3.";
  }
  // Each check runs only while no reason has been found, so the owner sees the first problem. The
  // limit on delta comes before the sum with the stock further down.
  if (why.empty() && delta == 0) why = "The change of stock must not be 0.";
  if (why.empty() && (delta > 1000000000 || delta < -1000000000))
    why = "The change of stock is too large.";
  if (why.empty() && (reason.empty() || reason.size() > 200))
    why = "Give a reason for the stock change (at most 200 characters).";
  if (why.empty())
    why = ControlCharacterProblem(reason).empty() ? "" : "The reason holds a control character.";
  if (why.empty() &&
      ((**stored).stock + delta > 2147483647 || (**stored).stock + delta < -2147483647))
    why = "The stock would be out of range.";
  // The change and the reason go back as typed, so that the owner can correct them in the form.
  if (!why.empty()) {
    view.error = why + " Nothing was changed.";
    view.stockDelta = deltaText;
    view.stockReason = reason;
    return ShowEdit(res, s, view, 422);
  }
  Transaction txn(c.db.db());
  Status st = txn.begin();
  // The stock is changed by adding delta, not by writing a total worked out from the row read
  // above, so a sale stored in between is not lost. The adjustment's record and the log entry
  // follow in the same transaction.
  if (st.ok()) st = AddStock(c.db, number, delta);
  if (st.ok()) st = RecordStockAdjustment(c.db, number, delta, s.user, reason);
  if (st.ok())
    st = c.logChange(s, "adjusted stock of item " + std::to_string(number) + " by " +
                            std::to_string(delta) + " (was " + std::to_string((**stored).stock) +
                            "): " + reason);
  if (st.ok()) st = txn.commit();
  if (!st.ok()) {
    view.error = "The shop database failed; nothing was changed: " + st.message();
    return ShowEdit(res, s, view, 500);
  }
  Redirect(res, "/items/edit?number=" + std::to_string(number) + "&saved=1");
}

// GET /items/export.csv: every item, sent a thousand at a time as they are read (a shop of a
// million items never sits whole in memory), each slice on a reader borrowed for it. The first
// slice is read here, so that a database that is down gives its error page.
void GetItemsExportCsv(WebContext& c, const httplib::Request&, httplib::Response& res,
                       const Session& s) {
  constexpr int kSlice = 1000;
  constexpr int kAllItems = 18;  // the display category that is every item
  // Where the download has got to between two calls of the provider. It is held by a shared
  // pointer because the provider runs after this handler has returned.
  struct Progress {
    std::string pending;    // the text not sent yet
    std::int64_t next = 0;  // the lowest number not read yet
    bool last = false;      // the slice read was the last
  };
  auto progress = std::make_shared<Progress>();
  // Meant for a spreadsheet: no cell of it runs as a formula there.
  const auto slice = [](Connection& db, Progress& p, bool head) -> Status {
    // Continues from the lowest number not yet read instead of an offset, so items added or
    // deleted during the download do not shift the later slices.
    auto rows = ItemsFrom(db, kAllItems, p.next, kSlice);
    if (!rows.ok()) return rows.status();
    auto csv = CsvForSpreadsheets(ItemsToCsv(*rows));
    if (!csv.ok()) return csv.status();
    // Each slice's text starts with the head; the file has it once.
    const std::size_t body = head ? 0 : std::min(csv->size(), csv->find('\n') + 1);
    // If the text has no line break, find gives npos and adding 1 wraps to 0, so it is kept whole.
    p.pending.assign(*csv, body);
    // Fewer rows than asked for means the end. With exactly 2000 items the second slice is still
    // full, so a third, empty one is read and marks the end.
    p.last = rows->size() < static_cast<std::size_t>(kSlice);
    if (!rows->empty()) p.next = rows->back().number + 1;
    return Status::Ok();
  };
  {
    // This reader goes back before the sending starts. A failure can still become an error page
    // here, since no header or text of the file has been sent.
    auto db = c.reader();
    if (Status st = slice(*db, *progress, true); !st.ok()) {
      Frame f = FrameFor(s, "Items", "/items");
      f.error = "The export failed: " + st.message();
      return SendPage(res, Page(f, ""), 500);
    }
  }
  res.set_header("Content-Disposition", "attachment; filename=\"items.csv\"");
  res.set_header("Cache-Control", "no-store");
  // The provider outlives the reference c of this call, so it keeps a pointer to the context,
  // which must live until the download ends.
  WebContext* ctx = &c;
  res.set_chunked_content_provider(
      "text/csv; charset=utf-8", [ctx, progress, slice](std::size_t, httplib::DataSink& sink) {
        Progress& p = *progress;
        // Each call sends the slice read before it and then reads the next, so one slice is in
        // memory at a time. A failed write, as when the browser has gone, ends the download.
        if (!p.pending.empty() && !sink.write(p.pending.data(), p.pending.size())) return false;
        p.pending.clear();
        // Checked only after the pending text has been sent; checked earlier, the last slice would
        // be lost.
        if (p.last) {
          sink.done();
          return true;
        }
        auto db = ctx->readers.borrow();
        if (!db.ok()) return false;
        if (Status st = slice(**db, p, false); !st.ok()) {
          ctx->log("back office: the items export failed: " + st.message());
          return false;  // the download ends broken, never as if complete
        }
        return true;
      });
}

// GET /items/import
void GetItemsImport(WebContext& c, const httplib::Request& req, httplib::Response& res,
                    const Session& s) {
  const std::string id = Param(req, "job");
  Frame f = FrameFor(s, "Import items", "/items");
  if (id.empty()) return SendPage(res, Page(f, RenderImportForm(s.csrf)));
  auto job = c.imports.get(id);
  // Someone else's import gets the same answer as an unknown id, so the page does not tell that it
  // exists.
  if (!job || job->user != s.user) {
    f.error = "There is no such import.";
    return SendPage(res, Page(f, RenderImportForm(s.csrf)), 404);
  }
  // The job's one message is shown as an error or a notice, depending on how it ended. While the
  // import runs neither is set and the page shows only the progress.
  if (job->finished && job->failed) f.error = job->message;
  if (job->finished && !job->failed) f.notice = job->message;
  SendPage(res, Page(f, RenderImportProgress(*job, id, s.csrf)));
}

// POST /items/import
void PostItemsImport(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  if (!req.has_file("file") || req.get_file_value("file").content.empty()) {
    Frame f = FrameFor(s, "Import items", "/items");
    f.error = "Choose a CSV file to import; nothing was imported.";
    return SendPage(res, Page(f, RenderImportForm(s.csrf)), 422);
  }
  // A multipart form: the box comes as a part of its own.
  const bool setStock = req.has_file("set_stock") && req.get_file_value("set_stock").content == "1";
  // Returns as soon as the thread is started. The browser is sent to the progress page under the
  // job's id, and errors in the file itself appear there, not in this answer.
  const std::string id = c.imports.start(c.options.database, req.get_file_value("file").content,
                                         s.user, c.options.log, setStock);
  Redirect(res, "/items/import?job=" + id);
}

}  // namespace

// Looking at items takes only a signed-in user, while every route that changes them, and the
// export, asks for the right to manage. The table is built once and lives as long as the program.
const std::vector<Route>& ItemRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/items", &GetItems, Right::kSignedIn},
      {Method::kGet, "/items/edit", &GetItemsEdit, Right::kSignedIn},
      {Method::kPost, "/items/save", &PostItemsSave, Right::kManage},
      {Method::kPost, "/items/stock", &PostItemsStock, Right::kManage},
      {Method::kGet, "/items/export.csv", &GetItemsExportCsv, Right::kManage},
      {Method::kGet, "/items/import", &GetItemsImport, Right::kManage},
      {Method::kPost, "/items/import", &PostItemsImport, Right::kManage},
  };
  return routes;
}

}  // namespace orvo::web
