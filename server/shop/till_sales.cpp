// SQL of the tills' newest transactions.
#include "shop/till_sales.h"

#include "store/query_rows.h"

namespace orvo {

Result<std::map<std::string, TillLastSale>> LastSalePerTill(Connection& c) {
  // SQLite keeps each till's newest number in till_newest; PostgreSQL has its index of
  // transactions by till.
  auto s = c.stmt(
      "SELECT n.till, t.number, t.committed_at FROM (SELECT till, max(number) AS number "
      "FROM till_newest GROUP BY till) n JOIN transactions t ON t.number = n.number",
      "SELECT n.till, t.number, t.committed_at FROM (SELECT till, max(number) AS number "
      "FROM transactions GROUP BY till) n JOIN transactions t ON t.number = n.number");
  if (!s.ok()) return s.status();
  return CollectRows<std::map<std::string, TillLastSale>>(
      **s, [](const Statement& row, std::map<std::string, TillLastSale>& out) {
        out[row.text(0)] = {row.int64(1), row.text(2)};
      });
}

}  // namespace orvo
