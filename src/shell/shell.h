// The shell's working context: the Terminal, the main window it drives, and the call points
// of subsystems that are wired in by the program (each may be left empty).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvo {

struct Terminal;
class MainWindowView;

struct ShellHooks {
  // Shows the logon dialog once; true when an operator has logged on.
  std::function<bool(Terminal&)> logon;
  // Shows the pole display's idle text (called at start-up when the pole is in use).
  std::function<void(Terminal&)> poleIdleText;
  // Opens the help file at its default topic.
  std::function<void(Terminal&)> openHelp;
  // The item search for selling: finds an item by `text` (type 0 initial description
  // characters, 2 within SKUs) into the current Item record; returns its number, 0 = none.
  std::function<std::int64_t(Terminal&, const std::string& text, int type)> itemSearchForSale;
};

struct Shell {
  Shell(Terminal& terminal, MainWindowView& window) : t(terminal), view(window) {}
  Terminal& t;
  MainWindowView& view;
  ShellHooks hooks;
};

}  // namespace orvo
