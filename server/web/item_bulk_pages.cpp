// Changes to many items at once: the items of a search or a category get a price, a change
// of price by a percentage (rounded to the cent as every money amount is, "%.2f"), a category
// or a tax code. A preview first; then one transaction and one entry in the change log.
#include "csv/shop_csv.h"
#include "platform/base/number_text.h"
#include "shop/item_search.h"
#include "shop/item_store.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// One request for a bulk change, as both pages read it. The preview writes it into hidden fields
// and the apply page reads it back through ReadAsk, so both work from the same words. `change` and
// `value` are kept as typed; Apply is what checks them.
struct BulkAsk {
  ItemQuery query;
  std::string change;  // price, percent, category or tax
  std::string value;
};

BulkAsk ReadAsk(const httplib::Request& req) {
  BulkAsk a;
  a.query.text = Param(req, "q");
  const std::string cat = Param(req, "category");
  // Two digits at most, so std::stoi cannot throw. Empty or other text leaves the query's own
  // default category in place.
  if (!cat.empty() && cat.size() <= 2 && cat.find_first_not_of("0123456789") == std::string::npos)
    a.query.category = std::stoi(cat) <= 17 ? std::stoi(cat) : -1;
  a.change = Param(req, "change");
  a.value = Param(req, "value");
  return a;
}

// The percentage as hundredths ("-12.5" -> -1250), from -99.99 to +1000.
std::optional<std::int64_t> PercentHundredths(const std::string& text) {
  // Works on digits rather than a double, so the hundredths are exact. "-12.5" loses its sign,
  // splits into "12" and "5", becomes 1200 + 50 and is then negated. A sign is taken only once and
  // only in front: "+-5" fails the digit check.
  std::string t = text;
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.erase(0, 1);
  }
  const auto dot = t.find('.');
  const std::string whole = t.substr(0, dot);
  const std::string frac = dot == std::string::npos ? "" : t.substr(dot + 1);
  // At least one digit must stand before the point, so ".5" is refused while "5." counts as 5. The
  // four-digit limit keeps std::stoll far from overflow.
  if (whole.empty() || whole.size() > 4 || frac.size() > 2 ||
      whole.find_first_not_of("0123456789") != std::string::npos ||
      frac.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // A single decimal gets a zero behind it, as "5" means 50 hundredths; "05" stays 5 hundredths.
  std::int64_t h = std::stoll(whole) * 100 +
                   (frac.empty() ? 0 : std::stoll(frac + (frac.size() == 1 ? "0" : "")));
  if (negative) h = -h;
  // -100 % gives -10000 and is refused, so the factor in Apply stays above zero; 1000 gives 100000
  // and just passes.
  if (h <= -10000 || h > 100000) return std::nullopt;
  return h;
}

// The item changed as asked, or why not; `column` is the field written.
std::string Apply(const BulkAsk& a, ItemRow& row, std::string& column) {
  // The new value is written as text into a form of one field and put through ApplyForm, so a bulk
  // change is parsed by the same column rules as the item's edit form. The row is changed in
  // place; callers that need the old values copy them first.
  FormFields form;
  if (a.change == "price") {
    column = "retail_price";
    form.emplace(column, a.value);
  } else if (a.change == "percent") {
    column = "retail_price";
    const auto h = PercentHundredths(a.value);
    if (!h) return "the percentage must be a number such as 5, -12.5 or 100 (from -99.99 to 1000)";
    // The factor is 10000 plus the hundredths, over 10000. A price of 20.00 at -12.5 % becomes
    // 20.00 * 8750 / 10000 = 17.50. The result depends on the row's present price, so applying the
    // same change twice compounds it.
    form.emplace(column, FormatMoney(row.retailPrice * static_cast<double>(10000 + *h) / 10000.0));
  } else if (a.change == "category") {
    column = "category";
    form.emplace(column, a.value);
  } else if (a.change == "tax") {
    column = "tax_code";
    form.emplace(column, a.value);
  } else {
    return "choose what to change";
  }
  auto problems = ApplyForm(ItemColumns(), form, row);
  return problems.empty() ? std::string() : problems.front().message;
}

// The same words serve the preview, the notice and the change log. The value goes in as typed, so
// the preview puts the result through Escape.
std::string Describe(const BulkAsk& a) {
  if (a.change == "price") return "retail price set to " + a.value;
  if (a.change == "percent") return "retail price changed by " + a.value + " %";
  if (a.change == "category") return "moved to category " + a.value;
  if (a.change == "tax") return "tax code set to " + a.value;
  return "?";
}

