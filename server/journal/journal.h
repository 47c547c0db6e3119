// Appends to the shop's journal inside the caller's transaction, so that a change and its
// entry are stored together or not at all. The caller holds the shop's write lock (BEGIN
// IMMEDIATE; on PostgreSQL the advisory lock every server takes), so the chain's order is
// the database's. One Journal per writing connection; not shared between threads.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "journal/entry_signer.h"
#include "journal/journal_key.h"
#include "journal/journal_records.h"
#include "journal/journal_store.h"
#include "shop/shop_rows.h"
#include "shop/transaction_store.h"
#include "store/connection.h"

namespace orvo::journal {

class Journal {
 public:
  using Clock = std::function<std::int64_t()>;  // ms since 1970 (UTC)
  // Opens the shop's journal key; with `create`, a shop without one gets it.
  static Result<std::unique_ptr<Journal>> open(const std::string& database, bool create,
                                               Clock clock = {});
  explicit Journal(JournalKey key, Clock clock = {});
  ~Journal();

  // A stored sale or refund (with its number, lines and balances as stored). The first
  // transaction of a till on a new day closes the till's previous day first.
  Status appendTransaction(Connection& c, const TransactionRow& t);
  // A retry answered with stored transaction `number`, after its row was updated; `before`
  // is how it was paid until then.
  Status appendReplay(Connection& c, std::int64_t number, const PaymentFields& before);
  // A back-office change or a server event (kChange, kStart, kStop, kRestore, kMigrate).
  Status appendNote(Connection& c, const char* kind, const std::string& who,
                    const std::string& what);
  // Ends the till's open day with its day entry; NotFound when it has none open.
  Status closeDay(Connection& c, const std::string& till);
  // Makes the genesis entry when the journal is empty: nothing else is written first.
  Status ensureGenesis(Connection& c);

  // A batch of the writer thread: from beginBatch() to flushBatch() every entry waits in
  // memory while helper threads sign it, and flushBatch() waits for the last signatures and
  // writes the entries with the running totals, just before the batch commits. Only for a
  // transaction that is rolled back as a whole (no savepoints): abortBatch() then forgets it
  // all.
  void beginBatch();
  Status flushBatch(Connection& c);
  void abortBatch();

  const PublicKey& publicKey() const { return key_.publicKey(); }

 private:
  struct Cache {
    Head head;
    std::map<std::string, Scope> scopes;
  };
  std::int64_t nowMs() const;
  // The entry time and the local day of `ms`, made again only when the second moves on.
  void stampTexts(std::int64_t ms);
  Status sync(Connection& c);
  Result<Scope*> scope(Connection& c, const std::string& name);
  Status append(Connection& c, const char* kind, std::int64_t ref, const Bytes& payload);
  Status putScope(Connection& c, const std::string& name, const Scope& row);
  Status writeDay(Connection& c, const std::string& till, Scope& row, std::int64_t last);

  JournalKey key_;
  Clock clock_;
  std::optional<Cache> cache_;
  bool deferred_ = false;        // inside beginBatch() .. flushBatch()
  bool batchSynced_ = false;     // the batch has read the head
  std::deque<Entry> pending_;    // stays in place while the helpers sign it
  std::set<std::string> dirty_;  // scopes to write at the flush
  std::int64_t stampSecond_ = -1;
  std::string stampPrefix_;  // "2027-01-03T12:04:22."
  std::string today_;        // LocalDay of that second
  std::unique_ptr<EntrySigner> signer_;
};

// UTC time text with milliseconds of `ms` since 1970: "2027-01-03T12:04:22.123Z".
std::string UtcStamp(std::int64_t ms);
// The server's local date of `ms`: "2027-01-03".
std::string LocalDay(std::int64_t ms);
// The genesis payload over the stored transactions up to now.
Result<GenesisPayload> DigestStored(Connection& c);

}  // namespace orvo::journal
