// The journal commands over a shop database, for the command line and the back office.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "journal/journal_export.h"
#include "journal/journal_records.h"
#include "journal/journal_store.h"
#include "journal/journal_verify.h"

namespace orvo::journal {

// Verifies entries `from` to `to` (0, 0: all) and records the outcome as the last check.
Result<VerifyReport> VerifyShopJournal(const std::string& database, std::int64_t from = 0,
                                       std::int64_t to = 0);
Result<ExportOutcome> ExportShopJournal(const std::string& database, const std::string& fromDay,
                                        const std::string& toDay, const std::string& path);
// The public key in hex (64 digits).
Result<std::string> ShopJournalPublicKey(const std::string& database);
// Writes the till's day entry now (close of business).
Status CloseShopTillDay(const std::string& database, const std::string& till);

// A restore or migration as a journal entry (the shop's schema brought up to date first). A
// shop whose journal is empty gets its key and genesis entry here.
Status NoteShopEvent(const std::string& database, const char* kind, const std::string& what);

// A change made by an admin command as a journal entry, inside the caller's transaction on
// `c` (a shop whose journal is empty gets its key here).
Status NoteChange(Connection& c, const std::string& database, const std::string& what);
// Runs `change` and its journal entry in one transaction of `c`.
Status WithEntry(Connection& c, const std::string& database, const std::string& what,
                 const std::function<Status()>& change);

// What the back office shows: entries, the newest hash, the last check.
struct JournalState {
  std::int64_t entries = 0;
  std::string headHash;
  std::optional<CheckRow> lastCheck;
};
Result<JournalState> ReadJournalState(Connection& c);

}  // namespace orvo::journal
