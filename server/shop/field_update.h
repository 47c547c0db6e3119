// An UPDATE of some fields of one row: the back office writes only what its form changed, so
// that what the tills changed meanwhile (stock, balances) stays.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shop/field_sql.h"
#include "shop/row_fields.h"
#include "store/connection.h"

namespace orvo {

// "UPDATE <tableName> SET <column> = ?, ... WHERE number = ?" of the fields named in `names`
// (those of the row's own table) and of the `derived` columns with their values (the folded
// search keys of a changed text); nothing when there is nothing to set.
template <typename Row>
Status UpdateFields(Connection& c, const char* tableName, const FieldTable<Row>& table,
                    const Row& r, std::int64_t number, const std::set<std::string>& names,
                    const std::vector<std::pair<const char*, std::string>>& derived = {}) {
  // Table and column names are this program's constants; values go in as parameters.
  std::string sql = std::string("UPDATE ") + tableName + " SET ";
  int n = 0;
  std::vector<const RowField<Row>*> set;
  for (const auto& f : table) {
    if (!f.ownTable || !names.count(f.name)) continue;
    set.push_back(&f);
    if (n++) sql += ", ";
    sql += SqlColumn(f.column) + " = ?" + std::to_string(n);
  }
  for (const auto& [column, value] : derived) {
    if (n++) sql += ", ";
    sql += std::string(column) + " = ?" + std::to_string(n);
  }
  if (n == 0) return Status::Ok();
  sql += " WHERE number = ?" + std::to_string(n + 1);
  auto s = c.db().prepareStatement(sql);
  if (!s.ok()) return s.status();
  Statement& q = **s;
  for (const RowField<Row>* f : set) BindField(*f, q, r);
  for (const auto& [column, value] : derived) q.addBlob(value.data(), value.size());
  q.add(number);
  return q.run();
}

}  // namespace orvo
