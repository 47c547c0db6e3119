// SQL of a page's transaction lines.
#include "shop/transaction_page.h"

namespace orvo {

Result<std::map<std::int64_t, std::vector<TransactionLineRow>>> LinesOfTransactions(
    Connection& c, std::int64_t first, std::int64_t last) {
  auto s = c.stmt(
      "SELECT transaction_number, item, description, total FROM transaction_lines "
      "WHERE transaction_number BETWEEN ?1 AND ?2 ORDER BY transaction_number, line");
  if (!s.ok()) return s.status();
  (*s)->bind(1, first).bind(2, last);
  std::map<std::int64_t, std::vector<TransactionLineRow>> out;
  while ((*s)->step()) {
    TransactionLineRow l;
    l.item = (*s)->int64(1);
    l.description = (*s)->text(2);
    l.total = (*s)->real(3);
    out[(*s)->int64(0)].push_back(std::move(l));
  }
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

}  // namespace orvo
