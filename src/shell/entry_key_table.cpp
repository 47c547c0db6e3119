// The entry box's key table: which key sends which command.
#include "shell/command_ids.h"
#include "shell/entry_keys.h"

namespace orvo {
namespace {

constexpr EntryKeyBinding kKeys[] = {
    {Key::kLeft, false, cmd::kPreviousCategory, true},
    {Key::kUp, false, cmd::kScrollBack, true},
    {Key::kRight, false, cmd::kNextCategory, true},
    {Key::kDown, false, cmd::kScrollForward, true},
    {Key::kF1, false, cmd::kHelp, true},
    {Key::kF2, false, cmd::kFindItem, true},
    {Key::kF3, false, cmd::kFindBySku, true},
    {Key::kF4, false, cmd::kFindCustomer, true},
    {Key::kF5, false, cmd::kCash, false},  // the cash box takes the focus
    {Key::kF6, false, cmd::kCustomerCredit, true},
    {Key::kF7, false, cmd::kEft, true},
    {Key::kF8, false, cmd::kDrawer, true},
    {Key::kF9, false, cmd::kLogOff, true},
    {Key::kF12, false, cmd::kTerminalSummary, true},
    {Key::kA, true, cmd::kAddCustomer, true},
    {Key::kB, true, cmd::kAmendCustomer, true},
    {Key::kL, true, cmd::kDisplayLog, true},
    // The menu shows these the other way round; the keys have always done this.
    {Key::kR, true, cmd::kTillCloseout, true},
    {Key::kT, true, cmd::kTillReconciliation, true},
    {Key::kW, true, cmd::kBasketTable, true},
    {Key::kX, true, cmd::kSelectBySku, true},
};

}  // namespace

std::span<const EntryKeyBinding> EntryKeyTable() { return kKeys; }

const EntryKeyBinding* FindEntryKey(Key key, bool ctrl) {
  for (const EntryKeyBinding& b : kKeys) {
    if (b.key == key && (!b.ctrl || ctrl)) return &b;
  }
  return nullptr;
}

}  // namespace orvo
