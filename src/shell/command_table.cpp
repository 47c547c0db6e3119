// The command table of the main window and the dispatcher that walks it.
#include "shell/command_table.h"

#include "platform/ui/ui.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/command_ids.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"

namespace orvo {
namespace {

using In = Permission::In;
// The default member is In::kNone, which lets every operator through.
constexpr Permission kFree{};
// With the element at 2, operator 3 is refused and operator 1 passes; at 0, 1 or 3 everyone
// passes.
constexpr Permission Hyper(int element) { return {In::kOptionTable, element}; }
constexpr Permission LongMember(int element) { return {In::kOptionLongs, element}; }

// Stands in the "empty first" column, so that a row which discards the open sale is seen among the
// plain false ones.
constexpr bool kEmpty = true;
constexpr bool kKeep = true;  // the action places the focus itself

// Rows whose action is null belong to subsystems that are not wired in yet: they are
// accepted (guard and permission apply) and change nothing, the open sale included.
constexpr CommandEntry kCommands[] = {
    // first, last, guard, empty first, permission, keep focus, action
    {cmd::kAbout, cmd::kAbout, Guard::kNo, false, kFree, false, act::About},
    {cmd::kExit, cmd::kExit, Guard::kNo, false, kFree, kKeep, act::ExitProgram},
    {cmd::kFindItem, cmd::kFindItem, Guard::kYes, false, kFree, false, act::FindItemCommand},
    {cmd::kFindCustomer, cmd::kFindCustomer, Guard::kYes, false, kFree, false,
     act::FindCustomerCommand},
    {cmd::kExitPrintLog, cmd::kExitPrintLog, Guard::kNo, false, kFree, kKeep, act::ExitPrintLog},
    {cmd::kFindBySku, cmd::kFindBySku, Guard::kYes, kEmpty, kFree, false, act::FindItemCommand},
    {cmd::kTillReconciliation, cmd::kTillReconciliation, Guard::kYes, kEmpty, kFree, false,
     act::TillReconciliation},
    {cmd::kPriceAdjust, cmd::kPriceAdjust, Guard::kYes, false, Hyper(kOptAdjustPriceGuard), kKeep,
     act::AdjustPrice},
    {cmd::kTillCloseout, cmd::kTillCloseout, Guard::kYes, kEmpty, kFree, false, act::TillCloseout},
    {cmd::kAddCustomer, cmd::kAddCustomer, Guard::kYes, kEmpty, kFree, false, act::AddCustomer},
    {cmd::kAmendCustomer, cmd::kAmendCustomer, Guard::kYes, kEmpty, kFree, false,
     act::AmendCustomerCommand},
    {cmd::kServer, cmd::kServer, Guard::kYes, kEmpty, kFree, false, act::ServerDialog},
    {cmd::kLogOff, cmd::kLogOff, Guard::kYes, kEmpty, kFree, false, act::LogOff},
    {cmd::kTransferPictures, cmd::kTransferPictures, Guard::kYes, false, kFree, false,
     act::TogglePictures},
    {cmd::kPoleConfiguration, cmd::kPoleConfiguration, Guard::kYes, false, kFree, false,
     act::PoleConfiguration},
    {cmd::kTillConfiguration, cmd::kTillConfiguration, Guard::kYes, false, kFree, false,
     act::TillConfiguration},
    // Pay by CH refuses itself while a payment dialog is open.
    {cmd::kPayCheque, cmd::kPayCheque, Guard::kNo, false, kFree, kKeep, act::PayCheque},
    {cmd::kTendered, cmd::kTendered, Guard::kYes, false, kFree, false, act::ToggleTendered},
    {cmd::kAssociateCustomer, cmd::kAssociateCustomer, Guard::kYes, false, kFree, false,
     act::AssociateCustomerCommand},
    {cmd::kPrintLogFromDay, cmd::kPrintLogFromDay, Guard::kYes, false, kFree, false,
     act::PrintLogFromDay},
    {cmd::kPrintLogFile, cmd::kPrintLogFile, Guard::kYes, false, kFree, false, act::PrintLogFile},
    {cmd::kDisplayLog, cmd::kDisplayLog, Guard::kYes, kEmpty, kFree, false, act::DisplayLog},
    {cmd::kPrintLogToday, cmd::kPrintLogToday, Guard::kYes, false, kFree, false,
     act::PrintLogToday},
    {cmd::kTerminalSummary, cmd::kTerminalSummary, Guard::kYes, kEmpty, kFree, false,
     act::TerminalSummary},
    {cmd::kReceipts, cmd::kReceipts, Guard::kYes, false, kFree, false, act::ReceiptSettings},
    {cmd::kPrintOldLog, cmd::kPrintOldLog, Guard::kYes, false, kFree, false, act::PrintOldLog},
    {cmd::kPrintActivitySummary, cmd::kPrintActivitySummary, Guard::kYes, kEmpty, kFree, false,
     act::PrintSummary},
    {cmd::kAddNote, cmd::kAddNote, Guard::kYes, false, kFree, false, act::AddNote},
    {cmd::kPettyCash, cmd::kPettyCash, Guard::kYes, kEmpty, kFree, false, act::PettyCash},
    {cmd::kInitializeConfig, cmd::kInitializeConfig, Guard::kNo, false, kFree, false,
     act::InitializeConfig},
    {cmd::kSplit, cmd::kSplit, Guard::kYes, false, kFree, kKeep, act::PaySplit},
    {cmd::kAddDiscount, cmd::kAddDiscount, Guard::kYes, false, Hyper(kOptDiscountGuard), kKeep,
     act::AddDiscount},
    {cmd::kDrawer, cmd::kDrawer, Guard::kNo, false, kFree, false, act::OpenDrawer},
    {cmd::kTradeToggle, cmd::kTradeToggle, Guard::kYes, false, Hyper(kOptTradeSwitchGuard), false,
     act::TradeToggle},
    {cmd::kVoid, cmd::kVoid, Guard::kYes, false, kFree, false, act::VoidLine},
    {cmd::kRepeat, cmd::kRepeat, Guard::kYes, false, kFree, false, act::RepeatLast},
    {cmd::kEmptyBasket, cmd::kEmptyBasket, Guard::kYes, false, kFree, false, act::EmptyBasket},
    {cmd::kCustomerCredit, cmd::kCustomerCredit, Guard::kYes, false, kFree, kKeep,
     act::PayOnAccountCommand},
    {cmd::kWeight, cmd::kWeight, Guard::kYes, false, kFree, kKeep, act::AdjustWeight},
    {cmd::kEft, cmd::kEft, Guard::kYes, false, kFree, false, act::PayEft},
    {cmd::kKeypad0, cmd::kKeypadErase, Guard::kKeypad, false, kFree, kKeep, act::Keypad},
    {cmd::kAddItem, cmd::kAddItem, Guard::kYes, false, kFree, false, act::AddItemButton},
    {cmd::kItemButton0, cmd::kItemButton7, Guard::kYes, false, kFree, false, act::ItemButton},
    {cmd::kScrollBack, cmd::kScrollBack, Guard::kYes, false, kFree, false, act::ScrollPage},
    {cmd::kNextCategory, cmd::kPreviousCategory, Guard::kYes, false, kFree, false,
     act::StepCategory},
    {cmd::kScrollForward, cmd::kScrollForward, Guard::kYes, false, kFree, false, act::ScrollPage},
    {cmd::kRefund, cmd::kRefund, Guard::kYes, false, LongMember(kOptRefundGuard), kKeep,
     act::RefundCommand},
    {cmd::kCash, cmd::kCash, Guard::kYes, false, kFree, kKeep, act::PayCash},
    {cmd::kSelectBySku, cmd::kSelectBySku, Guard::kYes, false, kFree, false, act::SelectBySku},
    {cmd::kBasketTable, cmd::kBasketTable, Guard::kYes, false, kFree, false, act::BasketTable},
    {cmd::kCategory0, cmd::kAllCategories, Guard::kYes, false, kFree, false, act::Category},
    {cmd::kUsingHelp, cmd::kUsingHelp, Guard::kNo, false, kFree, false, act::Help},
    {cmd::kCalendar, cmd::kCalendar, Guard::kNo, false, kFree, false, act::Calendar},
    {cmd::kHelp, cmd::kHelp, Guard::kNo, false, kFree, false, act::Help},
    {cmd::kDisplayPreviousLog, cmd::kDisplayPreviousLog, Guard::kYes, kEmpty, kFree, false,
     act::DisplayPreviousLog},
};

// Back to the open payment dialog's amount field, else to the entry box.
void RestoreFocus(Shell& s) {
  // The flag alone is not enough: openPaymentDialog sets it to 2 even when the dialog failed to
  // open, and `modeless` is then null. In that case the focus goes to the entry box.
  if (s.t.paymentDialogFlag == 2 && s.t.modeless != nullptr && s.t.modeless->open()) {
    s.t.modeless->dialog().focus(cmd::kAmountField);
  } else {
    s.view.focusEntry();
  }
}

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

// Both ends of a range belong to it, and a single command has first equal to last. The first
// matching row wins, so a new range that overlaps an earlier one would never be reached for the
// shared ids. The pointer refers to the constant table and stays valid for the whole run.
const CommandEntry* FindCommand(int id) {
  for (const CommandEntry& e : kCommands) {
    if (id >= e.first && id <= e.last) return &e;
  }
  return nullptr;
}

// Operators 1 and 2 pass before any member is read, so no setting can lock them out. For the
// others the live record is read on each call, and a changed setting counts from the next command
// on.
bool Permitted(const Shell& s, Permission p) {
  const ParametersRecord& live = s.t.live;
  const std::int64_t op = live.operatorNumber;
  if (op == 1 || op == 2) return true;
  switch (p.in) {
    case In::kNone:
      return true;
    case In::kOptionTable:
      return live.option(p.index) != 2;
    case In::kOptionLongs:
      return live.optionLong(p.index) != 2;
  }
  // The switch names each value of In and has no default, so a compiler can warn when a new one is
  // added. This line only gives the function a result on every path.
  return true;
}

// The order is guard, emptying, permission, action, focus. True means that the id is in the table,
// not that the action ran: a blocked or refused command also returns true, so that the window does
// not hand it to its default procedure.
bool DispatchCommand(Shell& s, int id) {
  const CommandEntry* e = FindCommand(id);
  if (e == nullptr) return false;
  // Checked ahead of the emptying, so a command blocked by a payment dialog cannot discard the
  // sale being paid. Rows with kNo or kKeypad pass on. When the flag is 2 but no dialog shows, the
  // command is still swallowed and the focus is not moved.
  if (e->guard == Guard::kYes && s.t.paymentDialogFlag == 2) {
    if (s.t.modeless != nullptr && s.t.modeless->open()) {
      s.t.modeless->dialog().focus(cmd::kAmountField);
    }
    return true;
  }
  // A command with nothing behind it yet leaves the open sale alone.
  if (e->emptyFirst && e->action != nullptr) EmptySale(s);
  // This comes after the emptying, so a row with both "empty first" and a permission would discard
  // the sale even for an operator who is then refused. No row has both at present; keep that in
  // mind when adding one.
  if (!Permitted(s, e->permission)) {
    RestoreFocus(s);  // the button pressed took it; the cashier types on
    return true;
  }
  // The id goes along because one row may cover a range: the keypad, item button and category
  // actions tell their buttons apart by it. An action may dispatch another command from here, as
  // the till closeout does with the log off.
  if (e->action != nullptr) e->action(s, id);
  // A row without an action gets the focus restored even when it is marked to keep it, since
  // nothing else would place it. RestoreFocus reads the payment flag after the action, so a dialog
  // the action has just opened receives the focus.
  if (!e->keepFocus || e->action == nullptr) RestoreFocus(s);
  return true;
}

}  // namespace orvo
