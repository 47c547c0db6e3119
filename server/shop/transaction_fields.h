// The fields of a stored sale or refund and of its lines, and the SQL texts made from them.
#pragma once

#include <string>

#include "shop/row_fields.h"
#include "shop/shop_rows.h"

namespace orvo {

class Statement;

// The head's fields, in the order they are inserted (the fingerprint, which the row does not
// hold, follows them).
const FieldTable<TransactionRow>& TransactionFields();
// A line's fields; the transaction's number and the line's index go before them.
const FieldTable<TransactionLineRow>& TransactionLineFields();

// "INSERT INTO transactions(<written fields>, fingerprint) VALUES(?1, ...)": what
// BindTransactionFields and then the fingerprint bind.
const std::string& TransactionInsertSql();
int TransactionInsertParameters();
// "INSERT INTO transaction_lines(transaction_number, line, <line fields>) VALUES " without rows.
const std::string& TransactionLinesInsertHead();
int TransactionLineParameters();
// "SELECT <every head field> FROM transactions " and the same of the lines.
const std::string& TransactionSelectSql();
const std::string& TransactionLinesSelectSql();

void BindTransactionFields(Statement& q, const TransactionRow& t);
void BindTransactionLine(Statement& q, std::int64_t number, std::int64_t index,
                         const TransactionLineRow& line);

}  // namespace orvo
