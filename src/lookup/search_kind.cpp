// The number-or-text rule of the searches.
#include "lookup/search_kind.h"

#include "basket/entry_text.h"

namespace orvo {

SearchKey SearchKindOf(std::string_view key) {
  const std::int64_t n = ParseEntryNumber(key);
  if (n >= 1 && n <= kMaxSearchNumber) return {SearchKind::kNumber, n};
  return {SearchKind::kText, 0};
}

}  // namespace orvo
