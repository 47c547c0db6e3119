// SQL of the tills' newest transactions.
#include "shop/till_sales.h"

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
  std::map<std::string, TillLastSale> out;
  while ((*s)->step()) out[(*s)->text(0)] = {(*s)->int64(1), (*s)->text(2)};
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

}  // namespace orvo
