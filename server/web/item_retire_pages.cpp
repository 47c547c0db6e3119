// Retiring an item (the tills find it no more; its sales stay), bringing one back, and
// deleting an item that never sold. Each asks for confirmation first.
#include "csv/shop_csv.h"
#include "shop/item_store.h"
#include "shop/retired_item_store.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// Gives 0 for a missing, overlong or non-numeric number, and StoredItem takes 0 as no item at all.
// Twelve digits cannot overflow std::stoll.
std::int64_t NumberParam(const httplib::Request& req) {
  const std::string text = Param(req, "number");
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::stoll(text);
}

void ShowMessage(httplib::Response& res, const Session& s, const std::string& title,
                 const std::string& error, const std::string& body, int status) {
  Frame f = FrameFor(s, title, "/items");
  f.error = error;
  SendPage(res, Page(f, body), status);
}

// The stored item of the request, or a page saying why not.
std::optional<ItemRow> StoredItem(WebContext& c, const httplib::Request& req,
                                  httplib::Response& res, const Session& s) {
  // The caller must hold c.dbMutex, as this reads through the shared connection. On nullopt the
  // answer has already been written, so the caller must return without sending another. A missing
  // item gives 404, a failed lookup 500.
  const std::int64_t n = NumberParam(req);
  auto row = n > 0 ? ItemByNumber(c.db, n) : Result<std::optional<ItemRow>>(std::nullopt);
  if (row.ok() && *row) return **row;
  ShowMessage(res, s, "Item",
              row.ok() ? "There is no item " + Param(req, "number") + ". Nothing was changed."
                       : "The shop database failed: " + row.status().message(),
              "<p><a href=\"/items\">Back to the items</a></p>", row.ok() ? 404 : 500);
  return std::nullopt;
}

// The hidden confirm=yes is what PostItemsRetire and PostItemsDelete look for before they act. The
// action and the button's text go into the page as they are, so pass only fixed text.
std::string ConfirmForm(const std::string& action, const std::string& csrf, std::int64_t n,
                        const std::string& button) {
  return "<form class=\"edit\" method=\"post\" action=\"" + action + "\">" + CsrfField(csrf) +
         Hidden("number", std::to_string(n)) + Hidden("confirm", "yes") +
         "<button type=\"submit\" class=\"danger\">" + button +
         "</button> <a href=\"/items/edit?number=" + std::to_string(n) + "\">Cancel</a></form>";
}

// Titles and change log entries use the same wording, such as item 12 "Green tea".
std::string ItemName(const ItemRow& r) {
  return "item " + std::to_string(r.number) + " \"" + r.description + "\"";
}

// GET /items/retire?number=
void GetItemsRetire(WebContext& c, const httplib::Request& req, httplib::Response& res,
                    const Session& s) {
  // A page that only reads still takes the lock, because StoredItem uses c.db and not a reader.
  std::lock_guard lock(c.dbMutex);
  auto item = StoredItem(c, req, res, s);
  if (!item) return;
  ShowMessage(res, s, "Retire " + ItemName(*item), "",
              "<p>Retiring stops the item being sold: the tills no longer find it, by number, "
              "description or barcode, as if it had been deleted. Its sales, refunds and the "
              "change log stay as they are, and it can be brought back from the list of retired "
              "items.</p>" +
                  ConfirmForm("/items/retire", s.csrf, item->number, "Retire the item"),
              200);
}

// POST /items/retire
void PostItemsRetire(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  std::lock_guard lock(c.dbMutex);
  auto item = StoredItem(c, req, res, s);
  if (!item) return;
  // A post without the confirmation field changes nothing, even when the item and the session are
  // in order.
  if (Param(req, "confirm") != "yes")
    return ShowMessage(res, s, "Retire " + ItemName(*item),
                       "Retiring needs its confirmation. Nothing was changed.", "", 422);
  // The whole item is kept as CSV text, which PostItemsRestore parses to rebuild it. Number,
  // description and stock are also stored as fields of their own: the list shows them without
  // parsing, and the restore takes the stock from there. The values are given by position, so
  // their order must follow the struct.
  RetiredItemRow r{item->number,      NowUtc(),    s.user,
                   item->description, item->stock, ItemsToCsv({*item})};
  Transaction txn(c.db.db());
  Status st = txn.begin();
  // Retiring and its log entry share one transaction, and each step runs only if the one before it
  // succeeded; st keeps the first failure for the page.
  if (st.ok()) st = RetireItem(c.db, r);
  if (st.ok()) st = c.logChange(s, "retired " + ItemName(*item));
  if (st.ok()) st = txn.commit();
  if (!st.ok())
    return ShowMessage(res, s, "Retire " + ItemName(*item), st.message() + " Nothing was changed.",
                       "", 500);
  // done=retired chooses the notice on the list. The item's own page is no place to go back to,
  // since the item is no longer found there.
  Redirect(res, "/items/retired?done=retired");
}