// A text of "tea" with category 4 gives: items matching "tea" in category 4. A negative category
// means none was chosen.
std::string Selection(const BulkAsk& a) {
  return (a.query.text.empty() ? std::string("every item")
                               : "items matching \"" + a.query.text + "\"") +
         (a.query.category >= 0 ? " in category " + std::to_string(a.query.category) : "");
}

// The field names must be those ReadAsk looks up; a name changed on one side only would make the
// apply page work on a different selection from the one previewed.
std::string AskFields(const BulkAsk& a) {
  return Hidden("q", a.query.text) +
         Hidden("category", a.query.category >= 0 ? std::to_string(a.query.category) : "") +
         Hidden("change", a.change) + Hidden("value", a.value);
}

// The form is sent with GET and its button adds preview=1, which is what makes GetItemsBulk
// compute the table. The ask is filled in again, so it can be corrected after a refusal.
std::string AskForm(const BulkAsk& a) {
  std::string out =
      "<form class=\"edit\" method=\"get\" action=\"/items/bulk\">" +
      TextInput("q", "Items matching (description, SKU, barcode or number; empty: all)",
                a.query.text) +
      TextInput("category", "In category (0-17; empty: any)",
                a.query.category >= 0 ? std::to_string(a.query.category) : "",
                "inputmode=\"numeric\"") +
      "<label>Change <select name=\"change\">";
  for (auto [v, label] : {std::pair{"price", "set the retail price to"},
                          std::pair{"percent", "change the retail price by a percentage"},
                          std::pair{"category", "move to the category"},
                          std::pair{"tax", "set the tax code to (0-3)"}})
    out += std::string("<option value=\"") + v + "\"" + (a.change == v ? " selected" : "") + ">" +
           label + "</option>";
  return out + "</select></label>" + TextInput("value", "Value", a.value) +
         "<button type=\"submit\" name=\"preview\" value=\"1\">Preview</button></form>";
}

// GET /items/bulk (with preview=1: the changes it would make)
void GetItemsBulk(WebContext& c, const httplib::Request& req, httplib::Response& res,
                  const Session& s) {
  // The preview works on a reader and changes only rows in memory, so it needs no dbMutex and no
  // transaction.
  auto db = c.reader();
  const BulkAsk a = ReadAsk(req);
  Frame f = FrameFor(s, "Change many items", "/items");
  std::string body = AskForm(a);
  if (Param(req, "preview") == "1") {
    // Only 50 rows are fetched for the table, while page->total counts every match. A value that
    // fails on an item beyond these 50 is found only when the change is applied.
    ItemQuery q = a.query;
    q.limit = 50;
    auto page = SearchItems(*db, q);
    if (!page.ok()) {
      f.error = "The shop database failed: " + page.status().message();
      return SendPage(res, Page(f, body), 500);
    }
    std::string why, column;
    std::string rows;
    for (ItemRow& r : page->items) {
      // Apply changes r in place, so the copy supplies the "Now" column.
      const ItemRow before = r;
      why = Apply(a, r, column);
      // One item that cannot take the change stops the preview, and no apply button is offered.
      if (!why.empty()) break;
      // Apply gave no reason, so `column` is set. The result is dereferenced unchecked: every name
      // Apply writes must be the name of an item column.
      const auto& col = *std::find_if(ItemColumns().begin(), ItemColumns().end(),
                                      [&](const auto& k) { return column == k.name; });
      rows += "<tr><td class=\"num\" data-label=\"Number\">" + std::to_string(r.number) +
              "</td><td data-label=\"Description\">" + Escape(r.description) +
              "</td><td class=\"num\" data-label=\"Now\">" + Escape(col.format(before)) +
              "</td><td class=\"num\" data-label=\"After\">" + Escape(col.format(r)) + "</td></tr>";
    }
    if (!why.empty()) {
      f.error = "This change cannot be made: " + why + ". Nothing was changed.";
    } else if (page->total == 0) {
      f.error = "No items match; nothing would change.";
    } else {
      // The second form carries the ask and the number of matches as hidden fields. PostItemsBulk
      // compares that number with its own count before it writes.
      body += "<h2>Preview</h2><p class=\"count\">" + std::to_string(page->total) +
              (page->total == 1 ? " item" : " items") + " (" + Escape(Selection(a)) +
              "): " + Escape(Describe(a)) + ".</p>" +
              (page->total > 50 ? "<p class=\"muted\">The first 50 are shown.</p>" : "") +
              "<div class=\"scroll\"><table class=\"stack\"><thead><tr><th class=\"num\">Number"
              "</th><th>Description</th><th class=\"num\">Now</th><th class=\"num\">After</th>"
              "</tr></thead><tbody>" +
              rows +
              "</tbody></table></div><form class=\"edit\" method=\"post\" "
              "action=\"/items/bulk/apply\">" +
              CsrfField(s.csrf) + AskFields(a) + Hidden("count", std::to_string(page->total)) +
              "<button type=\"submit\">Change " + std::to_string(page->total) +
              (page->total == 1 ? " item" : " items") + "</button></form>";
    }
  }
  SendPage(res, Page(f, body));
}

