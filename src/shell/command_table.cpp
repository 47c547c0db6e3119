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
constexpr Permission kFree{};
constexpr Permission hyper(int element) { return {In::kOptionTable, element}; }
constexpr Permission longMember(int element) { return {In::kOptionLongs, element}; }

constexpr bool kEmpty = true;
constexpr bool kKeep = true;  // the action places the focus itself

// Rows whose action is null belong to subsystems that are not wired in yet: they are
// accepted (guard, empty first and permission apply) and do nothing else.
constexpr CommandEntry kCommands[] = {
    // first, last, guard, empty first, permission, keep focus, action
    {cmd::kAbout, cmd::kAbout, Guard::kNo, false, kFree, false, act::about},
    {cmd::kExit, cmd::kExit, Guard::kNo, false, kFree, kKeep, act::exitProgram},
    {cmd::kFindItem, cmd::kFindItem, Guard::kYes, false, kFree, false, nullptr},
    {cmd::kFindCustomer, cmd::kFindCustomer, Guard::kYes, false, kFree, false, nullptr},
    {cmd::kExitPrintLog, cmd::kExitPrintLog, Guard::kNo, false, kFree, kKeep, nullptr},
    {cmd::kFindBySku, cmd::kFindBySku, Guard::kYes, kEmpty, kFree, false, nullptr},
    {cmd::kTillReconciliation, cmd::kTillReconciliation, Guard::kYes, kEmpty, kFree, false,
     nullptr},
    {cmd::kPriceAdjust, cmd::kPriceAdjust, Guard::kYes, false, hyper(kOptAdjustPriceGuard), kKeep,
     nullptr},
    {cmd::kTillCloseout, cmd::kTillCloseout, Guard::kYes, kEmpty, kFree, false, nullptr},
    {cmd::kAddCustomer, cmd::kAddCustomer, Guard::kYes, kEmpty, kFree, false, nullptr},
    {cmd::kAmendCustomer, cmd::kAmendCustomer, Guard::kYes, kEmpty, kFree, false, nullptr},
    {cmd::kServer, cmd::kServer, Guard::kYes, kEmpty, kFree, false, act::serverDialog},
    {cmd::kLogOff, cmd::kLogOff, Guard::kYes, kEmpty, kFree, false, act::logOff},
    {cmd::kTransferPictures, cmd::kTransferPictures, Guard::kYes, false, kFree, false,
     act::togglePictures},
    {cmd::kPoleConfiguration, cmd::kPoleConfiguration, Guard::kYes, false, kFree, false,
     act::poleConfiguration},
    {cmd::kTillConfiguration, cmd::kTillConfiguration, Guard::kYes, false, kFree, false,
     act::tillConfiguration},
    // Pay by CH refuses itself while a payment dialog is open.
    {cmd::kPayCheque, cmd::kPayCheque, Guard::kNo, false, kFree, kKeep, act::payCheque},
    {cmd::kTendered, cmd::kTendered, Guard::kYes, false, kFree, false, act::toggleTendered},
    {cmd::kAssociateCustomer, cmd::kAssociateCustomer, Guard::kYes, false, kFree, false, nullptr},
    {cmd::kPrintLogFromDay, cmd::kPrintLogFromDay, Guard::kYes, false, kFree, false, nullptr},
    {cmd::kPrintLogFile, cmd::kPrintLogFile, Guard::kYes, false, kFree, false, nullptr},
    {cmd::kDisplayLog, cmd::kDisplayLog, Guard::kYes, kEmpty, kFree, false, nullptr},
    {cmd::kPrintLogToday, cmd::kPrintLogToday, Guard::kYes, false, kFree, false, nullptr},
    {cmd::kTerminalSummary, cmd::kTerminalSummary, Guard::kYes, kEmpty, kFree, false, nullptr},
    {cmd::kReceipts, cmd::kReceipts, Guard::kYes, false, kFree, false, act::receiptSettings},
    {cmd::kPrintOldLog, cmd::kPrintOldLog, Guard::kYes, false, kFree, false, nullptr},
    {cmd::kPrintActivitySummary, cmd::kPrintActivitySummary, Guard::kYes, kEmpty, kFree, false,
     nullptr},
    {cmd::kAddNote, cmd::kAddNote, Guard::kYes, false, kFree, false, act::addNote},
    {cmd::kPettyCash, cmd::kPettyCash, Guard::kYes, kEmpty, kFree, false, nullptr},
    {cmd::kInitializeConfig, cmd::kInitializeConfig, Guard::kNo, false, kFree, false,
     act::initializeConfig},
    {cmd::kSplit, cmd::kSplit, Guard::kYes, false, kFree, kKeep, act::paySplit},
    {cmd::kAddDiscount, cmd::kAddDiscount, Guard::kYes, false, hyper(kOptDiscountGuard), kKeep,
     nullptr},
    {cmd::kDrawer, cmd::kDrawer, Guard::kNo, false, kFree, false, act::openDrawer},
    {cmd::kTradeToggle, cmd::kTradeToggle, Guard::kYes, false, hyper(kOptTradeSwitchGuard), false,
     act::tradeToggle},
    {cmd::kVoid, cmd::kVoid, Guard::kYes, false, kFree, false, act::voidLine},
    {cmd::kRepeat, cmd::kRepeat, Guard::kYes, false, kFree, false, act::repeatLast},
    {cmd::kEmptyBasket, cmd::kEmptyBasket, Guard::kYes, false, kFree, false, act::emptyBasket},
    {cmd::kCustomerCredit, cmd::kCustomerCredit, Guard::kYes, false, kFree, false, nullptr},
    {cmd::kWeight, cmd::kWeight, Guard::kYes, false, kFree, kKeep, nullptr},
    {cmd::kEft, cmd::kEft, Guard::kYes, false, kFree, false, act::payEft},
    {cmd::kKeypad0, cmd::kKeypadErase, Guard::kKeypad, false, kFree, kKeep, act::keypad},
    {cmd::kAddItem, cmd::kAddItem, Guard::kYes, false, kFree, false, act::addItemButton},
    {cmd::kItemButton0, cmd::kItemButton7, Guard::kYes, false, kFree, false, act::itemButton},
    {cmd::kScrollBack, cmd::kScrollBack, Guard::kYes, false, kFree, false, act::scrollPage},
    {cmd::kNextCategory, cmd::kPreviousCategory, Guard::kYes, false, kFree, false,
     act::stepCategory},
    {cmd::kScrollForward, cmd::kScrollForward, Guard::kYes, false, kFree, false, act::scrollPage},
    {cmd::kRefund, cmd::kRefund, Guard::kYes, false, longMember(kOptRefundGuard), false, nullptr},
    {cmd::kCash, cmd::kCash, Guard::kYes, false, kFree, kKeep, act::payCash},
    {cmd::kSelectBySku, cmd::kSelectBySku, Guard::kYes, false, kFree, false, act::selectBySku},
    {cmd::kBasketTable, cmd::kBasketTable, Guard::kYes, false, kFree, false, nullptr},
    {cmd::kCategory0, cmd::kAllCategories, Guard::kYes, false, kFree, false, act::category},
    {cmd::kUsingHelp, cmd::kUsingHelp, Guard::kNo, false, kFree, false, act::help},
    {cmd::kCalendar, cmd::kCalendar, Guard::kNo, false, kFree, false, act::calendar},
    {cmd::kHelp, cmd::kHelp, Guard::kNo, false, kFree, false, act::help},
    {cmd::kDisplayPreviousLog, cmd::kDisplayPreviousLog, Guard::kYes, kEmpty, kFree, false,
     nullptr},
};

