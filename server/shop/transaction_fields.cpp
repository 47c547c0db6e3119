// The transaction and line fields: SQL column and row member of each, written once.
#include "shop/transaction_fields.h"

#include "shop/field_sql.h"
#include "store/statement.h"

namespace orvo {
namespace {

using T = TransactionRow;
using L = TransactionLineRow;
using K = FieldKind;
constexpr std::int64_t kMax = INT64_MAX;

// The kind is stored as "sale" or "refund".
constexpr FieldAccess<T> Kind() {
  // getText returns a reference, so both texts are static; a local string would be gone when the
  // caller reads it. On reading, any text other than "refund" counts as a sale.
  FieldAccess<T> a;
  a.getText = [](const T& t) -> const std::string& {
    static const std::string sale = "sale", refund = "refund";
    return t.refund ? refund : sale;
  };
  a.setText = [](T& t, const std::string& kind) { t.refund = kind == "refund"; };
  return a;
}

// The count of lines is stored for reports; read back, the lines themselves count.
constexpr FieldAccess<T> LineCount() {
  // The setter drops the value, yet the column must have one so that the fields after it are read
  // from their own places. A head read without its lines has an empty t.lines, and binding it
  // again would write a count of 0.
  FieldAccess<T> a;
  a.getWhole = [](const T& t) { return static_cast<std::int64_t>(t.lines.size()); };
  a.setWhole = [](T&, std::int64_t) {};
  return a;
}

// The lower bound is 0 unless given; the transaction's number passes 1, so 0 stays free to mean no
// transaction.
template <typename Row>
RowField<Row> Whole(const char* column, FieldAccess<Row> a, std::int64_t lo = 0,
                    std::int64_t hi = kMax) {
  return {column, column, K::kWhole, lo, hi, nullptr, false, true, a};
}
template <typename Row>
RowField<Row> Money(const char* column, FieldAccess<Row> a) {
  return {column, column, K::kMoney, -1, 0, nullptr, false, true, a};
}
template <typename Row>
RowField<Row> Text(const char* column, FieldAccess<Row> a) {
  return {column, column, K::kText, 0, 255, nullptr, false, true, a};
}

// The two leading columns are not in the field table, so their order here must match the order in
// which BindTransactionLine adds them.
std::string LinesColumns() {
  return "transaction_number, line, " + ColumnList(TransactionLineFields(), true);
}

}  // namespace

// The order of the entries sets the order of the columns in the insert and the select, and also
// the order in which values are bound and read. A field can therefore be moved here without
// touching the SQL, but a new one needs its column in transactions.
const FieldTable<TransactionRow>& TransactionFields() {
  static const FieldTable<T> table = [] {
    FieldTable<T> t = {
        Whole("number", Member<&T::number>(), 1),
        Text("kind", Kind()),
        Text("computer", Member<&T::computer>()),
        Whole("proposed_number", Member<&T::proposedNumber>()),
        Text("committed_at", Member<&T::committedAt>()),
        Whole("customer", Member<&T::customer>()),
        Text("customer_name", Member<&T::customerName>()),
        Whole("clerk", Member<&T::clerk>()),
        Whole("line_count", LineCount()),
        Money("total_nontaxable", Member<&T::totalNontaxable>()),
        Money("total_taxable", Member<&T::totalTaxable>()),
        Money("subtotal", Member<&T::subtotal>()),
        Money("total_tax1", Member<&T::totalTax1>()),
        Money("total_tax2", Member<&T::totalTax2>()),
        Money("total_cost", Member<&T::totalCost>()),
        Money("grand_total", Member<&T::grandTotal>()),
        Money("total_discount", Member<&T::totalDiscount>()),
        Money("paid_cash", Member<&T::paidCash>()),
        Money("paid_eft", Member<&T::paidEft>()),
        Money("paid_eft_other", Member<&T::paidEftOther>()),
        Money("paid_cheque", Member<&T::paidCheque>()),
        Money("balance_before", Member<&T::balanceBefore>()),
        Money("balance_after", Member<&T::balanceAfter>()),
        Text("payment_type", Member<&T::paymentType>()),
        Text("till_time", Member<&T::tillTime>()),
        Text("till_date", Member<&T::tillDate>()),
        Text("note", Member<&T::note>()),
        Whole("repayment_form", Member<&T::repaymentForm>()),
        Whole("items_faulty", Member<&T::itemsFaulty>()),
        Text("till", Member<&T::till>()),
        {"enrolled", "enrolled", K::kFlag, 0, 1, nullptr, false, true, Member<&T::enrolled>()},
        Whole("stored_ms", Member<&T::storedMs>()),
        Text("peer_address", Member<&T::peerAddress>()),
        {"inconsistent", "inconsistent", K::kFlag, 0, 1, nullptr, false, true,
         Member<&T::inconsistent>()},
    };
    // Clearing written leaves replays out of the insert's columns and values, while the select
    // still reads it.
    RowField<T> replays = Whole("replays", Member<&T::replays>());
    replays.written = false;
    t.push_back(replays);
    return t;
  }();
  return table;
}

// These nine fields follow the transaction's number and the line's index in each inserted row.
const FieldTable<TransactionLineRow>& TransactionLineFields() {
  static const FieldTable<L> table = {
      Whole("item", Member<&L::item>()),
      Text("description", Member<&L::description>()),
      Money("nontaxable", Member<&L::nontaxable>()),
      Money("taxable", Member<&L::taxable>()),
      Money("tax1", Member<&L::tax1>()),
      Money("tax2", Member<&L::tax2>()),
      Money("cost", Member<&L::cost>()),
      Money("discount", Member<&L::discount>()),
      Money("total", Member<&L::total>()),
  };
  return table;
}

// The extra one is the fingerprint: 34 written fields make 35 parameters, with the fingerprint as
// ?35.
int TransactionInsertParameters() {
  static const int n = OwnFieldCount(TransactionFields()) + 1;
  return n;
}

const std::string& TransactionInsertSql() {
  static const std::string sql = "INSERT INTO transactions(" +
                                 ColumnList(TransactionFields(), true) + ", fingerprint) VALUES(" +
                                 Placeholders(TransactionInsertParameters()) + ")";
  return sql;
}

// Two more than the fields, for the transaction's number and the line's index: 9 and 2 make 11 per
// line, so an insert of three lines takes 33 parameters.
int TransactionLineParameters() {
  static const int n = OwnFieldCount(TransactionLineFields()) + 2;
  return n;
}

// Ends after VALUES, so that the caller can append a group of placeholders for each line and
// insert them all in one statement.
const std::string& TransactionLinesInsertHead() {
  static const std::string sql = "INSERT INTO transaction_lines(" + LinesColumns() + ") VALUES ";
  return sql;
}

// The trailing space lets callers append their WHERE directly. Rows must be read with the same
// field table, since values are matched by position and not by name.
const std::string& TransactionSelectSql() {
  static const std::string sql =
      "SELECT " + SelectList(TransactionFields()) + " FROM transactions ";
  return sql;
}

const std::string& TransactionLinesSelectSql() {
  static const std::string sql =
      "SELECT " + SelectList(TransactionLineFields()) + " FROM transaction_lines ";
  return sql;
}

// Leaves the last parameter of TransactionInsertSql open; the caller binds the fingerprint after
// this call and before running the statement.
void BindTransactionFields(Statement& q, const TransactionRow& t) {
  BindFields(TransactionFields(), q, t);
}

// add takes no position, so each value goes after the one before it. The number and index must
// come first, and several lines can be bound in turn to one statement.
void BindTransactionLine(Statement& q, std::int64_t number, std::int64_t index,
                         const TransactionLineRow& line) {
  q.add(number).add(index);
  BindFields(TransactionLineFields(), q, line);
}

}  // namespace orvo
