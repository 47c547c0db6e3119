// Everything a receipt reads, taken from the Terminal once: the committed sale, the
// settings, the last payment, the associated customer, the time and the logo file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/system/clock.h"
#include "serverlink/parameters_record.h"
#include "serverlink/transaction_record.h"

namespace orvo {

class DateFormatter;
class Ui;
struct Terminal;

struct ReceiptInputs {
  const ParametersRecord* params = nullptr;
  const TransactionRecord* sale = nullptr;
  double tendered = 0;
  double change = 0;
  std::int64_t customerNumber = 0;  // the associated customer (Windows-1252 name below)
  std::string customerName;
  LocalTime now;
  const DateFormatter* dates = nullptr;  // null: an English date
  std::filesystem::path logo;            // receipt.bmp in the working folder
  Ui* ui = nullptr;                      // for the renderer's own messages; may be null
  std::string offlineNumber;             // a sale made offline: "TILL1/17", its number line's

  static ReceiptInputs From(const Terminal& t);

  const ParametersRecord& p() const { return *params; }
  const TransactionRecord& s() const { return *sale; }
  bool refund() const;  // the payment type text is "Refund"
};

}  // namespace orvo
