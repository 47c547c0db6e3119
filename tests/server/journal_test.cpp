// The journal of a real shop: every commit and server event gets its signed entry, the
// perpetual totals and day entries add up, and each way of tampering with a copy of the shop
// is found by verify, naming the right entry.
#include "journal/journal.h"

#include <sodium.h>

#include <atomic>
#include <functional>
#include <thread>

#include "admin/shop_backup.h"
#include "journal/journal_entry.h"
#include "journal/journal_records.h"
#include "journal/journal_shop.h"
#include "journal/journal_store.h"
#include "server_process.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

constexpr std::int64_t kDay = 24 * 3600 * 1000;
constexpr std::int64_t kT0 = 1'798'000'000'000;  // 2026-12-23, mid-day UTC

using journal::Entry;

class Journal : public ShopFixture {
 protected:
  void SetUp() override {
    nowMs_ = kT0;
    ShopFixture::SetUp();
  }
  Connection connect() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    EXPECT_TRUE(c.ok()) << c.status().message();
    return std::move(*c);
  }
  std::vector<Entry> entries() {
    Connection c = connect();
    auto e = journal::ReadEntries(c, 1, 0);
    EXPECT_TRUE(e.ok());
    return e.ok() ? *e : std::vector<Entry>{};
  }
  // The entry of `kind` for transaction `number`.
  std::int64_t entryOf(std::int64_t number, const std::string& kind = "sale") {
    for (const Entry& e : entries())
      if (e.ref == number && e.kind == kind) return e.seq;
    ADD_FAILURE() << "no " << kind << " entry for transaction " << number;
    return -1;
  }
  journal::VerifyReport verify() {
    auto r = journal::VerifyShopJournal(db_);
    EXPECT_TRUE(r.ok()) << r.status().message();
    return r.ok() ? *r : journal::VerifyReport{};
  }
  journal::Totals shopTotals() {
    Connection c = connect();
    auto row = journal::ReadScope(c, "");
    return row.ok() && *row ? (*row)->totals : journal::Totals{};
  }
  void exec(const std::string& sql) {
    Connection c = connect();
    auto s = c.db().prepareStatement(sql);
    ASSERT_TRUE(s.ok()) << s.status().message();
    ASSERT_TRUE((*s)->run().ok()) << sql << ": " << (*s)->status().message();
  }
  // Four sales over two tills and a refund, then the server stops.
  void sellAndStop() {
    ASSERT_EQ(shop_->commitSale(*Sale({1, 2, 13}, "TILL1", 1, 2.5f)), 1 + 21);
    ASSERT_EQ(shop_->commitSale(*Sale({4}, "TILL2", 1)), 2 + 21);
    ASSERT_EQ(shop_->commitSale(*Sale({5, 6}, "TILL1", 2)), 3 + 21);
    ASSERT_EQ(shop_->commitRefund(*Refund({4}, 0, 0, "TILL2", 2)), 4 + 21);
    ASSERT_EQ(shop_->commitSale(*Sale({7, 8}, "TILL1", 4)), 5 + 21);
    shop_.reset();
    // The shop's setting-up (imports, operators) came first; the sales follow its start.
    sale1_ = entryOf(1);
    last_ = entries().back().seq;
  }
  // `n` entries after the first sale's, as a text for SQL.
  std::string at(int n) const { return std::to_string(sale1_ + n); }
  std::int64_t sale1_ = 0, last_ = 0;
};

TEST_F(Journal, EveryCommitAndServerEventHasItsEntryAndTheShopVerifies) {
  sellAndStop();
  std::vector<std::string> kinds;
  for (const Entry& e : entries()) kinds.push_back(e.kind);
  // The fixture's imports and operators are admin changes, each an entry of its own.
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"genesis", "change", "change", "change", "change", "start",
                                      "sale", "sale", "sale", "refund", "sale", "stop"}));
  const journal::VerifyReport r = verify();
  EXPECT_TRUE(r.sound()) << r.problems.front().what;
  EXPECT_EQ(r.entries, 12);
  // Sales 3 x 2.50 + 1 + 2 + 2 units at 1.00, the refund of 1.00 paid out in cash.
  const journal::Totals t = shopTotals();
  EXPECT_EQ(t.sales, 4);
  EXPECT_EQ(t.salesCents, 750 + 100 + 200 + 200);
  EXPECT_EQ(t.refunds, 1);
  EXPECT_EQ(t.refundsCents, 100);
  EXPECT_EQ(t.cash, 1250 - 100);

  // A restart keeps the totals: they are the journal's, not the day's.
  open();
  ASSERT_EQ(shop_->commitSale(*Sale({9}, "TILL2", 3)), 6 + 21);
  EXPECT_EQ(shopTotals().sales, 5);
  EXPECT_EQ(shopTotals().salesCents, 1350);
}

