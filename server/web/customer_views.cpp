// HTML of the customer pages: the list, the edit form, the account with its payments and
// corrections, the balance history, and the CSV import's preview.
#include "web/customer_views.h"

#include <set>

#include "csv/shop_csv.h"
#include "shop/account_payments.h"
#include "web/html.h"
#include "web/views.h"

namespace orvo::web {

// Builds the HTML of the customer pages as strings from view structs filled beforehand; what a
// user may see or do is read from flags in the view, not worked out here. Text from records and
// forms passes through Escape, amounts through Money, and each posting form carries the csrf
// field. The edit page is joined from AccountForms above the details and History below them, both
// left out for a new customer. The import takes two pages: the first posts a file, and the preview
// then posts back only the upload's key and the csrf token, not the rows.
std::string RenderCustomerList(const CustomerListView& v) {
  std::string out =
      "<form class=\"search\" method=\"get\" action=\"/customers\"><label>Name contains, or "
      "number <input type=\"search\" name=\"q\" value=\"" +
      Escape(v.query) + "\"></label><button type=\"submit\">Search</button>";
  // These are plain links inside the search form, so they do not carry the text typed there: the
  // export link has no q parameter.
  if (v.mayManage)
    out +=
        " <a href=\"/customers/edit\">New customer</a> <a href=\"/customers/export.csv\">Export "
        "CSV</a> <a href=\"/customers/import\">Import CSV</a>";
  out += "</form>";
  // Returning after the form is closed keeps the search box and its query on the page, so the user
  // can change a search that found nothing.
  if (v.customers.empty()) return out + "<p>No customers match.</p>";
  out +=
      "<table class=\"stack\"><thead><tr><th class=\"num\">Number</th><th>Name</th><th>Town</th>"
      "<th>Telephone</th><th class=\"num\">Balance</th><th class=\"num\">Credit limit</th>"
      "<th>Card 1</th></tr></thead><tbody>";
  for (const CustomerRow& c : v.customers) {
    const std::string n = std::to_string(c.number);
    // Each data-label repeats its column's heading, so a renamed column has to change in both
    // places. The number needs no Escape, since std::to_string yields no markup characters.
    out += "<tr><td class=\"num\" data-label=\"Number\"><a href=\"/customers/edit?number=" + n +
           "\">" + n + "</a></td><td data-label=\"Name\">" + Escape(c.name) +
           "</td><td data-label=\"Town\">" + Escape(c.town) + "</td><td data-label=\"Telephone\">" +
           Escape(c.telephone) + "</td><td class=\"num\" data-label=\"Balance\">" +
           Money(c.balance) + "</td><td class=\"num\" data-label=\"Credit limit\">" +
           Money(c.creditLimit) + "</td><td data-label=\"Card 1\">" + Escape(c.card1) +
           "</td></tr>";
  }
  return out + "</tbody></table>";
}

namespace {

// An option is selected only on an exact match. If `chosen` matches none of them, as with an empty
// payForm, the browser shows the list's first option, here Cash.
std::string Option(const std::string& value, const std::string& caption,
                   const std::string& chosen) {
  return "<option value=\"" + Escape(value) + "\"" + (value == chosen ? " selected" : "") + ">" +
         Escape(caption) + "</option>";
}

// Yields nothing for an empty reason, so the forms can splice it in without a test of their own.
std::string Refusal(const std::string& why) {
  return why.empty() ? "" : "<p class=\"error\">" + Escape(why) + "</p>";
}

// The account: its balance, the payment form (clerks too) and the correction (managers).
std::string AccountForms(const CustomerEditView& v, const std::string& csrf) {
  // Both forms post this as a hidden field and the statement link carries it, so each request
  // names its customer by itself.
  const std::string n = std::to_string(v.shown.number);
  std::string out =
      "<h2 id=\"account\">Account</h2><div class=\"cards\"><div class=\"card\">"
      "Balance<b id=\"balance\">" +
      Money(v.shown.balance) + "</b></div><div class=\"card\">Credit limit<b>" +
      Money(v.shown.creditLimit) + "</b></div></div><p><a href=\"/customers/statement?number=" + n +
      "\">Statement</a></p>";
  // The payment's kind, amount and note are filled in again from the view, next to payError. The
  // amount is echoed as text and not through Money, so an entry that is not a number comes back
  // just as it was typed.
  if (v.mayTakePayments) {
    out += "<form method=\"post\" action=\"/customers/payment\" id=\"payment\">" + CsrfField(csrf) +
           Hidden("number", n) + "<fieldset><legend>Take a payment</legend>" + Refusal(v.payError) +
           "<div class=\"grid\"><label>Paid by "
           "<select name=\"form\">" +
           Option("cash", "Cash", v.payForm) + Option("cheque", "Cheque", v.payForm) +
           Option("card", "Card", v.payForm) +
           "</select></label><label>Amount <input type=\"text\" name=\"amount\" "
           "inputmode=\"decimal\" autocomplete=\"off\" placeholder=\"12.50\" value=\"" +
           Escape(v.payAmount) +
           "\" required></label><label>Note <input type=\"text\" name=\"note\" maxlength=\"80\" "
           "value=\"" +
           Escape(v.payNote) +
           "\"><small>optional, such as the cheque's number</small></label></div><p><button "
           "type=\"submit\">Take the payment</button></p><p class=\"muted\">The payment lowers "
           "the balance.</p></fieldset></form>";
  }
  // Tested apart from mayTakePayments, so a user can get either form, both or neither. fixError is
  // kept separate from payError so that a refusal shows inside the form it belongs to. The amount
  // carries its own sign: -5.00 on a balance of 20.00 is meant to leave 15.00.
  if (v.mayCorrect) {
    out +=
        "<form method=\"post\" action=\"/customers/correction\" "
        "id=\"correction\">" +
        CsrfField(csrf) + Hidden("number", n) + "<fieldset><legend>Correct the balance</legend>" +
        Refusal(v.fixError) +
        "<div class=\"grid\"><label>By "
        "<input type=\"text\" name=\"amount\" inputmode=\"decimal\" autocomplete=\"off\" "
        "placeholder=\"-5.00\" value=\"" +
        Escape(v.fixAmount) +
        "\" required><small>a plus amount raises the balance, a minus amount lowers "
        "it</small></label><label>Reason <input type=\"text\" name=\"reason\" maxlength=\"80\" "
        "value=\"" +
        Escape(v.fixReason) +
        "\" required></label></div><p><button type=\"submit\">Correct the "
        "balance</button></p></fieldset></form>";
  }
  return out;
}

// Rows appear in the order of the vector; nothing is sorted here, so the caller settles the order.
std::string History(const std::vector<AccountEntry>& history) {
  std::string out = "<h2>Balance history</h2>";
  if (history.empty()) return out + "<p>No sales, refunds or payments for this customer.</p>";
  out +=
      "<table class=\"stack\" id=\"history\"><thead><tr><th>When</th><th>What</th><th "
      "class=\"num\">Transaction</th><th class=\"num\">Amount</th><th class=\"num\">Balance "
      "before</th><th class=\"num\">Balance after</th><th>Note</th></tr></thead><tbody>";
  for (const AccountEntry& e : history) {
    // An entry that does not move the account gets three blank amount cells, so it cannot be read
    // as a movement of 0.00.
    out += "<tr><td data-label=\"When\">" + Escape(LocalTimeText(e.at)) +
           "</td><td data-label=\"What\">" + Escape(e.what) +
           "</td><td class=\"num\" data-label=\"Transaction\">" + Escape(e.reference) +
           "</td><td class=\"num\" data-label=\"Amount\">" +
           (e.movesAccount ? Money(e.amount) : "") +
           "</td><td class=\"num\" data-label=\"Balance before\">" +
           (e.movesAccount ? Money(e.balanceBefore) : "") +
           "</td><td class=\"num\" data-label=\"Balance after\">" +
           (e.movesAccount ? Money(e.balanceAfter) : "") + "</td><td data-label=\"Note\">" +
           Escape(e.detail) + "</td></tr>";
  }
  return out + "</tbody></table>";
}

}  // namespace

std::string RenderCustomerEdit(const CustomerEditView& v, const std::string& csrf) {
  std::string out = ConflictTable(v.conflicts) + ProblemList(v.problems);
  // The account first: taking a payment is what most visits are for.
  if (!v.isNew) out += AccountForms(v, csrf) + "<h2>Details</h2>";
  // The form's opening tag here and its closing tag after the grid hang on the same flag and must
  // stay paired. HTML forms cannot nest, so the account's forms have to be closed before this one
  // opens.
  if (v.mayEdit)
    out += "<form method=\"post\" action=\"/customers/save\">" + CsrfField(csrf) +
           Hidden("new", v.isNew ? "1" : "0");
  out += "<div class=\"grid\">";
  // The fields come from the column table, so their order on the page is the table's order.
  for (const auto& c : CustomerColumns()) {
    const std::string name = c.name;
    const bool card = name == "card1" || name == "card2";
    std::string value = c.format(v.shown);
    // Such inputs have no name attribute, so the browser does not post them. A column without a
    // `field` counts as editable here. Without mayEdit every column takes this branch, but the
    // small note appears only where the column itself is not editable.
    if ((c.field && !c.field->editable) || !v.mayEdit) {
      out += "<label>" + Escape(name) + " <input type=\"text\" value=\"" + Escape(value) +
             "\" readonly>" +
             (c.field && !c.field->editable
                  ? "<small>kept by the server from sales and payments</small>"
                  : "") +
             "</label>";
      continue;
    }
    if (!v.isNew) {
      // An existing customer's form posts an earlier value beside each editable one, as was_card1
      // beside card1. With keepOpened that value is taken from the form already sent, so a page
      // shown again carries on its old starting values instead of switching to those of v.opened.
      const std::string was =
          v.keepOpened ? Field(v.openedForm, "was_" + name) : c.format(v.opened);
      out += Hidden("was_" + name, was);
    }
    // An existing customer's number is readonly but keeps its name attribute, so it is still
    // posted with the form; a disabled input would not be.
    if (name == "number") {
      out += "<label>Number <input type=\"text\" name=\"number\" value=\"" + Escape(value) + "\"" +
             (v.isNew ? "" : " readonly") + "></label>";
    } else if (card) {
      // The formatted card is shown only as a placeholder, which browsers do not submit, so an
      // untouched field posts an empty value. As empty means "keep", removal needs a signal of its
      // own: remove_card1 is posted only when its box is ticked.
      out += "<label>" + Escape(name) + " <input type=\"text\" name=\"" + name +
             "\" value=\"\" autocomplete=\"off\" placeholder=\"" +
             Escape(value.empty() ? "none" : value) +
             "\"><small>empty keeps it; <input type=\"checkbox\" name=\"remove_" + name +
             "\" value=\"1\"> remove</small></label>";
    } else {
      out += TextInput(name, name, value);
    }
  }
  out += "</div>";
  if (v.mayEdit)
    out +=
        "<p><button type=\"submit\">Save</button> <a href=\"/customers\">Back to the "
        "customers</a></p></form>";
  else
    out += "<p><a href=\"/customers\">Back to the customers</a></p>";
  if (v.isNew) return out;
  return out + History(v.history);
}

std::string RenderCustomerImportForm(const std::string& csrf) {
  std::string cols;
  // The separator goes before each name but the first, so two columns a and b give "a, b".
  for (const std::string& c : CustomerCsvColumns()) cols += (cols.empty() ? "" : ", ") + c;
  // The multipart encoding is what makes a browser send the file's content; with the default
  // encoding it would send only the file's name.
  return "<form method=\"post\" action=\"/customers/import\" enctype=\"multipart/form-data\">" +
         CsrfField(csrf) +
         "<p><label>CSV file (UTF-8) <input type=\"file\" name=\"file\" accept=\".csv,text/csv\" "
         "required></label></p><p><button type=\"submit\">Preview</button></p></form><p "
         "class=\"muted\">The first line names the columns: " +
         Escape(cols) +
         ". A new number adds the customer; a known one is replaced by the file's row, but "
         "keeps its balance, purchases, count of sales and last use (sales, refunds and "
         "payments move them). A card column holding the masked form an export writes keeps "
         "the stored card. Any bad value stops the import and nothing is stored.</p>";
}

std::string RenderCustomerImportPreview(const CustomerImportPreview& p, const std::string& csrf) {
  std::string out = "<p>" + std::to_string(p.added) + " new customer(s), " +
                    std::to_string(p.replaced) + " known customer(s) replaced, " +
                    std::to_string(p.unchanged) +
                    " unchanged. Nothing is stored until you import.</p>";
  // Without rows only the table is left out; the counts above and the form below are still
  // written.
  if (!p.rows.empty()) {
    out +=
        "<table class=\"stack\"><thead><tr><th class=\"num\">Number</th><th>Name</th><th>Town"
        "</th><th>Import</th></tr></thead><tbody>";
    for (const CustomerImportPreview::Row& r : p.rows)
      out += "<tr><td class=\"num\" data-label=\"Number\">" + std::to_string(r.number) +
             "</td><td data-label=\"Name\">" + Escape(r.name) + "</td><td data-label=\"Town\">" +
             Escape(r.town) + "</td><td data-label=\"Import\">" + Escape(r.what) + "</td></tr>";
    out += "</tbody></table>";
    // The counts cover more than the rows held when the preview was cut short. With 10 added, 5
    // replaced, 200 unchanged and 100 rows, 215 > 100 and the line says "The first 100 rows."
    if (p.added + p.replaced + p.unchanged > p.rows.size())
      out += "<p class=\"muted\">The first " + std::to_string(p.rows.size()) + " rows.</p>";
  }
  // The button counts only customers that would change: 3 added, 2 replaced and 40 unchanged give
  // "Import 5 customer(s)".
  return out + "<form method=\"post\" action=\"/customers/import/apply\">" + CsrfField(csrf) +
         Hidden("upload", p.upload) + "<p><button type=\"submit\">Import " +
         std::to_string(p.added + p.replaced) +
         " customer(s)</button> <a href=\"/customers/import\">Choose another file</a></p></form>";
}

}  // namespace orvo::web
