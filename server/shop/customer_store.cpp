// SQL of the customers table.
#include "shop/customer_store.h"

#include "platform/base/cp1252.h"
#include "shop/customer_fields.h"
#include "shop/field_sql.h"
#include "shop/field_update.h"

namespace orvo {
namespace {

// Statement texts made from the field table once, at their first use (the connection's cache
// knows a prepared statement by the text's address): `CUSTOMER_SELECT` puts the select list
// (each column named as its field, which the reader resolves) after `before`, `CUSTOMER_SQL`
// the plain column list.
#define CUSTOMER_TEXT(before, list, after)                               \
  ([]() -> const char* {                                                 \
    static const std::string sql = std::string(before) + (list) + after; \
    return sql.c_str();                                                  \
  }())
#define CUSTOMER_SELECT(after) \
  CUSTOMER_TEXT("SELECT ", SelectList(CustomerFields(), "customers."), after)
#define CUSTOMER_SQL(before, after) CUSTOMER_TEXT(before, ColumnList(CustomerFields()), after)

// How many names after the bound a search reads through before it asks the index.
constexpr int kNearbyNames = 256;

CustomerRow ReadCustomer(const Statement& s) {
  CustomerRow r;
  ReadFields(CustomerFields(), s, r);
  return r;
}

Result<std::optional<CustomerRow>> One(Statement* s) {
  std::optional<CustomerRow> row;
  if (s->step()) row = ReadCustomer(*s);
  if (!s->status().ok()) return s->status();
  s->reset();
  return row;
}

}  // namespace

Result<std::optional<CustomerRow>> CustomerByNumber(Connection& c, std::int64_t number) {
  auto s = c.stmt(CUSTOMER_SELECT(" FROM customers WHERE number = ?1"));
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  return One(*s);
}

Result<std::optional<CustomerRow>> CustomerByName(Connection& c, std::string_view partUtf8,
                                                  std::int64_t after) {
  const std::string fold = UpperCaseUtf8ToCp1252(partUtf8);
  // The walk continues after (name, number) of customer `after`, from its place in the order
  // even when it no longer matches or is gone: first the customers of that very name with a
  // higher number, then the names above it.
  std::string from;
  std::int64_t fromNumber = INT64_MIN;
  if (after > 0) {
    auto at = c.stmt("SELECT name_fold FROM customers WHERE number = ?1");
    if (!at.ok()) return at.status();
    (*at)->bind(1, after);
    if ((*at)->step()) from = (*at)->text(0);
    if (!(*at)->status().ok()) return (*at)->status();
    (*at)->reset();
    fromNumber = after;
  }
  if (from.find(fold) != std::string::npos) {
    auto same = c.stmt(
        "SELECT number FROM customers WHERE name_fold = ?1 AND number > ?2 "
        "ORDER BY number LIMIT 1");
    if (!same.ok()) return same.status();
    (*same)->bindBlob(1, from.data(), from.size()).bind(2, fromNumber);
    std::int64_t found = 0;
    if ((*same)->step()) found = (*same)->int64(0);
    if (!(*same)->status().ok()) return (*same)->status();
    (*same)->reset();
    if (found != 0) return CustomerByNumber(c, found);
  }
  // Common parts are met within a few names: look there first, through the name index alone.
  auto near = c.stmt(
      "SELECT number, instr(name_fold, ?2) > 0 FROM customers WHERE name_fold > ?1 "
      "ORDER BY name_fold, number LIMIT ?3");
  if (!near.ok()) return near.status();
  (*near)->bindBlob(1, from.data(), from.size()).bindBlob(2, fold.data(), fold.size());
  (*near)->bind(3, kNearbyNames);
  int seen = 0;
  std::int64_t found = 0;
  while (found == 0 && (*near)->step()) {
    ++seen;
    if ((*near)->int32(1) != 0) found = (*near)->int64(0);
  }
  if (!(*near)->status().ok()) return (*near)->status();
  (*near)->reset();
  if (found != 0) return CustomerByNumber(c, found);
  if (seen < kNearbyNames) return std::optional<CustomerRow>();  // the end of the names
  if (fold.size() < kTrigramLength) {
    // No trigram to look up: go on along the names.
    auto s =
        c.stmt(CUSTOMER_SELECT(" FROM customers WHERE name_fold > ?1 AND instr(name_fold, ?2) > 0 "
                               "ORDER BY name_fold, number LIMIT 1"));
    if (!s.ok()) return s.status();
    (*s)->bindBlob(1, from.data(), from.size()).bindBlob(2, fold.data(), fold.size());
    return One(*s);
  }
  // Rare parts: the trigram index names the few customers that hold it, with their folded
  // names, so that the first of them in name order is found without reading their rows.
  auto s =
      c.stmt("SELECT rowid, name FROM customer_name_search WHERE customer_name_search MATCH ?1",
             "SELECT number, name_fold FROM customers WHERE encode(name_fold, 'escape') LIKE ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, c.postgres() ? TrigramLikePattern(fold) : TrigramPhrase(fold));
  std::string best;
  std::int64_t bestNumber = 0;
  while ((*s)->step()) {
    const std::int64_t number = (*s)->int64(0);
    const std::string name =
        c.postgres() ? (*s)->text(1) : Utf8ToCp1252Strict((*s)->text(1)).value_or(std::string());
    if (name <= from || name.find(fold) == std::string::npos) continue;
    if (bestNumber == 0 || name < best || (name == best && number < bestNumber)) {
      best = name;
      bestNumber = number;
    }
  }
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  if (bestNumber == 0) return std::optional<CustomerRow>();
  return CustomerByNumber(c, bestNumber);
}

Result<std::vector<CustomerRow>> AllCustomers(Connection& c) {
  auto s = c.stmt(CUSTOMER_SELECT(" FROM customers ORDER BY number"));
  if (!s.ok()) return s.status();
  std::vector<CustomerRow> rows;
  while ((*s)->step()) rows.push_back(ReadCustomer(**s));
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return rows;
}

Status UpsertCustomer(Connection& c, const CustomerRow& r) {
  if (!r.card1.empty() || !r.card2.empty())
    return Status::Invalid("a card number must be sealed before it is stored");
  auto s = c.stmt(CUSTOMER_SQL(
      "INSERT OR REPLACE INTO customers(",
      ", name_fold) VALUES(" + Placeholders(OwnFieldCount(CustomerFields()) + 1) + ")"));
  if (!s.ok()) return s.status();
  Statement& q = **s;
  BindFields(CustomerFields(), q, r);
  const std::string fold = UpperCaseUtf8ToCp1252(r.name);
  q.addBlob(fold.data(), fold.size());
  return q.run();
}

Status UpdateCustomerFields(Connection& c, const CustomerRow& r,
                            const std::set<std::string>& names) {
  if ((names.count("card1") && !r.card1.empty()) || (names.count("card2") && !r.card2.empty()))
    return Status::Invalid("a card number must be sealed before it is stored");
  std::vector<std::pair<const char*, std::string>> derived;
  if (names.count("name")) derived.push_back({"name_fold", UpperCaseUtf8ToCp1252(r.name)});
  return UpdateFields(c, "customers", CustomerFields(), r, r.number, names, derived);
}

Result<CustomerBulkLoad> CustomerBulkLoad::Begin(Connection& c) {
  // PostgreSQL's trigram index is kept by the index itself: rows go in as any other write.
  if (c.postgres()) return CustomerBulkLoad(c, {});
  auto lifted = LiftedSchema::Lift(c.db(), {"customers_name_search_insert"});
  if (!lifted.ok()) return lifted.status();
  for (const char* sql :
       {"CREATE TEMP TABLE bulk_customers(number INTEGER PRIMARY KEY)",
        "CREATE TEMP TRIGGER bulk_customers_note AFTER INSERT ON main.customers BEGIN "
        "INSERT OR IGNORE INTO bulk_customers(number) VALUES(new.number); END"}) {
    if (Status s = c.db().exec(sql); !s.ok()) return s;
  }
  return CustomerBulkLoad(c, std::move(lifted).value());
}

Status CustomerBulkLoad::finish() {
  if (c_->postgres()) return Status::Ok();
  // As the trigger does: INSERT OR REPLACE on customers fired no delete, so replace here.
  for (const char* sql :
       {"INSERT OR REPLACE INTO customer_name_search(rowid, name) "
        "SELECT number, orvo_fold(name) FROM customers "
        "WHERE number IN (SELECT number FROM temp.bulk_customers) ORDER BY number",
        "DROP TRIGGER temp.bulk_customers_note", "DROP TABLE temp.bulk_customers"}) {
    if (Status s = c_->db().exec(sql); !s.ok()) return s;
  }
  return lifted_.restore();
}

Status UpdateCustomerAccount(Connection& c, const CustomerRow& r) {
  auto s = c.stmt(
      "UPDATE customers SET balance = ?2, total_purchases = ?3, transactions = ?4, "
      "last_reference = ?5, last_used = ?6 WHERE number = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, r.number).bind(2, r.balance).bind(3, r.totalPurchases).bind(4, r.transactions);
  (*s)->bind(5, r.lastReference).bind(6, r.lastUsed);
  return (*s)->run();
}

Result<std::int64_t> HighestCustomerNumber(Connection& c) {
  auto s = c.stmt("SELECT coalesce(max(number), 0) FROM customers");
  if (!s.ok()) return s.status();
  std::int64_t n = 0;
  if ((*s)->step()) n = (*s)->int64(0);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return n;
}

Result<std::int64_t> LowestFreeCustomerNumber(Connection& c, std::int64_t from, std::int64_t last) {
  // `from` itself, else the first number after a customer at or above it whose successor
  // is free: one index probe per customer, and only once the numbers above are used up.
  auto s = c.stmt(
      "SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM customers WHERE number = ?1) THEN ?1 ELSE "
      "(SELECT min(a.number) + 1 FROM customers a WHERE a.number >= ?1 AND NOT EXISTS "
      "(SELECT 1 FROM customers b WHERE b.number = a.number + 1)) END");
  if (!s.ok()) return s.status();
  (*s)->bind(1, from);
  std::int64_t n = 0;
  if ((*s)->step()) n = (*s)->int64(0);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return n >= 1 && n <= last ? n : 0;
}

}  // namespace orvo