TEST_F(Journal, ARetryPaidDifferentlyIsAReplayEntryAndMovesThePaymentTotals) {
  auto cash = Sale({4, 7}, "TILL1", 7, 2.5f);
  ASSERT_EQ(shop_->commitSale(*cash), 1 + 21);
  auto eft = Sale({4, 7}, "TILL1", 7, 2.5f);
  WriteText(eft->paymentType, "EFT");
  eft->paidCash = 0;
  eft->paidEft = 5;
  ASSERT_EQ(shop_->commitSale(*eft), 1 + 21);
  shop_.reset();
  EXPECT_GT(entryOf(1, "replay"), entryOf(1, "sale"));
  const journal::Totals t = shopTotals();
  EXPECT_EQ(t.sales, 1);  // counted once
  EXPECT_EQ(t.cash, 0);
  EXPECT_EQ(t.eft, 500);
  const journal::VerifyReport r = verify();
  EXPECT_TRUE(r.sound()) << r.problems.front().what;
}

TEST_F(Journal, ATillsFirstSaleOfANewDayAndCloseOfBusinessWriteItsDayFromTheStoredSales) {
  ASSERT_EQ(shop_->commitSale(*Sale({1, 2}, "TILL1", 1)), 1 + 21);
  ASSERT_EQ(shop_->commitSale(*Sale({4}, "TILL2", 1)), 2 + 21);
  ASSERT_EQ(shop_->commitSale(*Sale({5}, "TILL1", 2)), 3 + 21);
  nowMs_ = kT0 + kDay;
  ASSERT_EQ(shop_->commitSale(*Sale({6}, "TILL1", 3)), 4 + 21);
  shop_.reset();
  std::vector<journal::DayPayload> days;
  for (const Entry& e : entries()) {
    Entry body;
    ASSERT_TRUE(journal::ParseEntryBody(e.body, body));
    journal::DayPayload d;
    if (e.kind == "day" && journal::ParseDayPayload(body.payload, d)) days.push_back(d);
  }
  ASSERT_EQ(days.size(), 1u);  // TILL2 has sold on one day only
  EXPECT_EQ(days[0].till, "TILL1");
  EXPECT_EQ(days[0].day, journal::LocalDay(kT0));
  EXPECT_EQ(days[0].figures.sales, 2);  // sales 1 and 3, not TILL2's sale 2
  EXPECT_EQ(days[0].figures.salesCents, 300);

  std::string out;
  ASSERT_EQ(RunServerCommand({"journal", "close-day", "--db", db_, "--till", "TILL2"}, &out), 0)
      << out;
  EXPECT_EQ(RunServerCommand({"journal", "close-day", "--db", db_, "--till", "TILL2"}, &out), 1);
  EXPECT_NE(out.find("till TILL2 has no open day"), std::string::npos) << out;
  const Entry last = entries().back();
  Entry body;
  journal::DayPayload d;
  ASSERT_TRUE(journal::ParseEntryBody(last.body, body));
  ASSERT_TRUE(journal::ParseDayPayload(body.payload, d));
  EXPECT_EQ(d.till, "TILL2");
  EXPECT_EQ(d.figures.sales, 1);
  // The totals are perpetual: no day entry resets them.
  EXPECT_EQ(shopTotals().sales, 4);
  const journal::VerifyReport r = verify();
  EXPECT_TRUE(r.sound()) << r.problems.front().what;
}

