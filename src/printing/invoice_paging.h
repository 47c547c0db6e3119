// Splitting the item groups of a long sale over pages: every page but the last holds as many
// rows as the page has room for, and the last page keeps room for what follows the table.
#pragma once

#include <vector>

#include "printing/line_groups.h"

namespace orvo {

// Groups [first, first + count) of the sale's groups.
struct PageSpan {
  int first = 0;
  int count = 0;
  bool operator==(const PageSpan&) const = default;
};

// Table rows a group takes: one, or two with its count row.
inline int RowsOf(const LineGroup& g) { return g.count == 1 ? 1 : 2; }
int RowsOf(const std::vector<LineGroup>& groups, const PageSpan& span);

// Pages of at most `fullRows` table rows, the last one of at most `lastRows` (taken as at
// least 2, the rows of one group). All groups on one page when they fit in `lastRows`, or
// when a page has no room for a single group (`fullRows` below 2).
std::vector<PageSpan> PlanPages(const std::vector<LineGroup>& groups, int lastRows, int fullRows);

}  // namespace orvo