// Back to the open payment dialog's amount field, else to the entry box.
void restoreFocus(Shell& s) {
  if (s.t.paymentDialogFlag == 2 && s.t.modeless != nullptr && s.t.modeless->open()) {
    s.t.modeless->dialog().focus(cmd::kAmountField);
  } else {
    s.view.focusEntry();
  }
}

}  // namespace

std::span<const CommandEntry> commandTable() { return kCommands; }

const CommandEntry* findCommand(int id) {
  for (const CommandEntry& e : kCommands) {
    if (id >= e.first && id <= e.last) return &e;
  }
  return nullptr;
}

bool permitted(const Shell& s, Permission p) {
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
  return true;
}

bool dispatchCommand(Shell& s, int id) {
  const CommandEntry* e = findCommand(id);
  if (e == nullptr) return false;
  if (e->guard == Guard::kYes && s.t.paymentDialogFlag == 2) {
    if (s.t.modeless != nullptr && s.t.modeless->open()) {
      s.t.modeless->dialog().focus(cmd::kAmountField);
    }
    return true;
  }
  if (e->emptyFirst) emptySale(s);
  if (!permitted(s, e->permission)) return true;
  if (e->action != nullptr) e->action(s, id);
  if (!e->keepFocus || e->action == nullptr) restoreFocus(s);
  return true;
}

}  // namespace orvo
