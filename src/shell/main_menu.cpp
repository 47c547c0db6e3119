// Menu resource 109: texts, key names and command ids of the main window's menus.
#include "shell/main_menu.h"

#include "serverlink/parameters_record.h"
#include "shell/command_ids.h"

namespace orvo {
namespace {

// Holds the menus as constant tables and decides which items carry a check mark. Each row of
// kMenus views one item array, and MainMenu returns a view of kMenus, so nothing is copied and the
// tables must keep static storage. MenuItemChecked keeps no state: it reads the record it is
// given, so a mark has to be asked for again after an option changes.
constexpr MenuItem kFile[] = {
    {"Receipts", "", cmd::kReceipts},
    {"Till configuration", "", cmd::kTillConfiguration},
    {"Pole configuration", "", cmd::kPoleConfiguration},
    {"Exit - print log", "", cmd::kExitPrintLog},
    {"E&xit", "", cmd::kExit},
};
// A row counts as a separator by its id of 0, not by its empty text, so a real item needs a
// non-zero id.
constexpr MenuItem kInventory[] = {
    {"Find", "F2", cmd::kFindItem},
    {"Find by SKU", "F3", cmd::kFindBySku},
    {"", "", 0},
    {"Select by Sku", "^X", cmd::kSelectBySku},
};
constexpr MenuItem kCustomer[] = {
    {"Find", "F4", cmd::kFindCustomer},
    {"Add", "^A", cmd::kAddCustomer},
    {"Amend", "^B", cmd::kAmendCustomer},
};
// Cash, customer credit, EFT and split use the same ids as their buttons in the face table, so
// menu and button stand for one command.
constexpr MenuItem kPayments[] = {
    {"Cash", "F5", cmd::kCash},
    {"CH", "", cmd::kPayCheque},
    {"Customer credit ", "F6", cmd::kCustomerCredit},
    {"EFT (Credit card) ", "F7", cmd::kEft},
    {"Split Cash Other", "", cmd::kSplit},
};
// The marked letters differ from row to row (T, P, I, N, L), which keeps each one unambiguous
// within this menu.
constexpr MenuItem kReports[] = {
    {"&Terminal summary", "F12", cmd::kTerminalSummary},
    {"Print activity summary", "", cmd::kPrintActivitySummary},
    {"", "", 0},
    {"Display log file", "^L", cmd::kDisplayLog},
    {"Display previous log file", "", cmd::kDisplayPreviousLog},
    {"&Print log for today", "", cmd::kPrintLogToday},
    {"Pr&int log from a specific day", "", cmd::kPrintLogFromDay},
    {"Pri&nt the log file", "", cmd::kPrintLogFile},
    {"Print o&ld log file", "", cmd::kPrintOldLog},
    {"", "", 0},
    // The key texts are as the menu has always shown them; the keys themselves do the
    // opposite (Ctrl+R closes out, Ctrl+T reconciles), see entry_keys.cpp.
    {"Till reconciliation", "^R", cmd::kTillReconciliation},
    {"Till closeout", "^T", cmd::kTillCloseout},
};
constexpr MenuItem kTransaction[] = {
    {"Add discount", "", cmd::kAddDiscount},
    {"Add note", "", cmd::kAddNote},
    {"Associate customer", "", cmd::kAssociateCustomer},
    {"Change basket table", "^W", cmd::kBasketTable},
};
constexpr MenuItem kUtilities[] = {
    {"Server", "", cmd::kServer},
    {"Log off", "F9", cmd::kLogOff},
    {"Tendered", "", cmd::kTendered},
    {"Transfer pictures", "", cmd::kTransferPictures},
    {"&Petty cash payment", "", cmd::kPettyCash},
    {"&Initialize configuration file", "", cmd::kInitializeConfig},
};
constexpr MenuItem kHelpMenu[] = {
    {"&Help", "", cmd::kHelp},
    {"&Using help", "", cmd::kUsingHelp},
    {"&Calendar", "", cmd::kCalendar},
    {"&About ...", "", cmd::kAbout},
};

// The item count comes from the array itself, so a row added to a menu needs no change here.
constexpr Menu kMenus[] = {
    {"&File", kFile},           {"Inventory", kInventory},  {"Customer", kCustomer},
    {"Payments", kPayments},    {"Reports", kReports},      {"Transaction", kTransaction},
    {"&Utilities", kUtilities}, {"&Help", kHelpMenu, true},
};

}  // namespace

std::span<const Menu> MainMenu() { return kMenus; }

bool MenuItemChecked(const ParametersRecord& live, int id) {
  switch (id) {
    case cmd::kTransferPictures:
      return live.option(kOptTransferPictures) != 0;
    case cmd::kTendered:
      // The option says to skip, so the mark is inverted: 0 shows it, 1 clears it, and another
      // value such as 2 shows it too.
      return live.option(kOptSkipSummary) != 1;
    default:
      return false;
  }
}

}  // namespace orvo
