// A period of the journal as a self-contained file an inspector verifies without this
// program: JSON Lines, a header line, then one line per entry (docs/journal-format.md).
#pragma once

#include <cstdint>
#include <string>

#include "journal/journal_key.h"
#include "store/connection.h"

namespace orvo::journal {

struct ExportOutcome {
  std::int64_t count = 0, firstSeq = 0, lastSeq = 0;
};

// Whether `day` is a date "YYYY-MM-DD".
bool PlainDate(const std::string& day);
// The entries whose time (UTC) falls on the days `fromDay` to `toDay` (YYYY-MM-DD), in
// order, as the file's text.
Result<std::string> ExportText(Connection& c, const PublicKey& key, const std::string& fromDay,
                               const std::string& toDay, ExportOutcome& outcome);
// The same into `path`, which must not exist; written beside it and renamed when complete.
Result<ExportOutcome> ExportJournal(Connection& c, const PublicKey& key, const std::string& fromDay,
                                    const std::string& toDay, const std::string& path);

}  // namespace orvo::journal
