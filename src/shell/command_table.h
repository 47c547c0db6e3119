// The command dispatcher: ONE table {ids, guarded, empty first, permission member, action}
// that the main window's command message is walked through.
#pragma once

#include <cstdint>
#include <span>

namespace orvo {

struct Shell;

enum class Guard : std::uint8_t {
  kNo,      // acts while a payment dialog is open
  kYes,     // with a payment dialog open: only the focus moves to its field 1101
  kKeypad,  // acts on the open dialog's field 1101 instead of the entry box
};

// A member of the Parameters record that, when it holds 2, reserves the command for
// operators 1 and 2: an element of the option table (hyper, must equal 2 exactly) or of the
// option longs.
struct Permission {
  enum class In : std::uint8_t { kNone, kOptionTable, kOptionLongs };
  In in = In::kNone;
  int index = 0;
};

using CommandAction = void (*)(Shell&, int id);

struct CommandEntry {
  int first = 0, last = 0;  // ids first..last
  Guard guard = Guard::kYes;
  bool emptyFirst = false;  // an open sale is discarded before the action
  Permission permission;
  bool keepFocus = false;          // the action places the focus itself
  CommandAction action = nullptr;  // null: the subsystem that carries it out is not wired in
};

std::span<const CommandEntry> CommandTable();
const CommandEntry* FindCommand(int id);

// Whether the logged-on operator passes the permission member.
bool Permitted(const Shell& s, Permission p);

// Runs command `id` through the table. Returns false for ids not in the table, which the
// window hands to its default procedure.
bool DispatchCommand(Shell& s, int id);

}  // namespace orvo
