// The commands that ring up a sale: add item with its lookup, remove the selected line,
// repeat the last line. (The entry box's Enter rule is the shell's: shell/entry_box.h.) Each
// reports its refusals in an OK box with the caption "Problem" and leaves the Basket unchanged
// then. Whether they may run at all (a payment dialog open, the operator's rights) is the
// command table's rule (shell/command_table.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "basket/sale.h"

namespace orvo {

inline constexpr const char* kInvalidEntry = "Invalid entry";
inline constexpr const char* kOutOfStock = "Item out of stock";
inline constexpr const char* kNoItems = "No items";
// The request's text field holds 29 characters and the terminating zero.
inline constexpr std::size_t kLookupTextMax = 29;

// Looks item `number` up and appends it as a line. number <= 0 takes the number from
// `entryText`; in code entry mode number 0 looks `entryText` up as an item code. UTF-8 text.
void AddItem(Sale& s, std::int64_t number, std::string_view entryText = {});

// "Remove last item": removes the selected line of the basket list (the last line unless the
// operator picked another).
void RemoveSelectedLine(Sale& s);

// "Repeat last": adds the last line's item again, as many times as `entryText` says (1 when
// it holds no number).
void RepeatLast(Sale& s, std::string_view entryText);

// After the item search or the SKU search: adds the current Item record when it holds an item.
void AddFoundItem(Sale& s);

}  // namespace orvo
