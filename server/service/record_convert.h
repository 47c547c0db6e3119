// Between the records the tills speak and the rows the database keeps, with the checks an
// incoming record must pass.
#pragma once

#include <string>
#include <vector>

#include "serverlink/customer_record.h"
#include "serverlink/item_record.h"
#include "serverlink/transaction_record.h"
#include "shop/shop_rows.h"

namespace orvo {

ItemRecord ToItemRecord(const ItemRow& row);
CustomerRecord ToCustomerRecord(const CustomerRow& row);

// The text of a record field if it is NUL-terminated within the field, in UTF-8.
bool FieldText(const char* field, std::size_t size, std::string& utf8);
template <std::size_t N>
bool FieldText(const char (&field)[N], std::string& utf8) {
  return FieldText(field, N, utf8);
}

// A customer record from a till: false when a text is not terminated within its field or an
// amount is not a finite number.
bool FromCustomerRecord(const CustomerRecord& rec, CustomerRow& row);

// A sale or refund from a till: false when the count is outside 1-400, a text is not
// terminated within its field, or an amount is not finite.
bool FromTransactionRecord(const TransactionRecord& rec, bool refund, TransactionRow& row);

// The record members whose field the rows' tables no longer name (renamed or removed there):
// each would silently stop crossing between the till and the database. Empty when they agree.
std::vector<std::string> UnpairedRecordMembers();

// What makes two arrivals the same sale: customer, lines and totals (not the time and date
// stamps, the payment fields or the refund's repayment choice).
std::string TransactionFingerprint(const TransactionRecord& rec);

}  // namespace orvo
