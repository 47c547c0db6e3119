// The main window's command ids: menu items, buttons, keypad, item and category buttons.
#pragma once

namespace orvo::cmd {

// Menu resource 109 and the program's own commands.
inline constexpr int kAbout = 104;
inline constexpr int kExit = 105;
inline constexpr int kFindItem = 1000;
inline constexpr int kFindCustomer = 1002;
inline constexpr int kExitPrintLog = 1003;
// Shares its action with kFindItem, but only this one empties the open sale first.
inline constexpr int kFindBySku = 1004;
inline constexpr int kTillReconciliation = 1007;
// Also an owner-drawn button of the main window, as kAddNote is, although its number lies among
// the menu ids.
inline constexpr int kPriceAdjust = 1008;
inline constexpr int kTillCloseout = 1009;
inline constexpr int kAddCustomer = 1010;
inline constexpr int kAmendCustomer = 1012;
inline constexpr int kServer = 1020;
inline constexpr int kLogOff = 1021;
inline constexpr int kTransferPictures = 1022;
inline constexpr int kPoleConfiguration = 1023;
inline constexpr int kTillConfiguration = 1024;
inline constexpr int kPayCheque = 1025;  // "CH"
inline constexpr int kTendered = 1026;
inline constexpr int kAssociateCustomer = 1034;
inline constexpr int kPrintLogFromDay = 1048;
inline constexpr int kPrintLogFile = 1052;
inline constexpr int kDisplayLog = 1055;
inline constexpr int kPrintLogToday = 1060;
inline constexpr int kTerminalSummary = 1062;
inline constexpr int kReceipts = 1064;
inline constexpr int kPrintOldLog = 1069;
inline constexpr int kPrintActivitySummary = 1078;
inline constexpr int kAddNote = 1081;
inline constexpr int kPettyCash = 1092;
inline constexpr int kInitializeConfig = 1098;
// Runs the same action as kHelp.
inline constexpr int kUsingHelp = 3000;
inline constexpr int kCalendar = 3002;
inline constexpr int kHelp = 3005;
inline constexpr int kDisplayPreviousLog = 3007;

// Buttons of the main window.
inline constexpr int kSplit = 2408;
inline constexpr int kAddDiscount = 2409;
inline constexpr int kDrawer = 2410;
inline constexpr int kTradeToggle = 2413;
inline constexpr int kVoid = 2415;
inline constexpr int kRepeat = 2417;
inline constexpr int kEmptyBasket = 2425;
inline constexpr int kCustomerCredit = 2426;
inline constexpr int kWeight = 2427;
inline constexpr int kEft = 2428;
// One table row spans this id to kKeypadErase, so the twelve must stay consecutive. The digit is
// found by subtraction: 2437 gives '7'.
inline constexpr int kKeypad0 = 2430;  // digits 0-9: 2430 + d
inline constexpr int kKeypad9 = 2439;
inline constexpr int kKeypadClear = 2440;  // "CA"
inline constexpr int kKeypadErase = 2441;  // "CE"
inline constexpr int kAddItem = 2442;
// The eight ids must stay consecutive: the command table takes them as one range, the controls
// table counts up from here, and the action subtracts this base, so 2450 is button 5.
inline constexpr int kItemButton0 = 2445;  // item buttons 0-7: 2445 + k
inline constexpr int kItemButton7 = 2452;
inline constexpr int kScrollBack = 2453;
// Must stay directly below kPreviousCategory, since one table row covers both as first and last.
// StepCategory treats any id other than this one as a step back.
inline constexpr int kNextCategory = 2454;
inline constexpr int kPreviousCategory = 2455;
// Not next to kScrollBack, as the category steps lie between them, so the two scroll commands have
// a row each.
inline constexpr int kScrollForward = 2456;
inline constexpr int kRefund = 2458;
inline constexpr int kCash = 2459;
inline constexpr int kSelectBySku = 2460;
inline constexpr int kBasketTable = 2462;
// Category c is read back as id - 2500, so 2507 selects category 7.
inline constexpr int kCategory0 = 2500;  // category buttons 0-17: 2500 + c
// Must stay at kCategory0 + 18: the subtraction then yields kAllCategoriesIndex, and both tables
// run their category range up to this id.
inline constexpr int kAllCategories = 2518;

// The amount field of every payment and adjustment dialog.
inline constexpr int kAmountField = 1101;

}  // namespace orvo::cmd
