// Grouping of equal sale lines for the receipts and invoices.
#include "printing/line_groups.h"

#include <array>
#include <cstring>

namespace orvo {

// Merges equal sale lines by counting in place: each line starts with a count of one, the first of
// several equal lines takes the later ones over, and the lines still counted become the groups in
// sale order.
std::vector<LineGroup> BuildLineGroups(const TransactionRecord& sale, GroupRule rule) {
  const int n = sale.lineCount();
  const bool byDescription = rule == GroupRule::kItemTotalAndDescription;
  std::array<int, TransactionRecord::kMaxLines> count{};
  for (int i = 0; i < n; ++i) count[i] = 1;
  for (int i = 0; i < n; ++i) {
    if (count[i] == 0) continue;
    const std::int64_t item = sale.itemNumbers[i];
    const float total = sale.lineTotal[i];
    for (int j = i + 1; j < n; ++j) {
      if (count[j] == 0 || sale.itemNumbers[j] != item || sale.lineTotal[j] != total) continue;
      if (byDescription && std::strncmp(sale.descriptions[i], sale.descriptions[j],
                                        TransactionRecord::kDescriptionSize) != 0) {
        continue;
      }
      ++count[i];
      // Zero marks a line as taken: lines A, B, A end as counts 2, 1, 0 and give the groups {0, 2}
      // and {1, 1}.
      count[j] = 0;
    }
  }
  std::vector<LineGroup> groups;
  for (int i = 0; i < n; ++i) {
    if (count[i] != 0) groups.push_back({i, count[i]});
  }
  return groups;
}

}  // namespace orvo
