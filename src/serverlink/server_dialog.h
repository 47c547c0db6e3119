// The Server dialog (menu Utilities -> "Server"): the operator names the server computer,
// the till binds to it and fetches the Parameters record, keeping its own local settings.
#pragma once

#include "platform/ui/dialog_template.h"

namespace orvo {

struct Terminal;

namespace serverdlg {
inline constexpr int kOk = 1, kCancel = 2;
inline constexpr int kName = 1101;    // the server computer name
inline constexpr int kPrompt = 1600;  // group box; its caption is the prompt
}  // namespace serverdlg

inline constexpr int kServerNameLimit = 34;
inline constexpr char kServerPrompt[] = "Orvo server computer name:";

// Template "editserver": the prompt box with the explanatory texts.
const DialogTemplate& EditServerTemplate();

// Runs the dialog. Cancel changes nothing. OK stores the name in the live record and the
// stored copy, binds, and fetches the Parameters record; on success the local members are
// put back, "Connected." / "Orvo server" is shown and it returns true: the caller then
// downloads the stock pictures, loads the first button page and demands a logon. A failed
// bind or fetch shows its message and returns false, the live record as it was.
bool RunServerDialog(Terminal& t);

}  // namespace orvo
