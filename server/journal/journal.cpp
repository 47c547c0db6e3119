// The chain's head and the running totals are read once and kept while the database's head
// is the one this journal wrote last: another writer's entry, or a rollback, makes it read
// them again.
#include "journal/journal.h"

#include <sodium.h>

#include <chrono>
#include <ctime>

namespace orvo::journal {

// Splits `ms` into whole seconds for the calendar fields and the remainder for the milliseconds:
// 1234 gives second 1 and 234, so "1970-01-01T00:00:01.234Z".
std::string UtcStamp(std::int64_t ms) {
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms % 1000));
  return buf;
}

// Uses the server's time zone, so the day can differ from the date in the entry's UTC time: at
// UTC+2, 23:30Z on 3 January is already 4 January here.
std::string LocalDay(std::int64_t ms) {
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

Result<std::unique_ptr<Journal>> Journal::open(const std::string& database, bool create,
                                               Clock clock) {
  auto key = JournalKey::open(JournalKey::pathFor(database), create);
  if (!key.ok()) return key.status();
  return std::make_unique<Journal>(std::move(*key), std::move(clock));
}

Journal::Journal(JournalKey key, Clock clock) : key_(std::move(key)), clock_(std::move(clock)) {}

// signer_ is declared last and so destroyed first: its helpers are joined while key_ and pending_,
// which they read and write, still exist.
Journal::~Journal() = default;

void Journal::beginBatch() {
  // The helper threads start with the first batch and stay for later ones. A journal that never
  // batches has none and signs in append().
  if (!signer_) signer_ = std::make_unique<EntrySigner>(key_, 2);
  signer_->cancel();  // nothing is left from an earlier batch; cheap when so
  pending_.clear();
  dirty_.clear();
  deferred_ = true;
  // Makes the batch's first entry compare the cached head with the database's again.
  batchSynced_ = false;
}

void Journal::abortBatch() {
  if (signer_) signer_->cancel();  // before the entries it may be signing go
  pending_.clear();
  dirty_.clear();
  deferred_ = false;
  // The cached head and totals already include the entries that are being rolled back.
  cache_.reset();
}

Status Journal::flushBatch(Connection& c) {
  deferred_ = false;
  Status s = Status::Ok();
  // Work is waiting but the cache is gone: an append failed halfway through the batch. The waiting
  // entries may lack one of their number or a running total, so all are refused.
  if (!cache_ && (!pending_.empty() || !dirty_.empty()))
    s = Status::IoError("the journal's batch failed; nothing of it is written");
  // Either call returns only when no helper holds a pointer into pending_, which is read and then
  // cleared below.
  if (signer_) {
    if (s.ok())
      signer_->finish();
    else
      signer_->cancel();
  }
  if (s.ok() && !pending_.empty()) {
    const Entry* rows[kEntriesPerInsert];
    // Writes the entries in chain order, in groups of up to kEntriesPerInsert; the last group
    // takes what is left. The first failure ends the loop.
    for (std::size_t first = 0; s.ok() && first < pending_.size(); first += kEntriesPerInsert) {
      const std::size_t n = std::min(kEntriesPerInsert, pending_.size() - first);
      for (std::size_t i = 0; i < n; ++i) rows[i] = &pending_[first + i];
      s = InsertEntries(c, rows, n);
    }
  }
  if (s.ok() && !dirty_.empty()) {
    std::vector<std::pair<const std::string*, const Scope*>> scopes;
    scopes.reserve(dirty_.size());
    // Takes pointers to the names in dirty_ and the rows in cache_, so neither may change until
    // PutScopes() returns.
    for (const std::string& name : dirty_) scopes.emplace_back(&name, &cache_->scopes[name]);
    s = PutScopes(c, scopes);
  }
  pending_.clear();
  dirty_.clear();
  // The cached head may name entries that were not written; the next sync() must read it from the
  // database.
  if (!s.ok()) cache_.reset();
  return s;
}

// In a batch only the name is kept and `row` is ignored: flushBatch() writes the cached row as it
// is by then. Ten sales on one till so cost one write of its row, but a change has to be made in
// cache_ to be stored.
Status Journal::putScope(Connection& c, const std::string& name, const Scope& row) {
  if (deferred_) {
    dirty_.insert(name);
    return Status::Ok();
  }
  return PutScope(c, name, row);
}

void Journal::stampTexts(std::int64_t ms) {
  const std::int64_t second = ms / 1000;
  if (second == stampSecond_) return;
  const std::string stamp = UtcStamp(second * 1000);
  // For 1234567 ms the second is 1234, and the text made from 1234000 ends in "000Z"; append()
  // puts "567Z" in its place.
  stampPrefix_ = stamp.substr(0, stamp.size() - 4);  // without "000Z"
  today_ = LocalDay(second * 1000);
  stampSecond_ = second;
}

std::int64_t Journal::nowMs() const {
  if (clock_) return clock_();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Comes before any use of cache_ by the append methods: after Ok it holds the head to chain to. An
// empty journal gets its genesis entry here.
Status Journal::sync(Connection& c) {
  // Within a batch the head was read at its first entry, under the write lock.
  if (deferred_ && batchSynced_) {
    // The database doesn't hold the batch's waiting entries yet, so reading its head again would
    // repeat their sequence numbers. Once the cache is lost, every further entry of the batch
    // fails.
    return cache_ ? Status::Ok()
                  : Status::IoError("the journal's batch failed; it is written again");
  }
  batchSynced_ = deferred_;
  auto head = ReadHead(c);
  if (!head.ok()) return head.status();
  if (!*head) {
    cache_.reset();
    return ensureGenesis(c);
  }
  if (cache_ && cache_->head.seq == (*head)->seq && cache_->head.hash == (*head)->hash)
    return Status::Ok();
  // The scopes go along with the old head, as another writer may have changed the totals too.
  cache_ = Cache{**head, {}};
  return Status::Ok();
}

// Needs a cache, so sync() comes first. A name without a row starts from an empty Scope. The
// pointer outlives later additions, since a map doesn't move its elements, but not a reset of
// cache_.
Result<Scope*> Journal::scope(Connection& c, const std::string& name) {
  auto it = cache_->scopes.find(name);
  if (it != cache_->scopes.end()) return &it->second;
  auto row = ReadScope(c, name);
  if (!row.ok()) return row.status();
  return &cache_->scopes.emplace(name, row->value_or(Scope{})).first->second;
}

Status Journal::append(Connection& c, const char* kind, std::int64_t ref, const Bytes& payload) {
  Entry e;
  // Without a cache this is the genesis entry: number 1, chained to the zero hash.
  e.seq = cache_ ? cache_->head.seq + 1 : 1;
  const std::int64_t ms = nowMs();
  stampTexts(ms);
  const int milli = static_cast<int>(ms % 1000);
  e.at.reserve(stampPrefix_.size() + 4);
  e.at = stampPrefix_;
  e.at += static_cast<char>('0' + milli / 100);
  e.at += static_cast<char>('0' + milli / 10 % 10);
  e.at += static_cast<char>('0' + milli % 10);
  e.at += 'Z';
  e.kind = kind;
  e.ref = ref;
  e.body = EntryBody(e.seq, e.at, e.kind, ref, payload);
  const Hash zero = ZeroHash();
  e.prevHash = cache_ ? cache_->head.hash : Bytes(zero.begin(), zero.end());
  const Hash hash = ChainHash(e.prevHash, e.body);
  e.hash.assign(hash.begin(), hash.end());
  if (!cache_) cache_ = Cache{};
  if (deferred_) {
    // The head moves on before the entry is stored, so the batch's next entry chains to this one.
    // It is set before the move below empties `e`.
    cache_->head = Head{e.seq, e.hash};
    pending_.push_back(std::move(e));
    // The signer keeps this address. Adding at a deque's end leaves its other elements where they
    // are, which a vector would not.
    signer_->add(pending_.back());
  } else {
    const Signature sig = key_.sign(hash);
    e.signature.assign(sig.begin(), sig.end());
    if (Status s = InsertEntry(c, e); !s.ok()) {
      cache_.reset();
      return s;
    }
    cache_->head = Head{e.seq, e.hash};
  }
  // The shop's row names the newest entry: a journal cut short after it shows.
  auto shop = scope(c, "");
  if (!shop.ok()) {
    cache_.reset();
    return shop.status();
  }
  (*shop)->head = cache_->head.seq;
  if (Status s = putScope(c, "", **shop); !s.ok()) {
    cache_.reset();
    return s;
  }
  return Status::Ok();
}

// Counts the day's figures afresh from the stored transactions dayFrom to `last`. The row is left
// as it is: the caller starts or clears the day once this has succeeded.
Status Journal::writeDay(Connection& c, const std::string& till, Scope& row, std::int64_t last) {
  DayPayload day{till, row.day, row.dayFrom, last, {}};
  auto sales = TillTransactions(c, till, row.dayFrom, last);
  if (!sales.ok()) return sales.status();
  for (const TransactionRow& t : *sales) Count(day.figures, t);
  return append(c, kDay, 0, DayPayloadBytes(day));
}

Status Journal::appendTransaction(Connection& c, const TransactionRow& t) {
  Status s = sync(c);
  Scope* till = nullptr;
  if (s.ok()) {
    stampTexts(nowMs());
    // A copy, because append() inside writeDay() stamps the time again and may move today_ past
    // midnight.
    const std::string today = today_;
    auto found = scope(c, t.till);
    if (!found.ok()) {
      s = found.status();
    } else {
      till = *found;
      // With a day open since number 40 and number 58 the first of a new day, the day entry covers
      // 40 to 57 and the new day starts at 58. A till without an open day gets no day entry.
      if (!till->day.empty() && till->day != today) s = writeDay(c, t.till, *till, t.number - 1);
      if (s.ok() && till->day != today) {
        till->day = today;
        till->dayFrom = t.number;
      }
    }
  }
  if (s.ok()) {
    RecordPayload p;
    p.digest = RecordDigest(t);
    p.till = t.till;
    auto shop = scope(c, "");
    if (!shop.ok()) {
      s = shop.status();
    } else {
      // Counted before the append: the entry carries the totals with this transaction in them, and
      // append() itself writes the shop's row. Only the till's row is left to write.
      Count(till->totals, t);
      Count((*shop)->totals, t);
      p.tillTotals = till->totals;
      p.shop = (*shop)->totals;
      s = append(c, t.refund ? kRefund : kSale, t.number, RecordPayloadBytes(p));
      if (s.ok()) s = putScope(c, t.till, *till);
    }
  }
  // The cached totals may already count a transaction that was not journaled.
  if (!s.ok()) cache_.reset();
  return s;
}

Status Journal::appendReplay(Connection& c, std::int64_t number, const PaymentFields& before) {
  Status s = sync(c);
  if (!s.ok()) return s;
  auto stored = StoredTransaction(c, number);
  if (!stored.ok()) return stored.status();
  if (!*stored) return Status::NotFound("transaction " + std::to_string(number) + " is gone");
  const TransactionRow& after = **stored;
  // Starts from the updated row and takes the earlier payment, so that Repay() gets the same
  // transaction in both versions.
  TransactionRow was = after;
  PaidAsBefore(was, before);
  auto till = scope(c, after.till);
  if (!till.ok()) return till.status();
  Scope* tillRow = *till;
  auto shop = scope(c, "");
  if (!shop.ok()) return shop.status();
  Repay(tillRow->totals, was, after);
  Repay((*shop)->totals, was, after);
  RecordPayload p{RecordDigest(after), after.till, tillRow->totals, (*shop)->totals, true, before};
  s = append(c, kReplay, number, RecordPayloadBytes(p));
  if (s.ok()) s = putScope(c, after.till, *tillRow);
  if (!s.ok()) cache_.reset();
  return s;
}

Status Journal::appendNote(Connection& c, const char* kind, const std::string& who,
                           const std::string& what) {
  Status s = sync(c);
  if (s.ok()) s = append(c, kind, 0, NotePayloadBytes({who, what}));
  if (!s.ok()) cache_.reset();
  return s;
}

Status Journal::closeDay(Connection& c, const std::string& till) {
  Status s = sync(c);
  if (!s.ok()) return s;
  auto row = scope(c, till);
  if (!row.ok()) return row.status();
  if ((*row)->day.empty())
    return Status::NotFound("till " + till + " has no open day (no sale since its last day)");
  auto next = NextTransactionNumber(c);
  if (!next.ok()) return next.status();
  // The day runs to the last number given out: with 58 next, to 57. An empty day afterwards lets
  // the till's next sale open a new one without a second day entry.
  s = writeDay(c, till, **row, *next - 1);
  if (s.ok()) {
    (*row)->day.clear();
    (*row)->dayFrom = 0;
    s = putScope(c, till, **row);
  }
  if (!s.ok()) cache_.reset();
  return s;
}

Result<GenesisPayload> DigestStored(Connection& c) {
  GenesisPayload g;
  auto rows = StoredTransactions(c, 0, 0);
  if (!rows.ok()) return rows.status();
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  // Sorted by name, so the payload's order of tills doesn't depend on which sold first.
  std::map<std::string, Totals> tills;
  for (const TransactionRow& t : *rows) {
    CanonicalWriter w;
    w.bytes(TransactionBytes(t));
    crypto_hash_sha256_update(&state, w.data().data(), w.data().size());
    Count(g.shop, t);
    Count(tills[t.till], t);
    ++g.count;
    g.through = t.number;
  }
  g.digest.resize(crypto_hash_sha256_BYTES);
  crypto_hash_sha256_final(&state, g.digest.data());
  g.tills.assign(tills.begin(), tills.end());
  return g;
}

Status Journal::ensureGenesis(Connection& c) {
  auto head = ReadHead(c);
  if (!head.ok()) return head.status();
  if (*head) return Status::Ok();
  // append() takes a missing cache as the start of the chain.
  cache_.reset();
  auto g = DigestStored(c);
  if (!g.ok()) return g.status();
  Status s = append(c, kGenesis, g->through, GenesisPayloadBytes(*g));
  for (const auto& [till, totals] : g->tills) {
    if (!s.ok()) break;
    // No day is open in this row, so the till's first sale after the genesis entry starts one and
    // writes no day entry for earlier sales.
    Scope row;
    row.totals = totals;
    cache_->scopes[till] = row;
    s = putScope(c, till, row);
  }
  if (s.ok()) {
    // append() has already put the genesis number in this row's head; only the totals are added
    // before it is written again.
    Scope* shop = &cache_->scopes[""];
    shop->totals = g->shop;
    s = putScope(c, "", *shop);
  }
  if (!s.ok()) cache_.reset();
  return s;
}

}  // namespace orvo::journal