TEST_F(Journal, TillsCommittingAtOnceGetOneEntryEachInTheBatchesOrder) {
  // Batches of many sales are signed on the journal's helper threads; refused sales in the
  // same batches take no entry and no number.
  constexpr int kTills = 16, kSales = 12;
  std::vector<std::thread> tills;
  std::atomic<int> stored{0};
  for (int t = 0; t < kTills; ++t) {
    tills.emplace_back([&, t] {
      const std::string name = "TILL" + std::to_string(t);
      for (int i = 0; i < kSales; ++i) {
        const bool refused = i % 4 == 3;  // item 99 does not exist
        auto sale = Sale({refused ? 99 : 14}, name.c_str(), i + 1);
        if (shop_->commitSale(*sale) >= 21) ++stored;
      }
    });
  }
  for (std::thread& t : tills) t.join();
  shop_.reset();
  EXPECT_EQ(stored.load(), kTills * kSales * 3 / 4);
  const journal::VerifyReport r = verify();
  EXPECT_TRUE(r.sound()) << r.problems.front().what;
  EXPECT_EQ(r.entries, stored.load() + 7);  // genesis, four changes, start, stop
  EXPECT_EQ(shopTotals().sales, stored.load());
}

// Each way of tampering, on its own copy of the shop: verify finds it and names the entry.
TEST_F(Journal, TamperingIsFoundAndTheRightEntryNamed) {
  struct Case {
    const char* what;
    std::function<void()> tamper;
    std::function<std::int64_t()> firstBad;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"a sale's total changed",
       [&] { exec("UPDATE transactions SET grand_total = grand_total + 5 WHERE number = 3"); },
       [&] { return entryOf(3); }, "transaction 3 no longer matches its entry"},
      {"a line deleted",
       [&] { exec("DELETE FROM transaction_lines WHERE transaction_number = 1 AND line = 2"); },
       [&] { return entryOf(1); }, "transaction 1 no longer matches its entry"},
      {"a whole sale deleted",
       [&] {
         exec("DELETE FROM transaction_lines WHERE transaction_number = 3");
         exec("DELETE FROM transactions WHERE number = 3");
       },
       [&] { return entryOf(3); }, "transaction 3 is gone"},
      {"an entry removed", [&] { exec("DELETE FROM journal WHERE seq = " + at(1)); },
       [&] { return sale1_ + 1; }, "is missing (the journal goes from entry"},
      {"two entries swapped",
       [&] {
         // Everything but the number changes places: the order is what was tampered with.
         exec("UPDATE journal SET seq = 1000 WHERE seq = " + at(2));
         exec("UPDATE journal SET seq = " + at(2) + " WHERE seq = " + at(3));
         exec("UPDATE journal SET seq = " + at(3) + " WHERE seq = 1000");
       },
       [&] { return sale1_ + 2; }, "its bytes are those of entry"},
      {"an entry's bytes changed, its hash recomputed but not its signature",
       [&] {
         Entry e = entries()[sale1_ + 1];  // the third sale's entry
         e.body.back() ^= 1;
         const journal::Hash h = journal::ChainHash(e.prevHash, e.body);
         Connection c = connect();
         auto s = c.stmt("UPDATE journal SET body = ?1, hash = ?2 WHERE seq = ?3");
         ASSERT_TRUE(s.ok());
         (*s)->addBlob(e.body.data(), e.body.size()).addBlob(h.data(), h.size()).add(e.seq);
         ASSERT_TRUE((*s)->run().ok());
       },
       [&] { return sale1_ + 2; }, "its signature is not the shop's journal key's"},
      {"a sale inserted with an entry signed by another key",
       [&] {
         const Entry last = entries().back();
         Connection c = connect();
         auto stored = journal::StoredTransaction(c, 5);
         ASSERT_TRUE(stored.ok() && *stored);
         TransactionRow forged = **stored;
         forged.number = 6;
         ASSERT_TRUE(InsertTransaction(c, forged, "forged").ok());
         auto other = journal::JournalKey::open(dir_ + "/other.journal-key", true);
         ASSERT_TRUE(other.ok());
         Entry e;
         e.seq = last.seq + 1;
         e.at = last.at;
         e.kind = "sale";
         e.ref = 6;
         e.body = journal::EntryBody(
             e.seq, e.at, e.kind, e.ref,
             journal::RecordPayloadBytes({journal::RecordDigest(forged), forged.till}));
         e.prevHash = last.hash;
         const journal::Hash h = journal::ChainHash(e.prevHash, e.body);
         const journal::Signature sig = other->sign(h);
         e.hash.assign(h.begin(), h.end());
         e.signature.assign(sig.begin(), sig.end());
         ASSERT_TRUE(journal::InsertEntry(c, e).ok());
       },
       [&] { return last_ + 1; }, "its signature is not the shop's journal key's"},
      {"the journal truncated after a point",
       [&] { exec("DELETE FROM journal WHERE seq > " + at(1)); }, [&] { return sale1_ + 2; },
       "has no entry in the journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A shop of its own for each case: the fixture's, then a new one.
    if (!shop_) {
      TearDown();
      SetUp();
    }
    sellAndStop();
    ASSERT_EQ(last_, sale1_ + 5);
    c.tamper();
    const journal::VerifyReport r = verify();
    ASSERT_FALSE(r.sound());
    EXPECT_EQ(r.problems.front().seq, c.firstBad());
    EXPECT_NE(r.problems.front().what.find(c.says), std::string::npos) << r.problems.front().what;
  }
}