// POST /items/bulk/apply
void PostItemsBulk(WebContext& c, const httplib::Request& req, httplib::Response& res,
                   const Session& s) {
  // The lock is held to the end of the handler, because all the work is done on the shared
  // connection c.db.
  std::lock_guard lock(c.dbMutex);
  const BulkAsk a = ReadAsk(req);
  Frame f = FrameFor(s, "Change many items", "/items");
  // Its "Nothing was changed" rests on every caller returning straight away, before the commit.
  const auto refuse = [&](const std::string& why, int status) {
    f.error = why + " Nothing was changed.";
    SendPage(res, Page(f, AskForm(a)), status);
  };
  Transaction txn(c.db.db());
  Status st = txn.begin();
  if (!st.ok()) return refuse(st.message(), 500);
  // Every match first: a move to another category changes what the search finds.
  std::vector<std::int64_t> numbers;
  ItemQuery q = a.query;
  q.limit = 1000;
  // Pages of 1000 until a short one: 2300 matches take pages of 1000, 1000 and 300, and exactly
  // 2000 take a third, empty page. Nothing is written during the loop, so the offsets keep their
  // meaning.
  for (q.offset = 0;; q.offset += q.limit) {
    auto page = SearchItems(c.db, q);
    if (!page.ok()) return refuse("The shop database failed: " + page.status().message(), 500);
    for (const ItemRow& r : page->items) numbers.push_back(r.number);
    if (page->items.size() < static_cast<std::size_t>(q.limit)) break;
  }
  // The preview's count: what was looked at is what changes.
  if (std::to_string(numbers.size()) != Param(req, "count"))
    return refuse("The items matching changed since the preview (" +
                      std::to_string(numbers.size()) + " now); preview again.",
                  409);
  std::string column;
  for (std::int64_t n : numbers) {
    // Only the numbers were kept, so each row is read again here. A row that is missing now counts
    // as a failure and ends the whole change.
    auto row = ItemByNumber(c.db, n);
    if (!row.ok() || !*row) return refuse("The shop database failed.", 500);
    ItemRow r = **row;
    // One item that cannot take the value refuses the change for all, including those already
    // updated in this transaction.
    if (std::string why = Apply(a, r, column); !why.empty())
      return refuse("Item " + std::to_string(n) + ": " + why + ".", 422);
    // Only the column Apply named is written, so the item's other fields are left alone.
    if (Status w = UpdateItemFields(c.db, r, {column}); !w.ok()) return refuse(w.message(), 500);
  }
  // The log entry is written before the commit, so the changes and their record are stored
  // together or not at all.
  st = c.logChange(s, "changed " + std::to_string(numbers.size()) + " items (" + Selection(a) +
                          "): " + Describe(a));
  if (st.ok()) st = txn.commit();
  if (!st.ok()) return refuse(st.message(), 500);
  f.notice = std::to_string(numbers.size()) + " items changed: " + Describe(a) +
             ". The tills see it at their next lookup.";
  SendPage(res, Page(f, AskForm(a)));
}

}  // namespace

// The table is built at the first call and lives as long as the program, so the reference stays
// valid. Both routes ask for the right to manage, the preview too.
const std::vector<Route>& BulkItemRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/items/bulk", &GetItemsBulk, Right::kManage},
      {Method::kPost, "/items/bulk/apply", &PostItemsBulk, Right::kManage},
  };
  return routes;
}

}  // namespace orvo::web
