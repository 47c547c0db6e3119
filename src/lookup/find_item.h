// The inventory searches: Find item (F2, plain mode) and Find by SKU (F3, SKU mode) show
// what they find; the item search for selling leaves it in the current Item record for the
// caller to add to the sale. Both walk the description matches (key -1, then n) or the SKU
// matches (key -2, then -n - 2) of operation 0, one at a time on the browse form or all at
// once in the pick list.
#pragma once

#include <cstdint>
#include <string_view>

#include "lookup/item_display.h"
#include "lookup/prompts.h"

namespace orvo {

struct Terminal;

enum class ItemSearchMode : std::uint8_t { kPlain, kSku };

inline constexpr char kInventorySearchCaption[] = "Inventory search";

// The display search: the prompt, then the card or the browse form.
void FindItem(Terminal& t, ItemSearchMode mode, const Prompts& prompts, const PictureFetch& fetch);

// The item search for selling with the text and mode the caller asked for (record text).
// Returns the number of the item left in the current Item record, 0 for none.
std::int64_t ItemSearchForSelling(Terminal& t, ItemSearchMode mode, std::string_view text);

}  // namespace orvo
