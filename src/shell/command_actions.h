// The actions of the command table that the shell carries out itself or hands on.
#pragma once

#include <cstdint>
#include <string>

#include "lookup/prompts.h"

namespace orvo {

struct Shell;
class Ui;

namespace act {
void About(Shell& s, int id);
void ExitProgram(Shell& s, int id);
void LogOff(Shell& s, int id);
void TogglePictures(Shell& s, int id);
void ToggleTendered(Shell& s, int id);
void TradeToggle(Shell& s, int id);
void VoidLine(Shell& s, int id);
void RepeatLast(Shell& s, int id);
void EmptyBasket(Shell& s, int id);
void Keypad(Shell& s, int id);
void AddItemButton(Shell& s, int id);
void ItemButton(Shell& s, int id);
void ScrollPage(Shell& s, int id);
void StepCategory(Shell& s, int id);
void Category(Shell& s, int id);
void Help(Shell& s, int id);
void Calendar(Shell& s, int id);
void AddNote(Shell& s, int id);
void SelectBySku(Shell& s, int id);
void OpenDrawer(Shell& s, int id);
void ReceiptSettings(Shell& s, int id);
void ServerDialog(Shell& s, int id);
void InitializeConfig(Shell& s, int id);
void PoleConfiguration(Shell& s, int id);
void TillConfiguration(Shell& s, int id);
void PayCash(Shell& s, int id);
void PaySplit(Shell& s, int id);
void PayCheque(Shell& s, int id);
void PayEft(Shell& s, int id);
void PayOnAccountCommand(Shell& s, int id);
void RefundCommand(Shell& s, int id);
void FindCustomerCommand(Shell& s, int id);
void AssociateCustomerCommand(Shell& s, int id);
void AddCustomer(Shell& s, int id);
void AmendCustomerCommand(Shell& s, int id);
void FindItemCommand(Shell& s, int id);  // Find item and Find by SKU
// Till accounts and the Activity log (day_commands.cpp).
void TerminalSummary(Shell& s, int id);
void PrintSummary(Shell& s, int id);
void TillReconciliation(Shell& s, int id);
void TillCloseout(Shell& s, int id);
void PettyCash(Shell& s, int id);
void DisplayLog(Shell& s, int id);
void DisplayPreviousLog(Shell& s, int id);
void PrintLogToday(Shell& s, int id);
void PrintLogFromDay(Shell& s, int id);
void PrintLogFile(Shell& s, int id);
void PrintOldLog(Shell& s, int id);
void ExitPrintLog(Shell& s, int id);
void AdjustPrice(Shell& s, int id);
void AdjustWeight(Shell& s, int id);
void AddDiscount(Shell& s, int id);
void BasketTable(Shell& s, int id);
}  // namespace act

// The sale commands of the Basket, as the shell calls them.
void EmptySale(Shell& s);
void AddItemByNumber(Shell& s, std::int64_t number);
void AddItemFromText(Shell& s, const std::string& entryText);
// The item search for selling (record text; type 0 initial description characters, 2 within
// SKUs): the number of the item found into the current Item record, 0 for none.
std::int64_t SearchItemToSell(Shell& s, const std::string& text, int type);
// The shell's prompt boxes as the lookup asks for them.
Prompts ShellPrompts(Ui& ui);
// Runs the logon until an operator has logged on (the hook when a test sets one).
void LogonUntilDone(Shell& s);

// What follows a reconnection to the server, as at an online start: the server's category
// and pages shown, the stock pictures and the first page fetched, and a commit left pending
// settled. `oldCategory` is the category shown before.
void AfterReconnect(Shell& s, int oldCategory);
// The Server dialog and, when it connected, AfterReconnect. True when it connected.
bool ServerDialogAndRefresh(Shell& s);
// A quiet try of the server and, when it answered, AfterReconnect. True when it answered.
bool ReconnectAndRefresh(Shell& s);

// The entry box text as the shell reads it: at most 37 characters, "\r\n" line breaks.
std::string ReadEntryText(const Shell& s);

}  // namespace orvo
