// Rendering of the pages: data in, escaped HTML out. No database and no request here.
#pragma once

#include <array>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shop/offline_sales.h"
#include "shop/shop_rows.h"
#include "shop/till_sales.h"
#include "shop/till_store.h"
#include "shop/web_user_store.h"
#include "web/import_jobs.h"
#include "web/row_form.h"
#include "web/sales_summary.h"
#include "web/statement_report.h"

namespace orvo::web {

struct ItemListView {
  std::string query;
  int category = -1;            // -1: any
  std::string sort = "number";  // number, description, price or stock
  bool descending = false;
  std::int64_t page = 1, pageSize = 50;
  std::int64_t total = 0;      // every match
  std::vector<ItemRow> items;  // this page's
  std::array<std::string, 18> categoryCodes;
  bool mayChange = true;  // false: no links to new items, import or export
};
// The list's address with one of its settings changed (for sorting and paging links).
std::string ItemListLink(const ItemListView& v, const std::string& sort, bool descending,
                         std::int64_t page);
struct ItemEditView {
  bool isNew = false;
  ItemRow shown;            // the values in the fields
  ItemRow opened;           // the stored values the form is based on (its was_ fields)
  bool keepOpened = false;  // take the was_ fields from openedForm instead
  FormFields openedForm;
  std::vector<FieldProblem> problems;
  std::vector<FieldChange> conflicts;
  std::string notice, error, stockDelta, stockReason;
  bool mayChange = true;  // false: the values shown, no form
};
std::string RenderItemList(const ItemListView& v, const std::string& csrf);
std::string RenderItemEdit(const ItemEditView& v, const std::string& csrf);
// The same form over the columns of another item field table.
std::string RenderItemEdit(const ItemEditView& v, const std::string& csrf,
                           const std::vector<CsvColumn<ItemRow>>& cols);
std::string RenderImportForm(const std::string& csrf);
std::string RenderImportProgress(const ImportProgress& p, const std::string& id,
                                 const std::string& csrf);

struct CustomerListView {
  bool mayManage = true;  // new customers, export and import
  std::string query;
  std::vector<CustomerRow> customers;
};
// Customers' card numbers are in their masked form (shop/card_numbers.h) in every view.
struct CustomerEditView {
  bool isNew = false;
  CustomerRow shown, opened;
  bool keepOpened = false;
  FormFields openedForm;
  std::vector<FieldProblem> problems;
  std::vector<FieldChange> conflicts;
  std::vector<AccountEntry> history;  // newest first
  bool mayEdit = true;                // a clerk sees the fields without a form
  bool mayTakePayments = true, mayCorrect = true;
  // What was typed into a refused payment or correction, shown again.
  std::string payForm, payAmount, payNote, fixAmount, fixReason;
  std::string payError, fixError;  // why it was refused, beside its form
};
std::string RenderCustomerList(const CustomerListView& v);
std::string RenderCustomerEdit(const CustomerEditView& v, const std::string& csrf);

struct OperatorsView {
  std::vector<OperatorRow> operators;  // PINs are never rendered
  OperatorRow editing;
  bool editingExists = false;
  std::set<int> withoutPin;                     // numbers of the operators with no PIN
  std::map<std::string, std::string> settings;  // for the operators' permissions (stored)
  bool mayChange = true;                        // false: no forms (a manager looks only)
};
std::string RenderOperators(const OperatorsView& v, const std::string& csrf);

struct SettingsView {
  std::map<std::string, std::string> values;  // shown in the fields
  std::map<std::string, std::string> opened;  // the was_ fields
  std::map<std::string, std::string> problems;
  std::vector<FieldChange> conflicts;
};
std::string RenderSettings(const SettingsView& v, const std::string& csrf);

struct TillsView {
  std::vector<TillRow> tills;
  std::map<std::string, std::string> lastSeen;
  std::optional<std::set<std::string>> connected;  // unknown without a running server
  std::map<std::string, TillLastSale> lastSale;
  std::map<std::string, TillWaiting> waiting;  // what each till last said it still holds
  std::time_t now = 0;
};
std::string RenderTills(const TillsView& v, const std::string& csrf);

struct SalesView {
  std::string day;  // yyyy-mm-dd
  std::string previousDay, nextDay;
  SalesSummary summary;
  std::vector<std::pair<std::string, double>> byDay;  // takings of the days up to `day`
  std::map<int, std::string> operatorNames;
  bool onlyInconsistent = false;  // the list shows only sales marked inconsistent
  std::int64_t inconsistent = 0;  // of the day's transactions
  std::int64_t listed = 0;        // in the list: all the day's, or its inconsistent ones
  // The page of the list: transactions [pageStart, pageStart + pageSize) with their lines.
  std::int64_t page = 1, pageSize = 100;
  std::vector<TransactionRow> pageRows;
};
std::string RenderSales(const SalesView& v);

std::string ConflictTable(const std::vector<FieldChange>& conflicts);
// The list of a form's refused fields, each with why.
std::string ProblemList(const std::vector<FieldProblem>& problems);
// The change log, its columns and captions those of `fields`.
std::string RenderChanges(const std::vector<WebChangeRow>& changes,
                          const FieldTable<WebChangeRow>& fields = WebChangeFields());

}  // namespace orvo::web
