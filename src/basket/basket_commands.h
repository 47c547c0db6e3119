// The commands that ring up a sale: add item with its lookup, remove the selected line,
// repeat the last line, and the entry box's Enter and add-button paths. Each reports its
// refusals in an OK box with the caption "Problem" and leaves the Basket unchanged then.
// All are refused silently while a payment or adjustment dialog is open.
#pragma once

#include <cstdint>
#include <string_view>

#include "serverlink/terminal.h"

namespace orvo {

inline constexpr const char* kInvalidEntry = "Invalid entry";
inline constexpr const char* kOutOfStock = "Item out of stock";
inline constexpr const char* kNoItems = "No items";
// The request's text field holds 29 characters and the terminating zero.
inline constexpr std::size_t kLookupTextMax = 29;

// Looks item `number` up and appends it as a line. number <= 0 takes the number from
// `entryText`; in code entry mode number 0 looks `entryText` up as an item code. UTF-8 text.
void AddItem(Terminal& t, std::int64_t number, std::string_view entryText = {});

// "Remove last item": removes the selected line of the basket list (the last line unless the
// operator picked another).
void RemoveSelectedLine(Terminal& t);

// "Repeat last": adds the last line's item again, as many times as `entryText` says (1 when
// it holds no number).
void RepeatLast(Terminal& t, std::string_view entryText);

// What the main window does after an entry-box event.
enum class EntryOutcome : std::uint8_t {
  kNothing,     // not an entry (yet): leave the box alone
  kHandled,     // an add was tried; clear the box and put the focus back
  kItemSearch,  // empty entry: run the item search, then AddFoundItem; clear the box
};

// The entry box's text after Enter added its line break.
EntryOutcome EntryEnter(Terminal& t, std::string_view boxText);
// "Add item to basket  ENTER to find": the text as typed.
EntryOutcome AddButton(Terminal& t, std::string_view boxText);
// After the item search or the SKU search: adds the current Item record when it holds an item.
void AddFoundItem(Terminal& t);

}  // namespace orvo
