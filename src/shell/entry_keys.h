// The entry box key filter: function, arrow and Ctrl keys that send commands to the main
// window. Only while no payment dialog is open; afterwards, table key or not, the window
// passes the key on to the edit's ordinary behaviour.
#pragma once

#include <cstdint>
#include <span>

namespace orvo {

struct Shell;

enum class Key : std::uint8_t {
  kOther,
  kLeft,
  kUp,
  kRight,
  kDown,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kA,
  kB,
  kL,
  kR,
  kT,
  kW,
  kX,  // letters that mean something with Ctrl
};

struct EntryKeyBinding {
  Key key;
  bool ctrl;  // letters act only with Ctrl held; arrows and F keys act either way
  int command;
  bool refocus;  // the focus goes back to the entry box afterwards (all but F5)
};

std::span<const EntryKeyBinding> EntryKeyTable();
const EntryKeyBinding* FindEntryKey(Key key, bool ctrl);

// A key-down in the entry box. Returns true when the key sent a command.
bool EntryKeyDown(Shell& s, Key key, bool ctrl);

}  // namespace orvo
