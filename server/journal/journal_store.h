// SQL of the journal tables, and the stored transactions as the journal reads them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_entry.h"
#include "journal/journal_records.h"
#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo::journal {

struct Head {
  std::int64_t seq = 0;
  Bytes hash;
};
// The newest entry's number and hash; none while the journal is empty.
Result<std::optional<Head>> ReadHead(Connection& c);
Status InsertEntry(Connection& c, const Entry& e);
// Up to kEntriesPerInsert entries in one statement.
inline constexpr std::size_t kEntriesPerInsert = 16;
Status InsertEntries(Connection& c, const Entry* const* entries, std::size_t n);
// Entries numbered from `from` to `to` (0: to the newest), in order, with their stored
// columns (body parsed into seq/at/kind/ref/payload only by the caller).
Result<std::vector<Entry>> ReadEntries(Connection& c, std::int64_t from, std::int64_t to);
Result<std::int64_t> EntryCount(Connection& c);

// A scope's row: the shop ('') or a till, its running totals and its open day.
struct Scope {
  std::string day;           // YYYY-MM-DD, empty when no day is open
  std::int64_t dayFrom = 0;  // the first transaction number of the open day
  std::int64_t head = 0;     // the shop's row: the newest entry written
  Totals totals;
};
Result<std::optional<Scope>> ReadScope(Connection& c, const std::string& scope);
Status PutScope(Connection& c, const std::string& scope, const Scope& s);
// Many scopes' rows, up to kEntriesPerInsert in one statement; the names must differ.
Status PutScopes(Connection& c,
                 const std::vector<std::pair<const std::string*, const Scope*>>& rows);
Result<std::vector<std::pair<std::string, Scope>>> ReadScopes(Connection& c);

// Every stored column the journal records, lines included; `from`..`to` by number (to 0:
// all above from).
Result<std::vector<TransactionRow>> StoredTransactions(Connection& c, std::int64_t from,
                                                       std::int64_t to);
Result<std::optional<TransactionRow>> StoredTransaction(Connection& c, std::int64_t number);
// A till's stored transactions numbered `from` to `to`, without lines.
Result<std::vector<TransactionRow>> TillTransactions(Connection& c, const std::string& till,
                                                     std::int64_t from, std::int64_t to);

struct CheckRow {
  std::string at;
  std::int64_t entries = 0;
  bool sound = false;
  std::string what;
};
Status PutLastCheck(Connection& c, const CheckRow& row);
Result<std::optional<CheckRow>> LastCheck(Connection& c);

}  // namespace orvo::journal