// GET /items/delete?number=
void GetItemsDelete(WebContext& c, const httplib::Request& req, httplib::Response& res,
                    const Session& s) {
  std::lock_guard lock(c.dbMutex);
  auto item = StoredItem(c, req, res, s);
  if (!item) return;
  // This check only decides which page to show. A sale can still come in while the owner reads it,
  // so PostItemsDelete asks again.
  auto sold = ItemEverSold(c.db, item->number);
  if (!sold.ok())
    return ShowMessage(res, s, "Delete " + ItemName(*item),
                       "The shop database failed: " + sold.status().message(), "", 500);
  // Instead of a form that would be refused, the page offers the link to retire the item.
  if (*sold)
    return ShowMessage(
        res, s, "Delete " + ItemName(*item),
        "This item has been sold, so it cannot be deleted: its sales name it. Retire it instead.",
        "<p><a href=\"/items/retire?number=" + std::to_string(item->number) +
            "\">Retire the item</a> · <a href=\"/items/edit?number=" +
            std::to_string(item->number) + "\">Back to the item</a></p>",
        409);
  ShowMessage(res, s, "Delete " + ItemName(*item), "",
              "<p>The item has never been sold. Deleting removes it for good; the change log "
              "keeps a line saying it was deleted.</p>" +
                  ConfirmForm("/items/delete", s.csrf, item->number, "Delete the item"),
              200);
}

// POST /items/delete
void PostItemsDelete(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  std::lock_guard lock(c.dbMutex);
  auto item = StoredItem(c, req, res, s);
  if (!item) return;
  const std::string title = "Delete " + ItemName(*item);
  if (Param(req, "confirm") != "yes")
    return ShowMessage(res, s, title, "Deleting needs its confirmation. Nothing was changed.", "",
                       422);
  Transaction txn(c.db.db());
  Status st = txn.begin();
  // Checked inside the transaction: a sale committed since the page was shown counts.
  auto sold = st.ok() ? ItemEverSold(c.db, item->number) : Result<bool>(st);
  // If the transaction did not begin, sold carries that same failure and st stays as it was. After
  // this line a good st also means that sold holds a value, which the next test reads.
  if (!sold.ok()) st = sold.status();
  // Returns before anything is deleted or committed.
  if (st.ok() && *sold)
    return ShowMessage(res, s, title,
                       "This item has been sold, so it cannot be deleted; retire it instead. "
                       "Nothing was changed.",
                       "", 409);
  if (st.ok()) st = DeleteItem(c.db, item->number);
  // The log line names the item from the copy read earlier, as its row is already gone by now.
  if (st.ok()) st = c.logChange(s, "deleted " + ItemName(*item) + ", never sold");
  if (st.ok()) st = txn.commit();
  if (!st.ok()) return ShowMessage(res, s, title, st.message() + " Nothing was changed.", "", 500);
  Redirect(res, "/items?deleted=" + std::to_string(item->number));
}

