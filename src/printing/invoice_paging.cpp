// Page plan of an invoice's item table.
#include "printing/invoice_paging.h"

#include <algorithm>

namespace orvo {

int RowsOf(const std::vector<LineGroup>& groups, const PageSpan& span) {
  int rows = 0;
  for (int k = span.first; k < span.first + span.count; ++k) rows += RowsOf(groups[k]);
  return rows;
}

std::vector<PageSpan> PlanPages(const std::vector<LineGroup>& groups, int lastRows, int fullRows) {
  const int n = static_cast<int>(groups.size());
  lastRows = std::max(lastRows, 2);
  std::vector<PageSpan> pages;
  int first = 0;
  if (fullRows >= 2) {
    // Rows of the groups from k to the end.
    std::vector<int> rest(static_cast<std::size_t>(n) + 1, 0);
    for (int k = n - 1; k >= 0; --k) rest[k] = rest[k + 1] + RowsOf(groups[k]);
    while (rest[first] > lastRows) {
      // Fill the page, leaving at least one group for the last page.
      int k = first, rows = 0;
      while (k < n - 1 && (k == first || rows + RowsOf(groups[k]) <= fullRows)) {
        rows += RowsOf(groups[k]);
        ++k;
      }
      pages.push_back({first, k - first});
      first = k;
    }
  }
  pages.push_back({first, n - first});
  return pages;
}

}  // namespace orvo
