// All run-time state of the till in one object: the records, flags, counters and working
// copies, and nothing of the layers above. Subsystems are free functions and small classes
// that take a Terminal& (or a context built on it, such as the basket's Sale); the world
// (dialogs, clock, files, printers, ports, the server) comes in through Services so tests can
// fix every part of it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "serverlink/button_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/item_record.h"
#include "serverlink/parameters_record.h"
#include "serverlink/services.h"
#include "serverlink/transaction_record.h"
#include "tillaccounts/till_counters.h"

namespace orvo {

class Modeless;
class DialogProc;

struct Terminal {
  explicit Terminal(Services& s) : sys(s) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Services& sys;

  ParametersRecord live{};    // the record every part reads and writes
  ParametersRecord stored{};  // the image of orvc.cfg
  TransactionRecord basket{};
  std::array<TransactionRecord, 8> tables{};
  int currentTable = 1;
  ItemRecord item{};          // the current Item record: every lookup overwrites it
  CustomerRecord customer{};  // the working copy; number 0 = no customer
  ButtonPage buttons{};       // kept for the whole run and sent back as it came
  // The item buttons as the last successful page left them: numbers, captions 0-7 and
  // picture names 8-15.
  std::array<std::int64_t, ButtonPage::kButtons> pageItems{};
  std::array<std::array<char, 40>, 2 * ButtonPage::kButtons> pageTexts{};
  TillCounters counters;

  bool online = false;  // the Parameters record came from the server at start
  // A Parameters record came from the server in this run (at start or from the Server
  // dialog), so its password table is the shop's.
  bool passwordsReceived = false;
  bool dataOpened = false;  // open data succeeded: the exit writes orvc.cfg and the log
  // pending.dat holds an attempt made in this run, whose retry may replace it; one left by an
  // earlier run is settled before anything else is sent.
  bool pendingOfThisRun = false;
  // A payment or adjustment dialog is open: the flag is 2, and `modeless` is that dialog while
  // it shows (its field 1101 takes the keypad; `modelessProc` is told when the keypad changes
  // it). Set and cleared only through openPaymentDialog and closePaymentDialog.
  int paymentDialogFlag = 0;
  Modeless* modeless = nullptr;
  DialogProc* modelessProc = nullptr;
  // `dialog` may have failed to open: the flag is still set, the keypad types nowhere.
  void openPaymentDialog(Modeless* dialog, DialogProc& proc);
  void closePaymentDialog() {
    paymentDialogFlag = 0;
    modeless = nullptr;
    modelessProc = nullptr;
  }
  double tendered = 0;
  double change = 0;
  double splitCash = 0, splitOther = 0;
  bool repeating = false;  // suppresses sounds while a line is repeated
  // While the till sells offline: what shows in place of "Transaction: N" (Windows-1252;
  // empty while online), and the number of the sale just made offline ("TILL1/17"), which
  // its receipt and log entry carry; empty for a sale the server has numbered.
  std::string numberSign;
  std::string offlineSale;

  // Start time of this run, read once when the main window is made: the day of month is the
  // "today" of the day change, the date heads every page of a printed log.
  struct StartTime {
    int weekday = 0;  // 0 = Sunday
    int hour = 0, minute = 0;
    int day = 0, month = 0, year = 0;  // day 0: not started yet
  };
  StartTime start;
};

}  // namespace orvo
