// All run-time state of the till in one object. Subsystems are free functions and small
// classes that take a Terminal&; the world (dialogs, clock, files, printers, ports, the
// server) comes in through Services so tests can fix every part of it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/system/services.h"
#include "serverlink/button_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/item_record.h"
#include "serverlink/parameters_record.h"
#include "serverlink/transaction_record.h"
#include "tillaccounts/till_counters.h"

namespace orvo {

class Modeless;
class DialogProc;
struct PaymentDialogs;
class BasketView;
class BasketDisplay;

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

  bool online = false;           // the Parameters record came from the server at start
  bool dataOpened = false;       // open data succeeded: the exit writes orvc.cfg and the log
  int paymentDialogFlag = 0;     // 2 while a payment or adjustment dialog is open
  Modeless* modeless = nullptr;  // that dialog while it is open (its field 1101 takes the keypad)
  DialogProc* modelessProc = nullptr;  // its procedure: told when the keypad changes 1101
  // The payment dialogs and their state (payment/payment_dialogs.h), made on first use.
  std::shared_ptr<PaymentDialogs> paymentDialogs;
  double tendered = 0;
  double change = 0;
  double splitCash = 0, splitOther = 0;
  bool repeating = false;  // suppresses sounds while a line is repeated

  // Where the Basket shows itself (basket/basket_events.h); null when nobody looks.
  BasketView* basketView = nullptr;        // the main window's list box and totals panel
  BasketDisplay* basketDisplay = nullptr;  // the pole display

  // Start time of this run (shown in the caption, compared by the day change).
  int startHour = 0, startMinute = 0, startDay = 0, startMonth = 0, startYear = 0;
};

}  // namespace orvo
