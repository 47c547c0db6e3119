// The actions of the command table that the shell carries out itself or hands on.
#pragma once

#include <cstdint>
#include <string>

namespace orvo {

struct Shell;

namespace act {
void about(Shell& s, int id);
void exitProgram(Shell& s, int id);
void logOff(Shell& s, int id);
void togglePictures(Shell& s, int id);
void toggleTendered(Shell& s, int id);
void tradeToggle(Shell& s, int id);
void voidLine(Shell& s, int id);
void repeatLast(Shell& s, int id);
void emptyBasket(Shell& s, int id);
void keypad(Shell& s, int id);
void addItemButton(Shell& s, int id);
void itemButton(Shell& s, int id);
void scrollPage(Shell& s, int id);
void stepCategory(Shell& s, int id);
void category(Shell& s, int id);
void help(Shell& s, int id);
void calendar(Shell& s, int id);
void addNote(Shell& s, int id);
void selectBySku(Shell& s, int id);
void openDrawer(Shell& s, int id);
void receiptSettings(Shell& s, int id);
void serverDialog(Shell& s, int id);
void initializeConfig(Shell& s, int id);
void poleConfiguration(Shell& s, int id);
void tillConfiguration(Shell& s, int id);
void payCash(Shell& s, int id);
void paySplit(Shell& s, int id);
void payCheque(Shell& s, int id);
void payEft(Shell& s, int id);
}  // namespace act

// The sale commands of the Basket, as the shell calls them.
void emptySale(Shell& s);
void addItemByNumber(Shell& s, std::int64_t number);
void addItemFromText(Shell& s, const std::string& entryText);
// Runs the logon until an operator has logged on (the hook when a test sets one).
void logonUntilDone(Shell& s);

// The entry box text as the shell reads it: at most 37 characters, "\r\n" line breaks.
std::string readEntryText(const Shell& s);

}  // namespace orvo