// GET /items/retired
void GetItemsRetired(WebContext& c, const httplib::Request& req, httplib::Response& res,
                     const Session& s) {
  // The list is only read, so it uses a reader and does not wait for dbMutex.
  auto db = c.reader();
  Frame f = FrameFor(s, "Retired items", "/items");
  const std::string done = Param(req, "done");
  // Only the two words the redirects of this page's actions send give a notice; other text in the
  // address is ignored.
  f.notice = done == "retired" ? "The item is retired: the tills no longer find it."
             : done == "back"  ? "The item is back: the tills find it again."
                               : "";
  auto rows = RetiredItems(*db, 500);
  // A failed read shows the error over a page without a table. Both tests below ask rows.ok()
  // first, so the list is not touched then.
  if (!rows.ok()) f.error = "The shop database failed: " + rows.status().message();
  std::string body =
      "<p class=\"muted\">Retired items are not sold; their sales stay in the history.</p>";
  if (rows.ok() && rows->empty()) body += "<p>No item is retired.</p>";
  if (rows.ok() && !rows->empty()) {
    body +=
        "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th class=\"num\">Number"
        "</th><th>Description</th><th class=\"num\">Stock</th><th>Retired</th><th>By</th>"
        "<th></th></tr></thead><tbody>";
    // Every row has a small form of its own with the session's token and the item's number, the
    // two things its button has to send.
    for (const RetiredItemRow& r : *rows) {
      body += "<tr><td class=\"num\" data-label=\"Number\">" + std::to_string(r.number) +
              "</td><td data-label=\"Description\">" + Escape(r.description) +
              "</td><td class=\"num\" data-label=\"Stock\">" + std::to_string(r.stock) +
              "</td><td data-label=\"Retired\">" + Escape(r.retiredAt) +
              "</td><td data-label=\"By\">" + Escape(r.user) +
              "</td><td><form class=\"inline\" method=\"post\" action=\"/items/restore\">" +
              CsrfField(s.csrf) + Hidden("number", std::to_string(r.number)) +
              "<button type=\"submit\">Bring back</button></form></td></tr>";
    }
    body += "</tbody></table></div>";
  }
  body += "<p><a href=\"/items\">Back to the items</a></p>";
  SendPage(res, Page(f, body));
}

// POST /items/restore
void PostItemsRestore(WebContext& c, const httplib::Request& req, httplib::Response& res,
                      const Session& s) {
  std::lock_guard lock(c.dbMutex);
  const std::int64_t n = NumberParam(req);
  // Two lookups, because a number can be taken again once its item is retired. Bringing the old
  // item back with UpsertItem would then write over the new one.
  auto retired = RetiredItemByNumber(c.db, n);
  auto inUse = ItemByNumber(c.db, n);
  std::string why;
  // The failures are tested first: the later branches dereference both results, which is allowed
  // only when both lookups succeeded.
  if (!retired.ok() || !inUse.ok())
    why = "The shop database failed.";
  else if (!*retired)
    why = "Item " + std::to_string(n) + " is not retired.";
  else if (*inUse)
    why = "Another item now has number " + std::to_string(n) + ".";
  std::optional<ItemRow> row;
  if (why.empty()) {
    // Reads back the text ItemsToCsv wrote when the item was retired, so the two must go on
    // understanding each other, also for items retired long ago. Anything but exactly one row is
    // refused.
    auto parsed = ParseItemsCsv((*retired)->csv);
    if (!parsed.ok() || parsed->size() != 1)
      why = "The retired item's stored text cannot be read back.";
    else
      row = parsed->front();
  }
  if (!why.empty())
    return ShowMessage(res, s, "Retired items", why + " Nothing was changed.",
                       "<p><a href=\"/items/retired\">Back to the retired items</a></p>", 409);
  // The stock comes from the record's own field, whatever the parsed text gave. This must stay
  // after the parsing, which fills the whole row.
  row->stock = (*retired)->stock;
  Transaction txn(c.db.db());
  Status st = txn.begin();
  // The item is stored and its retired record removed in one transaction, so a failure in between
  // cannot leave it in both places or in neither.
  if (st.ok()) st = UpsertItem(c.db, *row);
  if (st.ok()) st = ForgetRetiredItem(c.db, n);
  if (st.ok()) st = c.logChange(s, "brought back retired " + ItemName(*row));
  if (st.ok()) st = txn.commit();
  if (!st.ok())
    return ShowMessage(res, s, "Retired items", st.message() + " Nothing was changed.", "", 500);
  Redirect(res, "/items/retired?done=back");
}

}  // namespace

// All six routes ask for the right to manage, the pages that only show something included. Each
// change is a POST, so following a link cannot retire, delete or restore an item.
const std::vector<Route>& RetiredItemRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/items/retire", &GetItemsRetire, Right::kManage},
      {Method::kPost, "/items/retire", &PostItemsRetire, Right::kManage},
      {Method::kGet, "/items/delete", &GetItemsDelete, Right::kManage},
      {Method::kPost, "/items/delete", &PostItemsDelete, Right::kManage},
      {Method::kGet, "/items/retired", &GetItemsRetired, Right::kManage},
      {Method::kPost, "/items/restore", &PostItemsRestore, Right::kManage},
  };
  return routes;
}

}  // namespace orvo::web