TEST_F(Journal, EntriesWrittenInTheFirstFormatStillVerifyAndNameTheChangedField) {
  sellAndStop();
  // The chain as the first format wrote it: each transaction's bytes inside its entry,
  // chained and signed again with the shop's key.
  auto key = journal::JournalKey::open(journal::JournalKey::pathFor(db_), false);
  ASSERT_TRUE(key.ok());
  Connection c = connect();
  Bytes prev(32, 0);
  int rewritten = 0;
  for (Entry e : entries()) {
    Entry body;
    ASSERT_TRUE(journal::ParseEntryBody(e.body, body));
    journal::RecordPayload p;
    if (journal::ParseRecordPayload(body.payload, e.kind == "replay", p)) {
      auto stored = journal::StoredTransaction(c, e.ref);
      ASSERT_TRUE(stored.ok() && *stored);
      e.body =
          journal::EntryBody(e.seq, e.at, e.kind, e.ref,
                             journal::TransactionPayloadBytes({**stored, p.tillTotals, p.shop}), 1);
      ++rewritten;
    }
    const journal::Hash h = journal::ChainHash(prev, e.body);
    const journal::Signature sig = key->sign(h);
    auto s = c.stmt(
        "UPDATE journal SET body = ?1, prev_hash = ?2, hash = ?3, signature = ?4 "
        "WHERE seq = ?5");
    ASSERT_TRUE(s.ok());
    (*s)->addBlob(e.body.data(), e.body.size())
        .addBlob(prev.data(), prev.size())
        .addBlob(h.data(), h.size())
        .addBlob(sig.data(), sig.size())
        .add(e.seq);
    ASSERT_TRUE((*s)->run().ok());
    prev.assign(h.begin(), h.end());
  }
  ASSERT_EQ(rewritten, 5);
  journal::VerifyReport r = verify();
  EXPECT_TRUE(r.sound()) << r.problems.front().what;
  exec("UPDATE transactions SET grand_total = grand_total + 5 WHERE number = 3");
  r = verify();
  ASSERT_FALSE(r.sound());
  EXPECT_EQ(r.problems.front().seq, entryOf(3));
  EXPECT_NE(r.problems.front().what.find(
                "transaction 3 no longer matches its entry: grand total 2.00 -> 7.00"),
            std::string::npos)
      << r.problems.front().what;
}

