// Verify reads the whole journal (the running totals need every entry from the genesis) and
// reports what lies in the range asked for.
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

}  // namespace

Result<VerifyReport> VerifyJournal(Connection& c, const PublicKey& key, std::int64_t from,
                                   std::int64_t to) {
  Checker k{key, from < 1 ? 1 : from, to, {}};
  const bool whole = k.from == 1 && to == 0;
  auto entries = ReadEntries(c, 1, 0);
  if (!entries.ok()) return entries.status();
  auto stored = StoredTransactions(c, 0, 0);
  if (!stored.ok()) return stored.status();
  std::map<std::int64_t, const TransactionRow*> byNumber;
  for (const TransactionRow& t : *stored) byNumber[t.number] = &t;

  // Format 2 entries hold only their record's digest: the totals are counted from the stored
  // row, paid as the next replay of it says it was paid until then.
  std::map<std::int64_t, std::vector<Mention>> mentions;
  for (const Entry& row : *entries) {
    Entry e;
    RecordPayload p;
    if (!ParseEntryBody(row.body, e) || e.format == 1 ||
        (e.kind != kSale && e.kind != kRefund && e.kind != kReplay) ||
        !ParseRecordPayload(e.payload, e.kind == kReplay, p))
      continue;
    mentions[e.ref].push_back({row.seq, e.format, p.replay, p.before, p.digest});
  }
  // A stored row that no longer matches its newest entry is named below, once; the totals
  // cannot be counted from it.
  std::set<std::int64_t> countable;
  for (const auto& [number, list] : mentions) {
    auto it = byNumber.find(number);
    if (it != byNumber.end() && RecordDigest(*it->second, list.back().format) == list.back().digest)
      countable.insert(number);
  }

  Bytes prev(32, 0);
  std::int64_t expected = 1;
  Totals shop;
  std::map<std::string, Totals> tills;
  std::map<std::int64_t, Recorded> recorded;
  std::int64_t genesisThrough = -1;
  bool chainBroken = false;  // past a break, the totals are not checked again
  for (const Entry& row : *entries) {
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
      crypto_hash_sha256_state state;
      crypto_hash_sha256_init(&state);
      std::int64_t count = 0;
      for (const TransactionRow& t : *stored) {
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
      Totals figures;
      for (const TransactionRow& t : *stored) {
        if (t.number >= d.first && t.number <= d.last && t.till == d.till) Count(figures, t);
      }
      if (!(figures == d.figures))
        k.problem(row.seq, name + ": the day " + d.day + " of till " + d.till +
                               " no longer adds up from its stored sales");
    }
  }

  // Every recorded transaction is stored as its newest entry says.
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
    for (const TransactionRow& t : *stored) {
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
