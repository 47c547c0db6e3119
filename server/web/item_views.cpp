// HTML of the item pages.
#include <set>

#include "csv/shop_csv.h"
#include "web/html.h"
#include "web/views.h"

namespace orvo::web {

// An empty list gives an empty string, so RenderItemEdit can put the result in front of its form
// without a test and no bare list appears. Column and message are escaped here, so callers pass
// plain text.
std::string ProblemList(const std::vector<FieldProblem>& problems) {
  if (problems.empty()) return {};
  std::string out = "<ul class=\"problems\">";
  for (const auto& p : problems)
    out += "<li><b>" + Escape(p.column) + "</b>: " + Escape(p.message) + "</li>";
  return out + "</ul>";
}

// Shows one row for each conflicting field, with before in the middle column and after in the
// last. Without conflicts it returns an empty string, as ProblemList does.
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

std::string RenderItemList(const ItemListView& v, const std::string&) {
  std::string out =
      "<form class=\"search\" method=\"get\" action=\"/items\">"
      "<label>Find <input type=\"search\" name=\"q\" value=\"" +
      Escape(v.query) + "\"></label><label>by <select name=\"by\">";
  // Each pair deduces to two const char pointers, so the braces form one list despite the
  // different text lengths. The value equal to v.by is marked selected, which keeps the user's
  // choice after a search; an unknown v.by marks none.
  for (auto [value, label] : {std::pair{"description", "description (begins with)"},
                              std::pair{"number", "number"}, std::pair{"sku", "SKU (contains)"}}) {
    out += std::string("<option value=\"") + value + "\"" + (v.by == value ? " selected" : "") +
           ">" + label + "</option>";
  }
  out +=
      "</select></label><button type=\"submit\">Search</button>"
      " <a href=\"/items/edit\">New item</a> · <a href=\"/items/import\">Import CSV</a> · "
      "<a href=\"/items/export.csv\">Export CSV</a></form>";
  // The search form is already in out, so a search without hits still leaves the user a way to try
  // again.
  if (v.items.empty()) return out + "<p>No items match.</p>";
  out +=
      "<table><tr><th class=\"num\">Number</th><th>Description</th><th class=\"num\">Category</th>"
      "<th class=\"num\">Retail</th><th class=\"num\">Stock</th><th>SKU 1</th><th>Order "
      "code</th></tr>";
  for (const ItemRow& r : v.items) {
    const std::string n = std::to_string(r.number);
    out += "<tr><td class=\"num\"><a href=\"/items/edit?number=" + n + "\">" + n + "</a></td><td>" +
           Escape(r.description) + "</td><td class=\"num\">" + std::to_string(r.category) +
           "</td><td class=\"num\">" + Money(r.retailPrice) + "</td><td class=\"num\">" +
           std::to_string(r.stock) + "</td><td>" + Escape(r.sku[0]) + "</td><td>" +
           Escape(r.orderCode) + "</td></tr>";
  }
  out += "</table>";
  // The note appears for an empty query with exactly 50 rows; 49 rows show none. The number stands
  // in both the test and the text, so change them together, along with the limit that fills
  // v.items.
  if (v.query.empty() && v.items.size() == 50)
    out += "<p class=\"muted\">The first 50 items; search to find others.</p>";
  return out;
}

std::string RenderItemEdit(const ItemEditView& v, const std::string& csrf) {
  return RenderItemEdit(v, csrf, ItemColumns());
}

// Builds the form from the column list, so a column added to cols gets its input here without
// further code. Conflicts and problems come before the form, and the inputs show v.shown.
std::string RenderItemEdit(const ItemEditView& v, const std::string& csrf,
                           const std::vector<CsvColumn<ItemRow>>& cols) {
  std::string out = ConflictTable(v.conflicts) + ProblemList(v.problems);
  std::set<std::string> bad;
  // Gathers the column names that have a problem so that their inputs can be marked below. Several
  // problems on one column collapse into a single entry.
  for (const auto& p : v.problems) bad.insert(p.column);
  out += "<form method=\"post\" action=\"/items/save\">" + CsrfField(csrf) +
         Hidden("new", v.isNew ? "1" : "0") + "<div class=\"grid\">";
  for (const auto& c : cols) {
    const std::string name = c.name;
    const std::string value = c.format(v.shown);
    const std::string text = FieldLabel(*c.field);
    const std::string mark = bad.count(name) ? " aria-invalid=\"true\"" : "";
    // This input has no name, so the browser does not send it, and the continue also skips its
    // was_ field. A save therefore carries nothing for a column that is not editable.
    if (!c.field->editable) {
      out += "<label>" + Escape(text) + " <input type=\"text\" value=\"" + Escape(value) +
             "\" readonly><small>changed by adjustments below</small></label>";
      continue;
    }
    if (!v.isNew) {
      // The hidden was_ field carries the value the user first saw, beside the one now in the
      // input. With keepOpened it is copied from the form sent before; taking it from v.opened
      // instead would replace what the user started from.
      const std::string was =
          v.keepOpened ? Field(v.openedForm, "was_" + name) : c.format(v.opened);
      out += Hidden("was_" + name, was);
    }
    // The number identifies an existing item, so it is readonly. Unlike a disabled input, a
    // readonly one is still sent with the form.
    if (name == "number" && !v.isNew) {
      out += "<label>" + Escape(text) + " <input type=\"text\" name=\"number\" value=\"" +
             Escape(value) + "\" readonly></label>";
    } else if (c.field->kind == FieldKind::kFlag) {
      out += "<label>" + Escape(text) + " <select name=\"" + Escape(name) + "\"" + mark + ">" +
             "<option value=\"0\"" + (value == "0" ? " selected" : "") + ">No</option>" +
             "<option value=\"1\"" + (value == "1" ? " selected" : "") +
             ">Yes</option></select></label>";
    } else {
      // mark begins with a space for use inside the select tag, and substr(1) drops it for
      // TextInput. The empty test is needed because substr(1) on an empty string throws.
      out += TextInput(name, text, value, mark.empty() ? "" : mark.substr(1));
    }
  }
  out +=
      "</div><p><button type=\"submit\">Save</button> <a href=\"/items\">Back to the "
      "items</a></p></form>";
  // The adjustment is a form of its own, placed after the first is closed because HTML forms
  // cannot nest. A new item has no number to adjust yet, so it gets none.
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
  // The separator goes before each name but the first, giving text such as "number, description".
  for (const std::string& c : ItemCsvColumns()) cols += (cols.empty() ? "" : ", ") + c;
  // The multipart encoding is what makes the browser send the file's content and not just its
  // name. An unticked set_stock box sends no field at all.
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
  // A progress bar needs a max above zero, so an import of no rows uses 1.
  const std::string total = std::to_string(p.total == 0 ? 1 : p.total);
  // While running, 30 of 120 rows gives value 30 and max 120. A finished import fills the bar,
  // even with no rows, where value and max are both 1 and the text reads "0 of 0". A failed one
  // leaves the bar at done.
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