// The till's address and the inconsistent mark are recorded since format 3: a change to either
// is found; entries written in format 2 never held them and still verify.
TEST_F(Journal, TheTillsAddressAndTheInconsistentMarkAreRecordedAndAChangeToEitherIsFound) {
  struct Case {
    const char* what;
    std::string sql;
    std::int64_t number;
  };
  const std::vector<Case> cases = {
      {"the address a sale came from changed",
       "UPDATE transactions SET peer_address = '198.51.100.9' WHERE number = 1", 1},
      {"a sale's inconsistent mark cleared",
       "UPDATE transactions SET inconsistent = 0 WHERE number = 2", 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (!shop_) {
      TearDown();
      SetUp();
    }
    ASSERT_EQ(shop_->commitSale(*Sale({1, 2}, "TILL1", 1), {"", "192.0.2.7:40000"}), 1 + 21);
    auto wrong = Sale({4}, "TILL2", 1);
    wrong->grandTotal = 9;  // its lines say 1.00: stored as sent, marked
    wrong->paidCash = 9;
    ASSERT_EQ(shop_->commitSale(*wrong), 2 + 21);
    shop_.reset();
    Connection c = connect();
    auto one = journal::StoredTransaction(c, 1);
    auto two = journal::StoredTransaction(c, 2);
    ASSERT_TRUE(one.ok() && *one && two.ok() && *two);
    ASSERT_EQ((*one)->peerAddress, "192.0.2.7");
    ASSERT_TRUE((*two)->inconsistent);
    journal::VerifyReport r = verify();
    ASSERT_TRUE(r.sound()) << r.problems.front().what;
    exec(k.sql);
    r = verify();
    ASSERT_FALSE(r.sound());
    EXPECT_EQ(r.problems.front().seq, entryOf(k.number));
    EXPECT_NE(r.problems.front().what.find("transaction " + std::to_string(k.number) +
                                           " no longer matches its entry"),
              std::string::npos)
        << r.problems.front().what;
  }
}

TEST_F(Journal, EntriesWrittenInTheSecondFormatStillVerifyWithoutTheAddressOrTheMark) {
  ASSERT_EQ(shop_->commitSale(*Sale({1, 2}, "TILL1", 1), {"", "192.0.2.7:40000"}), 1 + 21);
  ASSERT_EQ(shop_->commitSale(*Sale({4}, "TILL2", 1)), 2 + 21);
  shop_.reset();
  // The chain as format 2 wrote it: each record's digest without the two fields, every entry
  // numbered 2, chained and signed again with the shop's key.
  auto key = journal::JournalKey::open(journal::JournalKey::pathFor(db_), false);
  ASSERT_TRUE(key.ok());
  Connection c = connect();
  Bytes prev(32, 0);
  for (Entry e : entries()) {
    Entry body;
    ASSERT_TRUE(journal::ParseEntryBody(e.body, body));
    journal::RecordPayload p;
    Bytes payload = body.payload;
    if (journal::ParseRecordPayload(body.payload, e.kind == "replay", p)) {
      auto stored = journal::StoredTransaction(c, e.ref);
      ASSERT_TRUE(stored.ok() && *stored);
      p.digest = journal::RecordDigest(**stored, 2);
      payload = journal::RecordPayloadBytes(p);
    }
    e.body = journal::EntryBody(e.seq, e.at, e.kind, e.ref, payload, 2);
    const journal::Hash h = journal::ChainHash(prev, e.body);
    const journal::Signature sig = key->sign(h);
    auto s = c.stmt(
        "UPDATE journal SET body = ?1, prev_hash = ?2, hash = ?3, signature = ?4 "
        "WHERE seq = ?5");
    ASSERT_TRUE(s.ok());
    (*s)->addBlob(e.body.data(), e.body.size())
        .addBlob(prev.data(), prev.size())
        .addBlob(h.data(), h.size())
        .addBlob(sig.data(), sig.size())
        .add(e.seq);
    ASSERT_TRUE((*s)->run().ok());
    prev.assign(h.begin(), h.end());
  }
  journal::VerifyReport r = verify();
  EXPECT_TRUE(r.sound()) << r.problems.front().what;
  exec("UPDATE transactions SET peer_address = '198.51.100.9' WHERE number = 1");
  r = verify();
  EXPECT_TRUE(r.sound()) << r.problems.front().what;
  exec("UPDATE transactions SET grand_total = grand_total + 5 WHERE number = 2");
  r = verify();
  ASSERT_FALSE(r.sound());
  EXPECT_EQ(r.problems.front().seq, entryOf(2));
  // A new sale after them is written in the present format and chains on.
  open();
  ASSERT_EQ(shop_->commitSale(*Sale({5}, "TILL1", 2)), 3 + 21);
  shop_.reset();
  Entry last;
  ASSERT_TRUE(
      journal::ParseEntryBody(entries()[static_cast<std::size_t>(entryOf(3)) - 1].body, last));
  EXPECT_EQ(last.format, journal::kFormat);
  r = verify();
  ASSERT_FALSE(r.sound());
  EXPECT_EQ(r.problems.front().seq, entryOf(2));  // still only the changed sale
  EXPECT_EQ(r.problems.size(), 1u) << r.problems.back().what;
}

// A range of a long journal: its own entries and the few it needs beside them are read, and it
// finds in itself what the whole journal's verify finds there.
TEST_F(Journal, ARangeReadsOnlyItsEntriesAndTheirContextAndFindsWhatTheWholeVerifyFinds) {
  std::int64_t replayed = 0, replayedAfter = 0;
  auto sell = [&] {
    const char* tills[] = {"TILL1", "TILL2", "TILL3"};
    std::int64_t proposed[3] = {1, 1, 1};
    for (int n = 1; n <= 120; ++n) {
      const int t = n % 3;
      auto sale = Sale({n % 2 ? 14 : 16}, tills[t], proposed[t]);
      ASSERT_EQ(shop_->commitSale(*sale), n + 21);
      if (n == 91 || n == 101) {
        // A retry paid by card: a replay entry right after the sale's.
        WriteText(sale->paymentType, "EFT");
        sale->paidCash = 0;
        sale->paidEft = sale->grandTotal;
        ASSERT_EQ(shop_->commitSale(*sale), n + 21);
      }
      ++proposed[t];
    }
    shop_.reset();
    replayed = entryOf(91, "replay");
    replayedAfter = entryOf(101);
  };
  // One bit of an entry's bytes changed, with its hash made again or not.
  auto flip = [&](std::int64_t seq, bool rehash) {
    Entry e = entries()[static_cast<std::size_t>(seq) - 1];
    e.body.back() ^= 1;
    if (rehash) {
      const journal::Hash h = journal::ChainHash(e.prevHash, e.body);
      e.hash.assign(h.begin(), h.end());
    }
    Connection c = connect();
    auto s = c.stmt("UPDATE journal SET body = ?1, hash = ?2 WHERE seq = ?3");
    ASSERT_TRUE(s.ok());
    (*s)->addBlob(e.body.data(), e.body.size()).addBlob(e.hash.data(), e.hash.size()).add(e.seq);
    ASSERT_TRUE((*s)->run().ok());
  };
  struct Case {
    const char* what;
    std::function<void()> tamper;
    bool inRange;  // the range sees it as the whole verify does
    std::string says;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [] {}, true, ""},
      {"a sale's total changed in the range",
       [&] { exec("UPDATE transactions SET grand_total = grand_total + 5 WHERE number = 95"); },
       true, "transaction 95 no longer matches its entry"},
      {"an entry of the range changed, its hash recomputed but not its signature",
       [&] { flip(entryOf(98), true); }, true, "its signature is not the shop's journal key's"},
      {"the entry before the range changed", [&] { flip(replayed - 1, false); }, false,
       "the entry before it (entry "},
      {"an early entry changed", [&] { flip(12, false); }, false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (!shop_) {
      TearDown();
      SetUp();
    }
    sell();
    const std::int64_t total = static_cast<std::int64_t>(entries().size());
    k.tamper();
    auto range = journal::VerifyShopJournal(db_, replayed, replayedAfter);
    ASSERT_TRUE(range.ok()) << range.status().message();
    EXPECT_EQ(range->entries, replayedAfter - replayed + 1);
    EXPECT_LT(range->read, total / 3) << "of " << total;
    const journal::VerifyReport whole = verify();
    if (k.says.empty()) {
      EXPECT_TRUE(range->sound()) << range->problems.front().what;
      // Outside the range, only the whole journal's verify sees the change.
      EXPECT_EQ(whole.sound(), std::string(k.what) == "nothing changed");
      continue;
    }
    ASSERT_FALSE(range->sound());
    EXPECT_NE(range->problems.front().what.find(k.says), std::string::npos)
        << range->problems.front().what;
    if (k.inRange) {
      ASSERT_FALSE(whole.sound());
      EXPECT_EQ(range->problems.front().seq, whole.problems.front().seq);
      EXPECT_EQ(range->problems.front().what, whole.problems.front().what);
    } else {
      EXPECT_EQ(range->problems.front().seq, replayed);
    }
  }
}

TEST_F(Journal, VerifyOnTheCommandLineExitsNonZeroAndNamesTheEntry) {
  sellAndStop();
  std::string out;
  ASSERT_EQ(RunServerCommand({"journal", "verify", "--db", db_}, &out), 0) << out;
  EXPECT_NE(out.find("journal: sound"), std::string::npos) << out;
  ASSERT_EQ(RunServerCommand({"journal", "verify", "--db", db_, "--from", "3", "--to", "5"}, &out),
            0)
      << out;
  EXPECT_NE(out.find("3 entries (3 to 5)"), std::string::npos) << out;
  exec("UPDATE transactions SET note = 'changed' WHERE number = 2");
  EXPECT_EQ(RunServerCommand({"journal", "verify", "--db", db_}, &out), 1);
  const std::int64_t bad = entryOf(2);
  EXPECT_NE(out.find("the first bad entry is entry " + std::to_string(bad)), std::string::npos)
      << out;
  EXPECT_NE(out.find("transaction 2 no longer matches its entry " + std::to_string(bad)),
            std::string::npos)
      << out;
  // A range that ends before the change does not see it.
  EXPECT_EQ(
      RunServerCommand(
          {"journal", "verify", "--db", db_, "--to", std::to_string(bad - 1), "--from", "1"}, &out),
      0)
      << out;
  EXPECT_EQ(RunServerCommand({"journal", "verify", "--db", db_, "--from", "5", "--to", "2"}, &out),
            1);
  EXPECT_NE(out.find("from at most to"), std::string::npos) << out;
}

TEST_F(Journal, AShopWithoutAKeyGetsOneAndAGenesisOfWhatItHoldsButEntriesNeedTheirKey) {
  sellAndStop();
  // A shop from before the journal: sales, no entries, no key.
  exec("DELETE FROM journal");
  exec("DELETE FROM journal_totals");
  ASSERT_EQ(::unlink(journal::JournalKey::pathFor(db_).c_str()), 0);
  open();
  shop_.reset();
  const std::vector<Entry> e = entries();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front().kind, "genesis");
  EXPECT_EQ(e.front().ref, 5);  // it covers sales 1 to 5
  EXPECT_EQ(shopTotals().sales, 4);
  journal::VerifyReport r = verify();
  EXPECT_TRUE(r.sound()) << r.problems.front().what;
  // The genesis holds their digest: a changed old sale shows.
  exec("UPDATE transactions SET clerk = 9 WHERE number = 2");
  r = verify();
  ASSERT_FALSE(r.sound());
  EXPECT_EQ(r.problems.front().seq, 1);
  EXPECT_NE(r.problems.front().what.find("no longer what is stored"), std::string::npos);

  // With entries, a lost key is not replaced: the server refuses to start and says why.
  ASSERT_EQ(::unlink(journal::JournalKey::pathFor(db_).c_str()), 0);
  auto refused = ShopServer::open({db_, pictures_});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.status().message().find("put the key file back from the backup"),
            std::string::npos);
}

