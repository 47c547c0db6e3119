// The whole journal is read once, with every stored transaction. A range reads its own entries,
// the entry before it (whose hash the range's first entry follows), the entries back to each of
// its tills' previous entry (whose totals the range's first ones add to), and after it only the
// later replays of its transactions (a replay changes the stored row the newest entry is of).
#include "journal/journal_verify.h"

#include <sodium.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "journal/journal.h"
#include "journal/journal_entry.h"
#include "journal/journal_records.h"
#include "journal/journal_store.h"

namespace orvo::journal {
namespace {

std::string EntryName(std::int64_t seq) { return "entry " + std::to_string(seq); }

struct Checker {
  const PublicKey& key;
  std::int64_t from, to;
  VerifyReport report;

  bool inRange(std::int64_t seq) const { return seq >= from && (to == 0 || seq <= to); }
  void problem(std::int64_t seq, std::string what) {
    if (inRange(seq)) report.problems.push_back({seq, std::move(what)});
  }
};

// What the entries say about one transaction: the newest entry recording it, with the
// record itself when the entry carries it (format 1).
struct Recorded {
  std::int64_t seq = 0;
  std::int64_t format = kFormat;  // the bytes its digest is of
  Bytes digest;
  std::optional<TransactionRow> row;
};

// A format 2 entry of a transaction, as the later ones of the same number need it: a replay
// says how the transaction was paid before it.
struct Mention {
  std::int64_t seq = 0;
  std::int64_t format = kFormat;
  bool replay = false;
  PaymentFields before;
  Bytes digest;
};

// A range's entries and what it reads beside them.
struct RangeRead {
  std::vector<Entry> entries;        // the range's own
  std::vector<Entry> before, after;  // read for its context, in entry order
  Bytes prev;                        // the hash its first entry follows
  bool prevKnown = true;             // false: the entry before it is gone or not sound
  std::string prevProblem;
  Totals shop;
  std::map<std::string, Totals> tills;  // the range's tills, as their previous entry left them
  std::int64_t genesisThrough = -1;
  std::int64_t readBeside = 0;  // entries read for the context but not kept
};

// Parses a transaction entry's payload (format 2 and later); false for every other entry.
bool RecordOf(const Entry& row, Entry& e, RecordPayload& p) {
  return ParseEntryBody(row.body, e) && e.format >= 2 &&
         (e.kind == kSale || e.kind == kRefund || e.kind == kReplay) &&
         ParseRecordPayload(e.payload, e.kind == kReplay, p);
}

// Context is read in chunks that double from the first: a little more than it needs, and few
// statements when it needs much.
constexpr std::int64_t kFirstChunk = 8, kLargestChunk = 4096;

Result<RangeRead> ReadRange(Connection& c, const PublicKey& key, std::int64_t from,
                            std::int64_t to) {
  RangeRead r;
  auto entries = ReadEntries(c, from, to);
  if (!entries.ok()) return entries.status();
  r.entries = std::move(*entries);
  // What the context must find: the totals of the shop and of each till of the range, and the
  // earlier entries of the transactions the range replays.
  std::set<std::string> tills;
  std::set<std::int64_t> replayed, numbers;
  std::map<std::int64_t, std::int64_t> replays;  // replay entries seen per transaction
  for (const Entry& row : r.entries) {
    Entry e;
    RecordPayload p;
    TransactionPayload old;
    if (RecordOf(row, e, p)) {
      tills.insert(p.till);
      numbers.insert(e.ref);
      if (e.kind == kReplay) {
        ++replays[e.ref];
        replayed.insert(e.ref);
      } else {
        replayed.erase(e.ref);  // its sale is in the range: nothing before it is needed
      }
    } else if (ParseEntryBody(row.body, e) && e.format == 1 &&
               ParseTransactionPayload(e.payload, old)) {
      tills.insert(old.transaction.till);
      if (e.kind == kReplay) replayed.insert(e.ref);
    }
  }
  for (const Entry& row : r.entries) {
    Entry e;
    if (ParseEntryBody(row.body, e) && e.kind != kReplay) replayed.erase(e.ref);
  }

  // Backwards from the entry before the range until everything it needs is found.
  bool shopFound = tills.empty();  // only entries of transactions carry totals
  std::set<std::int64_t> replayedLeft = replayed;
  if (from == 1) r.prev = Bytes(32, 0);
  std::vector<Entry> before;
  bool first = true;
  std::int64_t size = kFirstChunk;
  for (std::int64_t hi = from - 1; hi >= 1;) {
    if (shopFound && tills.empty() && replayedLeft.empty() && !first) break;
    const std::int64_t lo = std::max<std::int64_t>(1, hi - (first ? 0 : size - 1));
    if (!first) size = std::min(kLargestChunk, size * 2);
    auto chunk = ReadEntries(c, lo, hi);
    if (!chunk.ok()) return chunk.status();
    r.readBeside += static_cast<std::int64_t>(chunk->size());
    if (first) {
      first = false;
      if (chunk->empty() || chunk->back().seq != from - 1) {
        r.prevKnown = false;
        r.prevProblem = EntryName(from) + ": the entry before it (entry " +
                        std::to_string(from - 1) + ") is missing";
      } else {
        const Entry& prev = chunk->back();
        Hash h{};
        if (prev.hash.size() == h.size()) std::copy(prev.hash.begin(), prev.hash.end(), h.begin());
        const Hash again = ChainHash(prev.prevHash, prev.body);
        if (prev.hash.size() != h.size() || again != h || !SignatureValid(key, h, prev.signature)) {
          r.prevKnown = false;
          r.prevProblem = EntryName(from) + ": the entry before it (entry " +
                          std::to_string(from - 1) + ") is not as the shop's journal key signed it";
        }
        r.prev = prev.hash;
      }
      // A range whose first entry cannot be anchored is named so; what the entries before
      // would have told is then not worth reading.
      if (!r.prevKnown) break;
    }
    for (auto it = chunk->rbegin(); it != chunk->rend(); ++it) {
      const Entry& row = *it;
      Entry e;
      RecordPayload p;
      TransactionPayload old;
      GenesisPayload g;
      bool keep = false;
      if (RecordOf(row, e, p)) {
        if (!shopFound) r.shop = p.shop, shopFound = true;
        if (tills.erase(p.till)) r.tills[p.till] = p.tillTotals;
        keep = replayed.count(e.ref) > 0;
        if (keep && e.kind == kReplay) ++replays[e.ref];
        if (keep && e.kind != kReplay) replayedLeft.erase(e.ref);
      } else if (ParseEntryBody(row.body, e) && e.format == 1 &&
                 (e.kind == kSale || e.kind == kRefund || e.kind == kReplay) &&
                 ParseTransactionPayload(e.payload, old)) {
        if (!shopFound) r.shop = old.shop, shopFound = true;
        if (tills.erase(old.transaction.till)) r.tills[old.transaction.till] = old.till;
        keep = replayed.count(e.ref) > 0;
        if (keep && e.kind != kReplay) replayedLeft.erase(e.ref);
      } else if (ParseEntryBody(row.body, e) && e.kind == kGenesis &&
                 ParseGenesisPayload(e.payload, g)) {
        // The journal's start: what is not found by now began here.
        if (!shopFound) r.shop = g.shop, shopFound = true;
        for (const auto& [till, totals] : g.tills)
          if (tills.erase(till)) r.tills[till] = totals;
        tills.clear();
        replayedLeft.clear();
        r.genesisThrough = g.through;
      }
      if (keep) before.push_back(row);
      if (shopFound && tills.empty() && replayedLeft.empty()) break;
    }
    if (shopFound && tills.empty() && replayedLeft.empty()) break;
    hi = lo - 1;
  }
  std::reverse(before.begin(), before.end());
  r.before = std::move(before);

  // Forwards from the range's end while a transaction of it has replays not yet seen: its
  // stored row counts them.
  const std::int64_t last = r.entries.empty() ? from - 1 : r.entries.back().seq;
  if (!numbers.empty()) {
    auto stored = StoredTransactions(c, *numbers.begin(), *numbers.rbegin());
    if (!stored.ok()) return stored.status();
    std::map<std::int64_t, std::int64_t> missing;
    for (const TransactionRow& t : *stored) {
      if (!numbers.count(t.number)) continue;
      if (t.replays > replays[t.number]) missing[t.number] = t.replays - replays[t.number];
    }
    for (std::int64_t lo = last + 1, size = kFirstChunk; !missing.empty();
         size = std::min(kLargestChunk, size * 2)) {
      auto chunk = ReadEntries(c, lo, lo + size - 1);
      if (!chunk.ok()) return chunk.status();
      if (chunk->empty()) break;
      r.readBeside += static_cast<std::int64_t>(chunk->size());
      for (const Entry& row : *chunk) {
        Entry e;
        RecordPayload p;
        if (!RecordOf(row, e, p) || e.kind != kReplay) continue;
        auto it = missing.find(e.ref);
        if (it == missing.end()) continue;
        r.after.push_back(row);
        if (--it->second == 0) missing.erase(it);
      }
      lo = chunk->back().seq + 1;
    }
  }
  return r;
}

}  // namespace

Result<VerifyReport> VerifyJournal(Connection& c, const PublicKey& key, std::int64_t from,
                                   std::int64_t to) {
  Checker k{key, from < 1 ? 1 : from, to, {}};
  const bool whole = k.from == 1 && to == 0;
  RangeRead range;
  std::vector<TransactionRow> storedRows;
  if (whole) {
    auto entries = ReadEntries(c, 1, 0);
    if (!entries.ok()) return entries.status();
    range.entries = std::move(*entries);
    range.prev = Bytes(32, 0);
    auto stored = StoredTransactions(c, 0, 0);
    if (!stored.ok()) return stored.status();
    storedRows = std::move(*stored);
  } else {
    auto read = ReadRange(c, key, k.from, to);
    if (!read.ok()) return read.status();
    range = std::move(*read);
    // The stored rows of the transactions the entries read name, and no others.
    std::int64_t lo = INT64_MAX, hi = 0;
    for (const auto* list : {&range.before, &range.entries, &range.after}) {
      for (const Entry& row : *list) {
        if (row.kind != kSale && row.kind != kRefund && row.kind != kReplay) continue;
        lo = std::min(lo, row.ref);
        hi = std::max(hi, row.ref);
      }
    }
    if (lo <= hi) {
      auto stored = StoredTransactions(c, lo, hi);
      if (!stored.ok()) return stored.status();
      storedRows = std::move(*stored);
    }
  }
  const std::vector<Entry>& entries = range.entries;
  k.report.read = static_cast<std::int64_t>(entries.size()) + range.readBeside;
  std::map<std::int64_t, const TransactionRow*> byNumber;
  for (const TransactionRow& t : storedRows) byNumber[t.number] = &t;

  // Format 2 and later entries hold only their record's digest: the totals are counted from
  // the stored row, paid as the next replay of it says it was paid until then.
  std::map<std::int64_t, std::vector<Mention>> mentions;
  for (const auto* list : {&range.before, &range.entries, &range.after}) {
    for (const Entry& row : *list) {
      Entry e;
      RecordPayload p;
      if (RecordOf(row, e, p))
        mentions[e.ref].push_back({row.seq, e.format, p.replay, p.before, p.digest});
    }
  }
  // A stored row that no longer matches its newest entry is named below, once; the totals
  // cannot be counted from it.
  std::set<std::int64_t> countable;
  for (const auto& [number, list] : mentions) {
    auto it = byNumber.find(number);
    if (it != byNumber.end() && RecordDigest(*it->second, list.back().format) == list.back().digest)
      countable.insert(number);
  }

  Bytes prev = range.prev;
  std::int64_t expected = k.from;
  Totals shop = range.shop;
  std::map<std::string, Totals> tills = range.tills;
  std::map<std::int64_t, Recorded> recorded;
  // The earlier entries of the transactions the range replays.
  for (const Entry& row : range.before) {
    Entry e;
    RecordPayload p;
    TransactionPayload old;
    if (RecordOf(row, e, p)) {
      recorded[e.ref] = Recorded{row.seq, e.format, p.digest, std::nullopt};
    } else if (ParseEntryBody(row.body, e) && e.format == 1 &&
               ParseTransactionPayload(e.payload, old)) {
      recorded[e.ref] = Recorded{row.seq, 1, RecordDigest(old.transaction, 1), old.transaction};
    }
  }
  std::int64_t genesisThrough = range.genesisThrough;
  bool chainBroken = false;  // past a break, the totals are not checked again
  if (!range.prevKnown) {
    k.problem(k.from, range.prevProblem);
    chainBroken = true;
  }
  for (const Entry& row : entries) {
    const std::string name = EntryName(row.seq);
    if (row.seq != expected) {
      if (row.seq > expected) {
        k.problem(expected, EntryName(expected) + " is missing (the journal goes from entry " +
                                std::to_string(expected - 1) + " to entry " +
                                std::to_string(row.seq) + ")");
      }
      chainBroken = true;
    }
    expected = row.seq + 1;
    if (k.inRange(row.seq)) {
      ++k.report.entries;
      if (k.report.firstSeq == 0) k.report.firstSeq = row.seq;
      k.report.lastSeq = row.seq;
      k.report.headHash = Hex(row.hash);
    }
    Entry e;
    if (!ParseEntryBody(row.body, e)) {
      k.problem(row.seq, name + ": its bytes are not a journal entry");
      chainBroken = true;
      prev = row.hash;
      continue;
    }
    if (e.seq != row.seq) {
      k.problem(row.seq, name + ": its bytes are those of entry " + std::to_string(e.seq) +
                             " (entries reordered)");
      chainBroken = true;
    } else if (e.at != row.at || e.kind != row.kind || e.ref != row.ref) {
      k.problem(row.seq, name + ": its time, kind or reference columns differ from its bytes");
    }
    if (row.prevHash != prev) {
      k.problem(row.seq, name + ": it does not follow the entry before it (previous hash " +
                             Hex(row.prevHash).substr(0, 16) + "..., expected " +
                             Hex(prev).substr(0, 16) + "...)");
      chainBroken = true;
    }
    const Hash hash = ChainHash(row.prevHash, row.body);
    if (row.hash.size() != hash.size() || !std::equal(hash.begin(), hash.end(), row.hash.begin())) {
      k.problem(row.seq, name + ": its hash does not match its bytes (the entry was changed)");
      chainBroken = true;
    } else if (!SignatureValid(key, hash, row.signature)) {
      k.problem(row.seq, name + ": its signature is not the shop's journal key's (the entry " +
                             "was changed or forged)");
      chainBroken = true;
    }
    prev = row.hash;

    if (e.kind == kGenesis) {
      GenesisPayload g;
      if (!ParseGenesisPayload(e.payload, g)) {
        k.problem(row.seq, name + ": its genesis record is damaged");
        continue;
      }
      genesisThrough = g.through;
      shop = g.shop;
      for (const auto& [till, totals] : g.tills) tills[till] = totals;
      std::vector<TransactionRow> found;
      if (!whole) {
        auto rows = StoredTransactions(c, 0, g.through);
        if (!rows.ok()) return rows.status();
        found = std::move(*rows);
      }
      crypto_hash_sha256_state state;
      crypto_hash_sha256_init(&state);
      std::int64_t count = 0;
      for (const TransactionRow& t : whole ? storedRows : found) {
        if (t.number > g.through) break;
        CanonicalWriter w;
        w.bytes(TransactionBytes(t, e.format));
        crypto_hash_sha256_update(&state, w.data().data(), w.data().size());
        ++count;
      }
      Bytes digest(crypto_hash_sha256_BYTES);
      crypto_hash_sha256_final(&state, digest.data());
      if (count != g.count || digest != g.digest)
        k.problem(row.seq, name + ": the " + std::to_string(g.count) +
                               " transactions it found (to number " + std::to_string(g.through) +
                               ") are no longer what is stored (" + std::to_string(count) +
                               " there now, digest differs)");
    } else if ((e.kind == kSale || e.kind == kRefund || e.kind == kReplay) && e.format == 1) {
      TransactionPayload p;
      if (!ParseTransactionPayload(e.payload, p) || p.transaction.number != e.ref) {
        k.problem(row.seq, name + ": its transaction record is damaged");
        continue;
      }
      const TransactionRow& t = p.transaction;
      auto before = recorded.find(t.number);
      if (e.kind == kReplay) {
        if (before == recorded.end() || !before->second.row) {
          if (range.prevKnown)
            k.problem(row.seq, name + ": a replay of transaction " + std::to_string(t.number) +
                                   ", which has no entry before it");
          continue;
        }
        Repay(tills[t.till], *before->second.row, t);
        Repay(shop, *before->second.row, t);
      } else {
        if (before != recorded.end())
          k.problem(row.seq, name + ": transaction " + std::to_string(t.number) +
                                 " has an entry already (entry " +
                                 std::to_string(before->second.seq) + ")");
        Count(tills[t.till], t);
        Count(shop, t);
      }
      if (!chainBroken && (!(p.till == tills[t.till]) || !(p.shop == shop))) {
        k.problem(row.seq, name +
                               ": the running totals it carries do not add up from the "
                               "entries before it");
      }
      // Carry on from what the entry says, so one bad entry is named once.
      tills[t.till] = p.till;
      shop = p.shop;
      recorded[t.number] = Recorded{row.seq, 1, RecordDigest(t, 1), t};
    } else if (e.kind == kSale || e.kind == kRefund || e.kind == kReplay) {
      RecordPayload p;
      if (!ParseRecordPayload(e.payload, e.kind == kReplay, p)) {
        k.problem(row.seq, name + ": its transaction record is damaged");
        continue;
      }
      const std::int64_t number = e.ref;
      auto before = recorded.find(number);
      if (e.kind == kReplay && before == recorded.end()) {
        if (range.prevKnown)
          k.problem(row.seq, name + ": a replay of transaction " + std::to_string(number) +
                                 ", which has no entry before it");
        continue;
      }
      if (e.kind != kReplay && before != recorded.end())
        k.problem(row.seq, name + ": transaction " + std::to_string(number) +
                               " has an entry already (entry " +
                               std::to_string(before->second.seq) + ")");
      auto stored = byNumber.find(number);
      const std::vector<Mention>& list = mentions[number];
      if (countable.count(number) && stored->second->till == p.till) {
        TransactionRow t = *stored->second;
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
          if (list[i].seq == row.seq && list[i + 1].replay) PaidAsBefore(t, list[i + 1].before);
        }
        if (e.kind == kReplay) {
          TransactionRow was = t;
          PaidAsBefore(was, p.before);
          Repay(tills[p.till], was, t);
          Repay(shop, was, t);
        } else {
          Count(tills[p.till], t);
          Count(shop, t);
        }
        if (!chainBroken && (!(p.tillTotals == tills[p.till]) || !(p.shop == shop))) {
          k.problem(row.seq, name +
                                 ": the running totals it carries do not add up from the "
                                 "entries before it");
        }
      }
      tills[p.till] = p.tillTotals;
      shop = p.shop;
      recorded[number] = Recorded{row.seq, e.format, p.digest, std::nullopt};
    } else if (e.kind == kDay) {
      DayPayload d;
      if (!ParseDayPayload(e.payload, d)) {
        k.problem(row.seq, name + ": its day record is damaged");
        continue;
      }
      auto sales = TillTransactions(c, d.till, d.first, d.last);
      if (!sales.ok()) return sales.status();
      Totals figures;
      for (const TransactionRow& t : *sales) Count(figures, t);
      if (!(figures == d.figures))
        k.problem(row.seq, name + ": the day " + d.day + " of till " + d.till +
                               " no longer adds up from its stored sales");
    }
  }

