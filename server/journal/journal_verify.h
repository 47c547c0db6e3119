// Checks the journal against itself and against the stored transactions: every hash, every
// signature, the sequence, the running totals and day figures, and that every stored
// transaction has its entry and is unchanged since.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_key.h"
#include "store/connection.h"

namespace orvo::journal {

struct Problem {
  std::int64_t seq = 0;  // the entry it is found at (for a transaction without an entry:
                         // where its entry should be)
  std::string what;      // "entry 7: ...", "transaction 12 ..."
};

struct VerifyReport {
  std::int64_t entries = 0;  // entries checked
  std::int64_t read = 0;     // entries read from the journal, the checked ones and their context
  std::int64_t firstSeq = 0, lastSeq = 0;
  std::string headHash;           // hex of the newest entry checked
  std::vector<Problem> problems;  // in entry order; the first is the first bad entry
  bool sound() const { return problems.empty(); }
};

// Entries `from` to `to` (0, 0: the whole journal). A range checks the chain and the
// transactions of its own entries, from the entry before it and the totals its tills' previous
// entries carry, reading no more of the journal than that; the whole journal also checks that no
// stored transaction is without its entry and that the journal was not cut short.
Result<VerifyReport> VerifyJournal(Connection& c, const PublicKey& key, std::int64_t from = 0,
                                   std::int64_t to = 0);

}  // namespace orvo::journal
