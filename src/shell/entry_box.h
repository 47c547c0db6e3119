// What the entry box does on its own: Enter (its change notification) and the keypad.
#pragma once

namespace orvo {

struct Shell;

// The entry box's text changed. With Ctrl down the box is cleared; Enter in an empty box
// opens the item search box; Enter after text adds the item (code entry mode: upper case).
void EntryChanged(Shell& s, bool ctrlDown);

// Keypad commands 2430-2441: digits, clear and erase, into the entry box or, while a
// payment dialog is open, into that dialog's field 1101.
void KeypadCommand(Shell& s, int id);

// Enter in an empty box and the add button with an empty box: the item search for selling.
void ItemSearchForSale(Shell& s);

}  // namespace orvo
