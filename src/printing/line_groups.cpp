// Grouping of equal sale lines for the receipts.
#include "printing/line_groups.h"

#include <array>

namespace orvo {

std::vector<LineGroup> BuildLineGroups(const TransactionRecord& sale) {
  const int n = sale.lineCount();
  std::array<int, TransactionRecord::kMaxLines> count{};
  for (int i = 0; i < n; ++i) count[i] = 1;
  for (int i = 0; i < n; ++i) {
    if (count[i] == 0) continue;
    const std::int64_t item = sale.itemNumbers[i];
    const float total = sale.lineTotal[i];
    for (int j = i + 1; j < n; ++j) {
      if (count[j] != 0 && sale.itemNumbers[j] == item && sale.lineTotal[j] == total) {
        ++count[i];
        count[j] = 0;
      }
    }
  }
  std::vector<LineGroup> groups;
  for (int i = 0; i < n; ++i) {
    if (count[i] != 0) groups.push_back({i, count[i]});
  }
  return groups;
}

}  // namespace orvo
