// HTML of the item pages.
#include <httplib.h>

#include <algorithm>
#include <set>

#include "csv/shop_csv.h"
#include "web/html.h"
#include "web/views.h"

namespace orvo::web {

std::string ProblemList(const std::vector<FieldProblem>& problems) {
  if (problems.empty()) return {};
  std::string out = "<ul class=\"problems\">";
  for (const auto& p : problems)
    out += "<li><b>" + Escape(p.column) + "</b>: " + Escape(p.message) + "</li>";
  return out + "</ul>";
}

std::string ConflictTable(const std::vector<FieldChange>& conflicts) {
  if (conflicts.empty()) return {};
  std::string out =
      "<table class=\"conflicts\"><tr><th>Field</th><th>When you opened it</th><th>Now "
      "stored</th></tr>";
  for (const auto& c : conflicts)
    out += "<tr><td>" + Escape(c.column) + "</td><td>" + Escape(c.before) + "</td><td>" +
           Escape(c.after) + "</td></tr>";
  return out + "</table>";
}

std::string ItemListLink(const ItemListView& v, const std::string& sort, bool descending,
                         std::int64_t page) {
  std::string out = "/items?q=" + httplib::detail::encode_query_param(v.query);
  if (v.category >= 0) out += "&category=" + std::to_string(v.category);
  out += "&sort=" + sort + (descending ? "&dir=desc" : "") + "&page=" + std::to_string(page);
  return out;
}

namespace {

std::string SortHeading(const ItemListView& v, const char* sort, const char* label, bool number) {
  const bool current = v.sort == sort;
  const bool nextDescending = current && !v.descending;
  std::string out = number ? "<th class=\"num\">" : "<th>";
  out += "<a href=\"" + Escape(ItemListLink(v, sort, nextDescending, 1)) + "\"";
  if (current)
    out += std::string(" aria-sort=\"") + (v.descending ? "descending" : "ascending") + "\"";
  out += ">" + std::string(label);
  if (current) out += v.descending ? " \u25BC" : " \u25B2";
  return out + "</a></th>";
}

std::string Pager(const ItemListView& v) {
  const std::int64_t pages = (v.total + v.pageSize - 1) / v.pageSize;
  if (pages <= 1) return {};
  std::string out = "<nav class=\"pager\" aria-label=\"Pages\">";
  if (v.page > 1) {
    out += "<a href=\"" + Escape(ItemListLink(v, v.sort, v.descending, 1)) + "\">First</a> ";
    out += "<a rel=\"prev\" href=\"" + Escape(ItemListLink(v, v.sort, v.descending, v.page - 1)) +
           "\">Previous</a> ";
  }
  out += "<span>Page " + std::to_string(v.page) + " of " + std::to_string(pages) + "</span>";
  if (v.page < pages) {
    out += " <a rel=\"next\" href=\"" + Escape(ItemListLink(v, v.sort, v.descending, v.page + 1)) +
           "\">Next</a>";
    out += " <a href=\"" + Escape(ItemListLink(v, v.sort, v.descending, pages)) + "\">Last</a>";
  }
  return out + "</nav>";
}

}  // namespace

std::string RenderItemList(const ItemListView& v, const std::string&) {
  std::string out =
      "<form class=\"search\" method=\"get\" action=\"/items\">"
      "<label>Find <input type=\"search\" name=\"q\" value=\"" +
      Escape(v.query) +
      "\" placeholder=\"description, SKU, barcode or number\"></label>"
      "<label>Category <select name=\"category\"><option value=\"\">Any</option>";
  for (int c = 0; c < 18; ++c) {
    out += "<option value=\"" + std::to_string(c) + "\"" + (v.category == c ? " selected" : "") +
           ">" + std::to_string(c) +
           (v.categoryCodes[c].empty() ? "" : " " + Escape(v.categoryCodes[c])) + "</option>";
  }
  out += "</select></label>" + Hidden("sort", v.sort) +
         (v.descending ? Hidden("dir", "desc") : "") + "<button type=\"submit\">Search</button>";
  out += " <a href=\"/items/low-stock\">Low stock</a>";
  if (v.mayChange)
    out += " <a href=\"/items/edit\">New item</a> · <a href=\"/items/bulk?q=" +
           httplib::detail::encode_query_param(v.query) +
           (v.category >= 0 ? "&category=" + std::to_string(v.category) : std::string()) +
           "\">Change these items</a> · <a href=\"/items/import\">Import CSV</a> · "
           "<a href=\"/items/export.csv\">Export CSV</a>";
  out += "</form>";
  if (v.items.empty())
    return out + (v.total > 0 ? "<p>There is no such page of the matches.</p>"
                              : "<p>No items match.</p>");
  const std::int64_t first = (v.page - 1) * v.pageSize + 1;
  const std::int64_t total =
      std::max(v.total, first - 1 + static_cast<std::int64_t>(v.items.size()));
  out += "<p class=\"count\">" + std::to_string(total) + (total == 1 ? " item" : " items") +
         (v.query.empty() && v.category < 0 ? "" : " match") + "; " + std::to_string(first) + "-" +
         std::to_string(first + static_cast<std::int64_t>(v.items.size()) - 1) + " shown.</p>";
  out += Pager(v);
  out += "<div class=\"scroll\"><table class=\"stack\"><thead><tr>" +
         SortHeading(v, "number", "Number", true) +
         SortHeading(v, "description", "Description", false) + "<th class=\"num\">Category</th>" +
         SortHeading(v, "price", "Retail", true) + SortHeading(v, "stock", "Stock", true) +
         "<th>SKU 1</th><th>Order code</th></tr></thead><tbody>";
  for (const ItemRow& r : v.items) {
    const std::string n = std::to_string(r.number);
    out += "<tr><td class=\"num\" data-label=\"Number\"><a href=\"/items/edit?number=" + n + "\">" +
           n + "</a></td><td data-label=\"Description\">" + Escape(r.description) +
           "</td><td class=\"num\" data-label=\"Category\">" + std::to_string(r.category) +
           "</td><td class=\"num\" data-label=\"Retail\">" + Money(r.retailPrice) +
           "</td><td class=\"num\" data-label=\"Stock\">" + std::to_string(r.stock) +
           "</td><td data-label=\"SKU 1\">" + Escape(r.sku[0]) +
           "</td><td data-label=\"Order code\">" + Escape(r.orderCode) + "</td></tr>";
  }
  out += "</tbody></table></div>" + Pager(v);
  return out;
}

std::string RenderItemEdit(const ItemEditView& v, const std::string& csrf) {
  return RenderItemEdit(v, csrf, ItemColumns());
}

std::string RenderItemEdit(const ItemEditView& v, const std::string& csrf,
                           const std::vector<CsvColumn<ItemRow>>& cols) {
  if (!v.mayChange) {
    // Looking up only: the values, and no form that the server would refuse.
    std::string out = "<table class=\"record\">";
    for (const auto& c : cols)
      out += "<tr><th>" + Escape(FieldLabel(*c.field)) + "</th><td>" + Escape(c.format(v.shown)) +
             "</td></tr>";
    return out +
           "</table><p><a href=\"/items/stock-history?number=" + std::to_string(v.shown.number) +
           "\">Stock history</a> · <a href=\"/items\">Back to the items</a></p>";
  }
  std::string out = ConflictTable(v.conflicts) + ProblemList(v.problems);
  std::set<std::string> bad;
  for (const auto& p : v.problems) bad.insert(p.column);
  out += "<form method=\"post\" action=\"/items/save\">" + CsrfField(csrf) +
         Hidden("new", v.isNew ? "1" : "0") + "<div class=\"grid\">";
  for (const auto& c : cols) {
    const std::string name = c.name;
    const std::string value = c.format(v.shown);
    const std::string text = FieldLabel(*c.field);
    const std::string mark = bad.count(name) ? " aria-invalid=\"true\"" : "";
    if (!c.field->editable) {
      out += "<label>" + Escape(text) + " <input type=\"text\" value=\"" + Escape(value) +
             "\" readonly><small>changed by adjustments below</small></label>";
      continue;
    }
    if (!v.isNew) {
      const std::string was =
          v.keepOpened ? Field(v.openedForm, "was_" + name) : c.format(v.opened);
      out += Hidden("was_" + name, was);
    }
    if (name == "number" && !v.isNew) {
      out += "<label>" + Escape(text) + " <input type=\"text\" name=\"number\" value=\"" +
             Escape(value) + "\" readonly></label>";
    } else if (c.field->kind == FieldKind::kFlag) {
      out += "<label>" + Escape(text) + " <select name=\"" + Escape(name) + "\"" + mark + ">" +
             "<option value=\"0\"" + (value == "0" ? " selected" : "") + ">No</option>" +
             "<option value=\"1\"" + (value == "1" ? " selected" : "") +
             ">Yes</option></select></label>";
    } else {
      out += TextInput(name, text, value, mark.empty() ? "" : mark.substr(1));
    }
  }
  out +=
      "</div><p><button type=\"submit\">Save</button> <a href=\"/items\">Back to the "
      "items</a></p></form>";
  if (!v.isNew) {
    const std::string n = std::to_string(v.shown.number);
    out += "<p class=\"muted\">No longer sold? <a href=\"/items/retire?number=" + n +
           "\">Retire the item</a> (its sales stay) · <a href=\"/items/delete?number=" + n +
           "\">Delete it</a> (only if it never sold) · <a href=\"/items/retired\">Retired "
           "items</a></p>";
  }
  if (!v.isNew) {
    out += "<p><a href=\"/items/stock-history?number=" + std::to_string(v.shown.number) +
           "\">Stock history</a></p>";
  }
  if (!v.isNew) {
    out +=
        "<h2>Stock adjustment</h2><form class=\"search\" method=\"post\" action=\"/items/stock\">" +
        CsrfField(csrf) + Hidden("number", std::to_string(v.shown.number)) +
        "<label>Change (+ received, - lost) <input type=\"text\" name=\"delta\" "
        "inputmode=\"numeric\" value=\"" +
        Escape(v.stockDelta) +
        "\"></label><label>Reason <input type=\"text\" name=\"reason\" size=\"40\" value=\"" +
        Escape(v.stockReason) + "\"></label><button type=\"submit\">Adjust stock</button></form>";
  }
  return out;
}

std::string RenderImportForm(const std::string& csrf) {
  std::string cols;
  for (const std::string& c : ItemCsvColumns()) cols += (cols.empty() ? "" : ", ") + c;
  return "<form method=\"post\" action=\"/items/import\" enctype=\"multipart/form-data\">" +
         CsrfField(csrf) +
         "<p><label>CSV file (UTF-8) <input type=\"file\" name=\"file\" accept=\".csv,text/csv\" "
         "required></label></p><p><label><input type=\"checkbox\" name=\"set_stock\" "
         "value=\"1\"> Set the stock of known items to the file's stock column (recorded as "
         "stock adjustments)</label></p><p><button type=\"submit\">Import</button></p></form>"
         "<p class=\"muted\">The first line names the columns (number and description are "
         "required): " +
         Escape(cols) +
         ". A new number adds the item; a known one gets only the columns the file has (its "
         "stock only with the box above). Any bad value stops the import and nothing is "
         "stored.</p>";
}

std::string RenderImportProgress(const ImportProgress& p, const std::string& id,
                                 const std::string&) {
  std::string out;
  if (!p.finished) {
    // Without scripts: the page asks again every second until the import is done.
    out += "<meta http-equiv=\"refresh\" content=\"1;url=/items/import?job=" + Escape(id) + "\">";
  }
  const std::string total = std::to_string(p.total == 0 ? 1 : p.total);
  out += "<p><progress max=\"" + total + "\" value=\"" +
         std::to_string(p.finished && !p.failed ? (p.total == 0 ? 1 : p.total) : p.done) +
         "\"></progress></p><p>" + std::to_string(p.done) + " of " + std::to_string(p.total) +
         " rows stored" + (p.finished ? "." : "…") + "</p>";
  if (p.finished)
    out +=
        "<p><a href=\"/items\">Back to the items</a> · <a href=\"/items/import\">Import another "
        "file</a></p>";
  return out;
}

}  // namespace orvo::web
