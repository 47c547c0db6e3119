// Start-up and shutdown of the till, without the windows: the desktop check, the caption,
// the sequence run while the main window is created, the splash's end and the exit save.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

struct Shell;
struct Services;
class Ui;

inline constexpr int kMinimumDesktopWidth = 800;
// Wider than this, the main window is 1024 x 712 without a maximise box; else it is
// maximisable and becomes 800 x 600 at (0, 0) when the splash closes.
inline constexpr int kLargeDesktopWidth = 1027;

// Shows "Program requires desktop of at least 800 by 600" / "Problem" and returns false
// when the desktop is too narrow; the program then ends with code 0.
bool CheckDesktopWidth(Ui& ui, int desktopWidth);

// "Orvo Client    %02d:%02d  %s" with the hour, minute and the long date
// ("dddd MMMM d yyyy" in the user's locale).
std::string ClientCaption(int hour, int minute, std::string_view longDate);
// The same from the clock and the date formatter of `sys` (record text).
std::string ClientCaption(const Services& sys);

// The start-up sequence, run while the main window is created (after its controls exist):
// caption, start time, start connection, open data, write at start, "Switched on", stock pictures
// and first page when online, pole idle text, tooltips, focus. Returns false when opening the data
// failed: a quit with code 0 has been posted and nothing will be written at exit.
bool RunStartup(Shell& s);

// When the splash is gone (after the window has been shown): offline, focus the entry box;
// online, send command 1021 (Log off), which asks for a logon until one succeeds.
void AfterSplash(Shell& s);

// After the message loop: save orvc.cfg, then the "Switched off" and "Operator" entries.
// Does nothing when opening the data failed at start.
void RunShutdown(Shell& s);

}  // namespace orvo
