// The Activity log bun4.dat (CR LF text in Windows-1252, only ever appended to) and its
// predecessor bun2.dat: the start-up rotation and one writer per kind of entry.
//
// Every writer opens bun4.dat for appending (created when missing), writes its lines,
// and closes it; other programs may read the file at any time. When bun4.dat cannot be
// opened the writer shows its own message, writes nothing and returns false. Texts
// handed in (names, descriptions) are Windows-1252 record text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tillaccounts/till_figures.h"

namespace orvo {

struct LocalTime;
struct UiServices;

inline constexpr const char* kLogFile = "bun4.dat";
inline constexpr const char* kOldLogFile = "bun2.dat";
inline constexpr std::uint64_t kLogRotateAbove = 100000;  // bytes; exactly this stays

// Once per start, in open data: when bun4.dat has grown past 100000 bytes it becomes
// bun2.dat (replacing the old one). False, after telling the user, when bun4.dat cannot
// be opened for writing: the start must not go on.
bool RotateActivityLog(const UiServices& sys);

struct SaleLogLine {
  std::int64_t item = 0;
  std::string_view description;
};

struct LoggedCustomer {
  std::int64_t number = 0;
  std::string_view name;
};

// Start-up, after open data.
bool LogSwitchedOn(const UiServices& sys);
// A logon at `at` (the stored logon time). Its message is owned by the main window.
bool LogLogon(const UiServices& sys, const LocalTime& at, std::int64_t operatorNumber,
              std::string_view operatorName);
// A committed sale. `customer` adds the customer line after the heading; the commit
// passes none for the sales it logs (those without a customer).
bool LogSale(const UiServices& sys, int transaction, std::span<const SaleLogLine> lines,
             double total, int clerk, std::string_view operatorName, std::string_view paymentType,
             const LoggedCustomer* customer = nullptr);
// The same with the number written as it is given (a sale made offline: "TILL1/17 offline").
bool LogSale(const UiServices& sys, std::string_view transaction,
             std::span<const SaleLogLine> lines, double total, int clerk,
             std::string_view operatorName, std::string_view paymentType,
             const LoggedCustomer* customer = nullptr);
// A sale put on a customer's account.
bool LogAccountSale(const UiServices& sys, std::int64_t transaction, double total, int clerk,
                    std::string_view operatorName, int items, std::string_view paymentType,
                    LoggedCustomer customer);
// A committed refund; the customer line is written also for number 0 and no name.
bool LogRefund(const UiServices& sys, int refund, double total, int clerk,
               std::string_view operatorName, int items, RefundForm form, LoggedCustomer customer);
bool LogRefund(const UiServices& sys, std::string_view refund, double total, int clerk,
               std::string_view operatorName, int items, RefundForm form, LoggedCustomer customer);
bool LogNewCustomer(const UiServices& sys, std::int64_t operatorNumber,
                    std::string_view operatorName, LoggedCustomer customer);
bool LogCustomerUpdate(const UiServices& sys, std::int64_t operatorNumber,
                       std::string_view operatorName, LoggedCustomer customer, double balance);
// The closeout's figures; petty cash is logged as counted (positive).
bool LogTillCloseout(const UiServices& sys, std::int64_t operatorNumber,
                     std::string_view operatorName, const TillFigures& figures);
bool LogPettyCash(const UiServices& sys, std::int64_t operatorNumber, std::string_view operatorName,
                  double amount);
// Shutdown: the "Switched off" and "Operator" lines.
bool LogSwitchedOff(const UiServices& sys, std::int64_t operatorNumber,
                    std::string_view operatorName);

}  // namespace orvo