TEST_F(Journal, ABackupRestoredKeepsItsKeyChainAndTotalsAndSaysSo) {
  if (PostgresBackend()) GTEST_SKIP() << "backup and restore there are PostgreSQL's own tools";
  sellAndStop();
  ASSERT_TRUE(BackupShop(db_, dir_ + "/copy.db").ok());
  const std::string target = dir_ + "/restored/shop.db";
  std::filesystem::create_directory(dir_ + "/restored");
  ASSERT_TRUE(RestoreShop(dir_ + "/copy.db", target).ok());
  // The key came back with the shop: the same public key, and the chain verifies with it.
  EXPECT_EQ(*journal::ShopJournalPublicKey(target), *journal::ShopJournalPublicKey(db_));
  auto r = journal::VerifyShopJournal(target);
  ASSERT_TRUE(r.ok()) << r.status().message();
  EXPECT_TRUE(r->sound()) << r->problems.front().what;
  auto c = Connection::open(target, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto e = journal::ReadEntries(*c, 1, 0);
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(e->back().kind, "restore");
  auto shop = journal::ReadScope(*c, "");
  ASSERT_TRUE(shop.ok() && *shop);
  EXPECT_EQ((*shop)->totals.sales, 4);  // a restore resets nothing
}

TEST_F(Journal, ThePublicKeyIsTheOneThatSigns) {
  sellAndStop();
  std::string out;
  ASSERT_EQ(RunServerCommand({"journal", "public-key", "--db", db_}, &out), 0) << out;
  ASSERT_EQ(out.size(), 65u) << out;
  Bytes key;
  ASSERT_TRUE(journal::FromHex(out.substr(0, 64), key));
  journal::PublicKey pk{};
  std::copy(key.begin(), key.end(), pk.begin());
  for (const Entry& e : entries()) {
    journal::Hash h{};
    std::copy(e.hash.begin(), e.hash.end(), h.begin());
    EXPECT_TRUE(journal::SignatureValid(pk, h, e.signature)) << e.seq;
  }
  struct stat st {};
  ASSERT_EQ(::stat(journal::JournalKey::pathFor(db_).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace orvo::testing
