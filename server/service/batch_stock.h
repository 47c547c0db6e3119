// The stock movements of one commit batch: every sale and refund of the batch checks and moves
// stock here, and the sums are written once per item just before the batch commits, instead
// of one row update per item per sale.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "store/connection.h"

namespace orvo {

class BatchStock {
 public:
  // The item's stock as this batch sees it (stored stock plus the batch's movements so far);
  // nullopt when there is no such item.
  Result<std::optional<std::int64_t>> stock(Connection& c, std::int64_t item);
  // Moves stock of an item that stock() has found.
  void move(std::int64_t item, std::int64_t delta);
  // Writes the sums; the batch commits only when this succeeds.
  Status flush(Connection& c);
  void clear() { items_.clear(); }

 private:
  struct Entry {
    std::int64_t stored = 0;
    std::int64_t moved = 0;
  };
  std::unordered_map<std::int64_t, std::optional<Entry>> items_;  // nullopt: no such item
};

}  // namespace orvo
