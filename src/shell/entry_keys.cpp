// The entry box key filter: table keys send their command to the main window.
#include "shell/entry_keys.h"

#include "serverlink/terminal.h"
#include "shell/command_table.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"

namespace orvo {

bool EntryKeyDown(Shell& s, Key key, bool ctrl) {
  if (s.t.paymentDialogFlag == 2) return false;  // every key goes straight to the edit
  const EntryKeyBinding* b = FindEntryKey(key, ctrl);
  if (b == nullptr) return false;
  DispatchCommand(s, b->command);
  if (b->refocus) s.view.focusEntry();
  return true;
}

}  // namespace orvo
