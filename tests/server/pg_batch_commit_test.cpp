// PostgreSQL batches of sales, read set-based and written without waiting: what a batch holds
// together (a retry beside its first attempt, a refused sale, stock running out, a failing
// write) is answered as sale by sale; a server killed with -9 in the middle of such a batch
// leaves every acknowledged sale stored once and nothing of the batch behind; and a server
// stopped in the middle of one holds up another server of the database only until
// PostgreSQL ends its idle session.
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "journal/journal_shop.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "shop/item_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

class PgBatchCommit : public ShopFixture {
 protected:
  void SetUp() override {
    if (!PostgresBackend()) GTEST_SKIP() << "set-based batches are PostgreSQL's";
    ShopFixture::SetUp();
  }

  std::int64_t count(const char* sql) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    EXPECT_TRUE(c.ok());
    auto s = c->stmt(sql);
    EXPECT_TRUE(s.ok());
    EXPECT_TRUE((*s)->step()) << sql;
    const std::int64_t n = (*s)->int64(0);
    (*s)->reset();
    return n;
  }
};

// A sale of the batch and what it must be answered.
struct BatchSale {
  std::vector<std::int64_t> items;
  const char* computer;
  std::int64_t proposed;
  // Exactly one of: a refusal, the number of an earlier sale of the batch (its index), or
  // (neither) the next new number.
  std::optional<std::int32_t> refused;
  std::optional<std::size_t> sameAs;
};

std::unique_ptr<TransactionRecord> SaleOf(const BatchSale& s) {
  auto t = Sale({}, s.computer, s.proposed);
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    t->itemNumbers[i] = s.items[i];
    WriteText(t->descriptions[i], "Line " + std::to_string(s.items[i]));
    t->nonTaxable[i] = 1;
    t->lineTotal[i] = 1;
  }
  t->count = static_cast<std::int32_t>(s.items.size());
  t->totalNonTaxable = t->subtotal = t->grandTotal = t->paidCash =
      static_cast<float>(s.items.size());
  return t;
}

