// The shell's working context: the Terminal, the sale and payment dialogs built on it, the
// main window it drives, and the call points of the subsystems the program wires in (each
// may be left empty: the command then does nothing visible).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "basket/adjust_dialogs.h"
#include "shell/main_window_view.h"

namespace orvo {

struct Terminal;
struct Sale;
struct PaymentDialogs;

struct ShellHooks {
  // Item search for selling: finds an item by `text` (record text; type 0 initial
  // description characters, 2 within SKUs) into the current Item record and returns its
  // number, 0 when none was chosen. Empty: the lookup's own search (ItemSearchForSelling).
  std::function<std::int64_t(Terminal&, const std::string& text, int type)> itemSearchForSale;
};

struct Shell {
  Shell(Terminal& terminal, Sale& sale, PaymentDialogs& payments, MainWindowView& window)
      : t(terminal), sale(sale), payments(payments), view(window), adjust(sale, [&window] {
          window.focusEntry();
        }) {}
  Terminal& t;
  Sale& sale;
  PaymentDialogs& payments;
  MainWindowView& view;
  ShellHooks hooks;
  // The adjustment dialogs, kept for the whole run: a modeless dialog's procedure must
  // outlive it.
  AdjustDialogs adjust;
};

}  // namespace orvo
