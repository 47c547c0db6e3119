// What the admin command line does to a shop, as functions: create a shop, import and
// export items and customers, set operators and settings, write a till's orvc.cfg, list
// transactions. Each import is all or nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "shop/shop_rows.h"

namespace orvo {

// A new shop database (and its key file beside it); refuses a file that exists.
Status CreateShop(const std::string& dbPath);

// Stores every row of the CSV text in one transaction, or none of them when a line is bad.
// Returns the number of rows stored. Items: a new number is added as the file gives it; a
// known one gets the columns the file has and keeps the others, its stock too unless
// `setStock` (then recorded as a stock adjustment); `summary` says what changed, as the
// change log does. Customers: rows with a known number replace the old ones.
Result<std::size_t> ImportItemsCsv(const std::string& dbPath, const std::string& csvText,
                                   bool setStock = false, std::string* summary = nullptr);
Result<std::size_t> ImportCustomersCsv(const std::string& dbPath, const std::string& csvText);
// The same from a file, read as it is stored (memory does not grow with the file);
// `progress`, when given, hears now and then how many rows are stored so far.
using RowProgress = std::function<void(std::size_t stored)>;
Result<std::size_t> ImportItemsFile(const std::string& dbPath, const std::string& csvPath,
                                    const RowProgress& progress = {}, bool setStock = false,
                                    std::string* summary = nullptr);
Result<std::size_t> ImportCustomersFile(const std::string& dbPath, const std::string& csvPath,
                                        const RowProgress& progress = {});
Result<std::string> ExportItemsCsv(const std::string& dbPath);
Result<std::string> ExportCustomersCsv(const std::string& dbPath);

Status SetOperator(const std::string& dbPath, const OperatorRow& op);
// Every setting with its value ("name = value  # help"), or one checked change.
Result<std::string> ListSettings(const std::string& dbPath);
Status SetSetting(const std::string& dbPath, const std::string& name, const std::string& value);

// A till configuration file that contacts `server` ("host:port") at its first start: the
// shop's settings (when `dbPath` is not empty), the server name, a used till-counter day,
// and no PINs (the till fetches them from the server). Written atomically.
Status WriteTillConfig(const std::string& dbPath, const std::string& server,
                       const std::string& outPath);

// A readable list of the newest `limit` transactions (0 = all), with lines when asked.
Result<std::string> TransactionsReport(const std::string& dbPath, int limit, bool withLines);

// Reads a whole file / writes a whole file atomically.
Result<std::string> ReadWholeFile(const std::string& path);
Status WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                           unsigned mode = 0644);

}  // namespace orvo