TEST_F(PgBatchCommit, SalesCommittedInOneBatchAreAnsweredAsOneByOne) {
  // A write that fails for one sale only (of till BROKEN, or proposed as number 99): the batch
  // runs again sale by sale and finds it. (A till that has sold before fails it last: nothing
  // of its own is read after its write.)
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c->db()
                    .exec("CREATE FUNCTION refuse_broken() RETURNS trigger AS $$ BEGIN IF "
                          "new.computer = 'BROKEN' OR new.proposed_number = 99 THEN RAISE "
                          "EXCEPTION 'broken till'; END IF; "
                          "RETURN new; END $$ LANGUAGE plpgsql; CREATE TRIGGER refuse_broken "
                          "BEFORE INSERT ON transactions FOR EACH ROW EXECUTE FUNCTION "
                          "refuse_broken()")
                    .ok());
  }
  struct Case {
    const char* name;
    std::vector<BatchSale> sales;
  };
  const Case cases[] = {
      {"a retry beside its first attempt",
       {{{4}, "TILL1", 1, {}, {}}, {{4}, "TILL1", 1, {}, std::size_t{0}}}},
      {"two sales of one till", {{{4}, "TILL2", 1, {}, {}}, {{5, 4}, "TILL2", 2, {}, {}}}},
      {"an unknown item between two sales",
       {{{4}, "TILL3", 1, {}, {}},
        {{999}, "TILL4", 1, answer::kSaleUnknownItem, {}},
        {{4}, "TILL5", 1, {}, {}}}},
      {"stock running out within the batch (item 1 has 10)",
       {{{1, 1, 1, 1, 1, 1}, "TILL6", 1, {}, {}},
        {{1, 1, 1, 1, 1, 1}, "TILL7", 1, answer::kSaleOutOfStock, {}},
        {{1, 1, 1, 1}, "TILL8", 1, {}, {}}}},
      {"a write that fails, between two sales",
       {{{4}, "TILL9", 1, {}, {}},
        {{4}, "BROKEN", 1, answer::kSaleFileError, {}},
        {{4}, "TILL10", 1, {}, {}}}},
      {"a write that fails, last of the batch",
       {{{4}, "TILL11", 1, {}, {}},
        {{4}, "TILL12", 1, {}, {}},
        {{4}, "TILL9", 99, answer::kSaleFileError, {}}}},
  };
  std::int64_t proposedDecoy = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::int64_t storedBefore = count("SELECT count(*) FROM transactions");
    // The test holds the shop's write lock: the writer waits for it with a first sale (the
    // decoy) while the case's sales queue up behind, to be taken as one batch.
    auto lock = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(lock.ok());
    ASSERT_TRUE(lock->db().exec("BEGIN IMMEDIATE").ok());
    std::int32_t decoy = 0;
    std::thread decoyTill([&] { decoy = shop_->commitSale(*Sale({4}, "DECOY", proposedDecoy++)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<std::int32_t> answers(k.sales.size());
    std::vector<std::thread> tills;
    for (std::size_t i = 0; i < k.sales.size(); ++i) {
      tills.emplace_back([&, i] { answers[i] = shop_->commitSale(*SaleOf(k.sales[i])); });
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // queued in this order
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(lock->db().exec("ROLLBACK").ok());
    decoyTill.join();
    for (std::thread& t : tills) t.join();

    ASSERT_GE(decoy, answer::kNumberOffset);
    std::int32_t next = decoy + 1;
    for (std::size_t i = 0; i < k.sales.size(); ++i) {
      const BatchSale& s = k.sales[i];
      if (s.refused)
        EXPECT_EQ(answers[i], *s.refused) << "sale " << i;
      else if (s.sameAs)
        EXPECT_EQ(answers[i], answers[*s.sameAs]) << "sale " << i;
      else
        EXPECT_EQ(answers[i], next++) << "sale " << i << ": numbers follow without a gap";
    }
    EXPECT_EQ(count("SELECT count(*) FROM transactions"), storedBefore + (next - decoy));
  }
  // Every stored sale moved its stock once: item 1 sold 10 of its 10, item 4 once a sale.
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  shop_.reset();  // writes the stock it holds
  EXPECT_EQ(**ItemStock(*c, 1), 0);
  EXPECT_EQ(**ItemStock(*c, 4),
            100 - count("SELECT count(*) FROM transaction_lines WHERE item = 4"));
}

// A 20-line sale of items 30-49, as the chain's tills send them.
std::unique_ptr<TransactionRecord> TwentyLines(const std::string& computer, std::int64_t proposed) {
  BatchSale s{{}, computer.c_str(), proposed, {}, {}};
  for (std::int64_t item = 30; item < 50; ++item) s.items.push_back(item);
  return SaleOf(s);
}

TEST_F(PgBatchCommit, KillNineInTheMiddleOfABatchLeavesEveryAcknowledgedSaleOnceAndNoHalf) {
  shop_.reset();  // the child process owns the database now
  std::string csv = "number,description,category,stock\n";
  for (int item = 30; item < 50; ++item)
    csv += std::to_string(item) + ",Bulk " + std::to_string(item) + ",3,1000000\n";
  ASSERT_TRUE(ImportItemsCsv(db_, csv).ok());
  auto server = std::make_unique<ServerProcess>(db_);
  ASSERT_NE(server->port(), 0);

  constexpr int kTills = 32;
  struct Till {
    std::vector<std::pair<std::int64_t, std::int64_t>> acks;  // proposed number, number
    std::int64_t inFlight = 0;  // the proposed number sent and not answered
  };
  std::vector<Till> tills(kTills);
  std::atomic<int> acked{0};
  std::atomic<bool> down{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kTills; ++t) {
    threads.emplace_back([&, t] {
      OrvoClientStub api;
      if (!api.bind(server->address()).ok()) return;
      const std::string computer = "TILL" + std::to_string(t);
      std::int64_t proposed = 1;
      while (!down) {
        tills[t].inFlight = proposed;
        std::int32_t r = 0;
        if (!api.commitSale(*TwentyLines(computer, proposed), r).ok()) break;
        ASSERT_GE(r, answer::kNumberOffset);
        tills[t].acks.emplace_back(proposed, r - answer::kNumberOffset);
        tills[t].inFlight = 0;
        ++acked;
        proposed = r - answer::kNumberOffset + 1;
      }
    });
  }
  // The kill comes while the server's writer holds the shop's lock in a transaction that has
  // written (PostgreSQL gave it a transaction id): the middle of a batch.
  auto watch = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(watch.ok());
  auto midBatch = watch->stmt(
      "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid WHERE "
      "l.locktype = 'advisory' AND l.granted AND a.backend_xid IS NOT NULL AND "
      "a.pid <> pg_backend_pid()");
  ASSERT_TRUE(midBatch.ok());
  bool killedMidBatch = false;
  for (int i = 0; i < 20000 && !killedMidBatch; ++i) {
    if (acked < 300) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    ASSERT_TRUE((*midBatch)->step());
    const bool inside = (*midBatch)->int64(0) > 0;
    (*midBatch)->reset();
    if (inside) {
      server->stop(SIGKILL);
      killedMidBatch = true;
    }
  }
  if (!killedMidBatch) server->stop(SIGKILL);
  down = true;
  for (std::thread& t : threads) t.join();
  ASSERT_TRUE(killedMidBatch) << "the writer was never seen inside a batch";

  // Every acknowledged sale once, with all its lines; nothing else half there.
  std::size_t acks = 0;
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    auto stored = c->stmt(
        "SELECT count(*), (SELECT count(*) FROM transaction_lines WHERE transaction_number = "
        "?1) FROM transactions WHERE number = ?1 AND computer = ?2 AND proposed_number = ?3");
    ASSERT_TRUE(stored.ok());
    for (int t = 0; t < kTills; ++t) {
      for (const auto& [proposed, number] : tills[t].acks) {
        (*stored)->bind(1, number).bind(2, "TILL" + std::to_string(t)).bind(3, proposed);
        ASSERT_TRUE((*stored)->step());
        EXPECT_EQ((*stored)->int64(0), 1) << "acknowledged sale " << number;
        EXPECT_EQ((*stored)->int64(1), 20) << "acknowledged sale " << number;
        (*stored)->reset();
        ++acks;
      }
    }
  }
  EXPECT_GE(acks, 300u);
  EXPECT_EQ(count("SELECT count(*) FROM transactions t WHERE (SELECT count(*) FROM "
                  "transaction_lines l WHERE l.transaction_number = t.number) <> 20"),
            0);
  EXPECT_EQ(count("SELECT count(*) FROM transaction_lines l WHERE NOT EXISTS (SELECT 1 FROM "
                  "transactions t WHERE t.number = l.transaction_number)"),
            0);
  EXPECT_EQ(count("SELECT max(number) - min(number) + 1 - count(*) FROM transactions"), 0);
  // At most the killed batch's sales were stored without their answer reaching the till.
  EXPECT_LE(count("SELECT count(*) FROM transactions"), static_cast<std::int64_t>(acks) + kTills);
  auto report = journal::VerifyShopJournal(db_);
  ASSERT_TRUE(report.ok()) << report.status().message();
  EXPECT_TRUE(report->sound()) << report->problems.front().what;

  // The tills try again on the restarted server, all at once: the answer that may have been
  // lost (the last acknowledged sale) is the stored number, and the sale in flight is stored
  // once, whether or not the killed batch had committed it.
  ServerProcess restarted(db_);
  ASSERT_NE(restarted.port(), 0);
  threads.clear();
  for (int t = 0; t < kTills; ++t) {
    threads.emplace_back([&, t] {
      OrvoClientStub api;
      ASSERT_TRUE(api.bind(restarted.address()).ok());
      const std::string computer = "TILL" + std::to_string(t);
      std::int32_t r = 0;
      if (!tills[t].acks.empty()) {
        const auto [proposed, number] = tills[t].acks.back();
        ASSERT_TRUE(api.commitSale(*TwentyLines(computer, proposed), r).ok());
        EXPECT_EQ(r - answer::kNumberOffset, number) << computer;
      }
      if (tills[t].inFlight != 0) {
        ASSERT_TRUE(api.commitSale(*TwentyLines(computer, tills[t].inFlight), r).ok());
        EXPECT_GE(r, answer::kNumberOffset) << computer;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(count("SELECT count(*) FROM (SELECT computer, proposed_number FROM transactions "
                  "GROUP BY computer, proposed_number HAVING count(*) > 1) twice"),
            0);
  EXPECT_EQ(count("SELECT max(number) - min(number) + 1 - count(*) FROM transactions"), 0);
  // Each item's stock is its opening stock less its stored lines (the moves the killed server
  // held are taken again from the stored sales).
  EXPECT_EQ(count("SELECT count(*) FROM item_stock s WHERE s.number BETWEEN 30 AND 49 AND "
                  "s.stock <> 1000000 - (SELECT count(*) FROM transaction_lines l WHERE "
                  "l.item = s.number)"),
            0);
}

TEST_F(PgBatchCommit, AServerStoppedInTheMiddleOfABatchHoldsUpTheOtherOnlyUntilItsSessionEnds) {
  shop_.reset();
  std::string csv = "number,description,category,stock\n";
  for (int item = 30; item < 50; ++item)
    csv += std::to_string(item) + ",Bulk " + std::to_string(item) + ",3,1000000\n";
  ASSERT_TRUE(ImportItemsCsv(db_, csv).ok());
  ServerProcess a(db_), b(db_);
  ASSERT_NE(a.port(), 0);
  ASSERT_NE(b.port(), 0);

  // Even tills sell at A, odd ones at B; a refused or failed sale is sent again as it is.
  constexpr int kTills = 16;
  std::mutex mu;
  std::vector<std::pair<std::string, std::int64_t>> acks;  // computer, number
  std::atomic<int> atA{0}, atB{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kTills; ++t) {
    threads.emplace_back([&, t] {
      OrvoClientStub api;
      if (!api.bind((t % 2 == 0 ? a : b).address()).ok()) return;
      const std::string computer = "TILL" + std::to_string(t);
      std::int64_t proposed = 1;
      while (!done) {
        std::int32_t r = 0;
        if (!api.commitSale(*TwentyLines(computer, proposed), r).ok() ||
            r < answer::kNumberOffset) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        ++(t % 2 == 0 ? atA : atB);
        std::lock_guard lock(mu);
        acks.emplace_back(computer, r - answer::kNumberOffset);
        proposed = r - answer::kNumberOffset + 1;
      }
    });
  }
  while (atA + atB < 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  // A is stopped until it is caught holding the lock in a transaction that has written, in
  // whatever state its session is (B's batches hold it only milliseconds).
  auto watch = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(watch.ok());
  auto holder = watch->stmt(
      "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity s ON s.pid = l.pid WHERE "
      "l.locktype = 'advisory' AND l.granted AND s.backend_xid IS NOT NULL AND "
      "s.xact_start < now() - interval '300 milliseconds'");
  ASSERT_TRUE(holder.ok());
  bool held = false;
  for (int i = 0; i < 100 && !held; ++i) {
    a.signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE((*holder)->step());
    held = (*holder)->int64(0) > 0;
    (*holder)->reset();
    if (!held) {
      a.signal(SIGCONT);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }
  ASSERT_TRUE(held) << "server A was never caught in the middle of a batch";
  const int bBefore = atB;
  const auto stopped = std::chrono::steady_clock::now();
  while (atB < bBefore + 20 &&
         std::chrono::steady_clock::now() - stopped < std::chrono::seconds(15))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
  EXPECT_GE(atB, bBefore + 20) << "B committed nothing while A was stopped";
  EXPECT_LT(waited, 10);
  a.signal(SIGCONT);
  const int aBefore = atA;
  const auto resumed = std::chrono::steady_clock::now();
  while (atA < aBefore + 20 &&
         std::chrono::steady_clock::now() - resumed < std::chrono::seconds(15))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(atA, aBefore + 20) << "A did not commit again after it went on";
  done = true;
  for (std::thread& t : threads) t.join();
  a.stop(SIGTERM);
  b.stop(SIGTERM);

  // A's batch was rolled back, not acknowledged: every acknowledged sale once with its lines.
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto stored = c->stmt(
      "SELECT count(*), (SELECT count(*) FROM transaction_lines WHERE transaction_number = "
      "?1) FROM transactions WHERE number = ?1 AND computer = ?2");
  ASSERT_TRUE(stored.ok());
  for (const auto& [computer, number] : acks) {
    (*stored)->bind(1, number).bind(2, computer);
    ASSERT_TRUE((*stored)->step());
    EXPECT_EQ((*stored)->int64(0), 1) << "acknowledged sale " << number;
    EXPECT_EQ((*stored)->int64(1), 20) << "acknowledged sale " << number;
    (*stored)->reset();
  }
  EXPECT_EQ(count("SELECT count(*) FROM transactions"), static_cast<std::int64_t>(acks.size()));
  EXPECT_EQ(count("SELECT max(number) - min(number) + 1 - count(*) FROM transactions"), 0);
}

}  // namespace
}  // namespace orvo::testing