  // Every recorded transaction is stored as its newest entry says; one replayed after the
  // range is the later entry's to check.
  for (const Entry& row : range.after) recorded.erase(row.ref);
  for (const auto& [number, rec] : recorded) {
    auto it = byNumber.find(number);
    const std::string name = EntryName(rec.seq);
    if (it == byNumber.end()) {
      k.problem(rec.seq, name + ": transaction " + std::to_string(number) + " is gone");
      continue;
    }
    if (RecordDigest(*it->second, rec.format) == rec.digest) continue;
    if (rec.row)
      k.problem(rec.seq,
                name + ": transaction " + std::to_string(number) +
                    " no longer matches its entry: " + FirstDifference(*rec.row, *it->second));
    else
      k.problem(rec.seq, name + ": transaction " + std::to_string(number) +
                             " no longer matches its entry " + std::to_string(rec.seq) +
                             " (its stored rows give another digest)");
  }
  if (whole) {
    // Every stored transaction after the genesis has its entry.
    for (const TransactionRow& t : storedRows) {
      if (t.number <= genesisThrough || recorded.count(t.number)) continue;
      std::int64_t at = expected;
      for (const auto& [number, rec] : recorded) {
        if (number > t.number) {
          at = rec.seq;
          break;
        }
      }
      k.problem(at, "transaction " + std::to_string(t.number) +
                        " has no entry in the journal (stored without one, or its entry removed)");
    }
    auto head = ReadScope(c, "");
    if (!head.ok()) return head.status();
    if (*head && (*head)->head >= expected)
      k.problem(expected, "entries " + std::to_string(expected) + " to " +
                              std::to_string((*head)->head) +
                              " are missing (the journal was cut short after entry " +
                              std::to_string(expected - 1) + ")");
  }
  std::stable_sort(k.report.problems.begin(), k.report.problems.end(),
                   [](const Problem& a, const Problem& b) { return a.seq < b.seq; });
  return k.report;
}

}  // namespace orvo::journal
