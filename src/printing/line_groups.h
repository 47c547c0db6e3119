// Equal lines of a sale printed once: lines with the same item number and exactly the same
// line total join the group of the first of them.
#pragma once

#include <vector>

#include "serverlink/transaction_record.h"

namespace orvo {

struct LineGroup {
  int line = 0;   // the group's first line, where it is printed
  int count = 1;  // lines in the group
  bool operator==(const LineGroup&) const = default;
};

enum class GroupRule {
  kItemAndTotal,             // receipts, Invoice 1, the custom invoice, the delivery note
  kItemTotalAndDescription,  // Invoice 2: the description must match as well
};

// Groups in the order of their first lines.
std::vector<LineGroup> BuildLineGroups(const TransactionRecord& sale,
                                       GroupRule rule = GroupRule::kItemAndTotal);

}  // namespace orvo
