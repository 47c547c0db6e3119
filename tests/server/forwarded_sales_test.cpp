// Sales a till made while the server was away, forwarded later: each stored once under the
// till's offline number (a repeat, or a forward of an online commit that was stored with its
// answer lost, is answered as a replay), whatever the stock and the prices now, dated when sold.
#include "service/forwarded_sales.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "admin/shop_migrate.h"
#include "journal/journal_shop.h"
#include "serverlink/forwarded_sale.h"
#include "service/shop_service.h"
#include "shop/item_store.h"
#include "shop/offline_sales.h"
#include "shop/stock_adjustments.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"
#include "web/period_report.h"

namespace orvo::testing {
namespace {

constexpr std::int64_t kT0 = 1'797'000'000'000;  // the server's clock, ms
constexpr std::int64_t kSoldAt = 1'796'000'000;  // some eleven days before, seconds

std::unique_ptr<ForwardedSale> Forward(const TransactionRecord& rec, std::int32_t offlineNumber,
                                       std::int64_t soldAt = kSoldAt, bool refund = false) {
  auto f = std::make_unique<ForwardedSale>();
  std::memset(f.get(), 0, sizeof *f);
  f->refund = refund ? 1 : 0;
  f->offlineNumber = offlineNumber;
  f->soldAt = soldAt;
  f->transaction = rec;
  return f;
}

std::string LocalDayOf(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

class ForwardedSales : public ShopFixture {
 protected:
  void SetUp() override {
    nowMs_ = kT0;
    ShopFixture::SetUp();
  }
  Connection connect() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    EXPECT_TRUE(c.ok());
    return std::move(*c);
  }
  std::int64_t stock(std::int64_t item) {
    Connection c = connect();
    auto s = ItemStock(c, item);
    return s.ok() && *s ? **s : -999;
  }
  std::vector<TransactionRow> stored(bool withLines = false) {
    Connection c = connect();
    auto rows = RecentTransactions(c, 0, withLines);
    return rows.ok() ? *rows : std::vector<TransactionRow>{};
  }
  std::int32_t forward(const ForwardedSale& f, const char* till = "front") {
    return shop_->forwardSale(f, {till, "10.0.0.9:5000"});
  }
  bool logged(const std::string& part) {
    const auto lines = logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  void journalSound() {
    auto r = journal::VerifyShopJournal(db_);
    ASSERT_TRUE(r.ok()) << r.status().message();
    EXPECT_TRUE(r->sound()) << (r->problems.empty() ? "" : r->problems.front().what);
  }
};

TEST_F(ForwardedSales, AForwardIsStoredOnceDatedWhenSoldAndARepeatIsAReplay) {
  const std::int32_t first = forward(*Forward(*Sale({4, 4, 7}, "FRONT", 3), 1));
  ASSERT_GE(first, answer::kNumberOffset);
  // The answer was lost: the till sends the same forward again, later.
  nowMs_ = kT0 + 3'600'000;
  EXPECT_EQ(forward(*Forward(*Sale({4, 4, 7}, "FRONT", 3), 1)), first);
  EXPECT_EQ(forward(*Forward(*Sale({4, 4, 7}, "FRONT", 3), 1)), first);

  const auto rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  const TransactionRow& t = rows.front();
  EXPECT_EQ(t.number, first - answer::kNumberOffset);
  EXPECT_EQ(t.committedAt, *UtcSecondsText(kSoldAt));
  EXPECT_EQ(t.till, "front");
  EXPECT_TRUE(t.enrolled);
  EXPECT_EQ(t.replays, 2);
  EXPECT_EQ(stock(4), 98);  // moved once
  EXPECT_EQ(stock(7), 9);

  Connection c = connect();
  auto listed = ListOfflineSales(c, {"front", 1});
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().number, t.number);
  EXPECT_EQ(listed->front().soldAt, *UtcSecondsText(kSoldAt));
  EXPECT_EQ(listed->front().forwardedAt, *UtcSecondsText(kT0 / 1000));
  EXPECT_TRUE(logged("forwarded sale of till front (offline number 1, sold " +
                     *UtcSecondsText(kSoldAt) + ") stored as number 1"));
  EXPECT_TRUE(logged("answered as a replay: already stored as number 1"));
  journalSound();
}

TEST_F(ForwardedSales, AnotherSaleUnderAUsedOfflineNumberIsRefusedNotTakenForARepeat) {
  // A till that lost its queue and numbers its offline sales from 1 again: answering these as
  // repeats would have the till drop sales the shop never got.
  ASSERT_EQ(forward(*Forward(*Sale({4}, "FRONT", 1), 1)), 1 + answer::kNumberOffset);
  struct Case {
    const char* what;
    std::unique_ptr<ForwardedSale> f;
  };
  Case cases[] = {
      {"other lines", Forward(*Sale({6, 6}, "FRONT", 1), 1)},
      {"another proposed number", Forward(*Sale({4}, "FRONT", 9), 1)},
      {"a refund", Forward(*Refund({4}, 0, 0, "FRONT", 1), 1, kSoldAt, true)},
  };
  for (Case& k : cases) EXPECT_EQ(forward(*k.f), answer::kForwardNumberTaken) << k.what;
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(stock(4), 99);
  EXPECT_EQ(stock(6), 10);
  EXPECT_TRUE(logged("(offline number 1, sold " + *UtcSecondsText(kSoldAt) +
                     ") refused with code 7: the offline number is sale 1's, whose contents "
                     "differ"));
  // The same sale again is still its repeat.
  EXPECT_EQ(forward(*Forward(*Sale({4}, "FRONT", 1), 1)), 1 + answer::kNumberOffset);
}

TEST_F(ForwardedSales, OfflineNumbersAreTheTillsOwnAndNotConfusedWithOthers) {
  // Same offline number at two tills, and two numbers of one till with the same contents.
  const std::int32_t a1 = forward(*Forward(*Sale({1}, "A", 1), 1), "tilla");
  const std::int32_t b1 = forward(*Forward(*Sale({1}, "B", 1), 1), "tillb");
  const std::int32_t a2 = forward(*Forward(*Sale({1}, "A", 1), 2), "tilla");
  EXPECT_NE(a1, b1);
  EXPECT_NE(a1, a2);
  EXPECT_NE(b1, a2);
  EXPECT_EQ(stored().size(), 3u);
  Connection c = connect();
  auto ofA = ListOfflineSales(c, {"tilla", 0});
  ASSERT_TRUE(ofA.ok());
  ASSERT_EQ(ofA->size(), 2u);
  EXPECT_EQ(ofA->front().offlineNumber, 2);  // newest first
  auto byNumber = ListOfflineSales(c, {"", 1});
  ASSERT_TRUE(byNumber.ok());
  EXPECT_EQ(byNumber->size(), 2u);
}

TEST_F(ForwardedSales, AnOnlineCommitStoredWithItsAnswerLostIsNotStoredAgain) {
  auto rec = Sale({5, 6}, "FRONT", 11);
  const std::int32_t online = shop_->commitSale(*rec, {"front", "10.0.0.9:5000"});
  ASSERT_GE(online, answer::kNumberOffset);
  // The till never heard; it sold on offline and forwards the sale a day later, long past the
  // replay time of commits.
  nowMs_ = kT0 + 24 * 3'600'000LL;
  auto f = Forward(*rec, 1);
  f->sentOnline = 1;
  EXPECT_EQ(forward(*f), online);
  EXPECT_EQ(forward(*f), online);  // and its repeat
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(stock(5), 9);
  EXPECT_TRUE(logged("answered as a replay: its online commit was stored as number 1"));

  // Without the mark the server does not look: the same contents are another sale.
  auto other = Forward(*rec, 2);
  EXPECT_EQ(forward(*other), 2 + answer::kNumberOffset);
  // Marked, but the online commit never arrived: stored as the offline sale it is.
  auto lost = Forward(*Sale({5}, "FRONT", 12), 3);
  lost->sentOnline = 1;
  EXPECT_EQ(forward(*lost), 3 + answer::kNumberOffset);
  // A late duplicate of that online commit now finds the forwarded sale.
  EXPECT_EQ(shop_->commitSale(*Sale({5}, "FRONT", 12), {"front", "10.0.0.9:5000"}),
            3 + answer::kNumberOffset);
  EXPECT_EQ(stored().size(), 3u);
  journalSound();
}

TEST_F(ForwardedSales, StockGoesBelowZeroAndTheCheckStillAgrees) {
  // Ladder (21) has none; the shop does not sell what it lacks, but the goods have gone.
  Connection c = connect();
  auto sellShort = c.stmt("UPDATE settings SET value = '0' WHERE name = 'sell_out_of_stock'");
  ASSERT_TRUE(sellShort.ok());
  ASSERT_TRUE((*sellShort)->run().ok());
  EXPECT_EQ(shop_->commitSale(*Sale({21}, "FRONT", 1)), answer::kSaleOutOfStock);
  EXPECT_GE(forward(*Forward(*Sale({21, 21, 17}, "FRONT", 2), 1)), answer::kNumberOffset);
  EXPECT_GE(forward(*Forward(*Sale({17, 17}, "FRONT", 3), 2)), answer::kNumberOffset);
  // An item the shop no longer has: the sale is kept, no stock to move.
  EXPECT_GE(forward(*Forward(*Sale({999}, "FRONT", 4), 3)), answer::kNumberOffset);
  EXPECT_EQ(stock(21), -2);
  EXPECT_EQ(stock(17), -2);
  EXPECT_EQ(stored().size(), 3u);
  EXPECT_TRUE(logged("stored as number 1; 1 item(s) now below zero stock"));
  EXPECT_TRUE(logged("1 item(s) the shop does not have: stock not moved"));
  shop_.reset();  // pending stock written
  auto drifts = StockDrifts(c.db());
  ASSERT_TRUE(drifts.ok());
  EXPECT_TRUE(drifts->empty()) << drifts->size() << " drifted, first item "
                               << (drifts->empty() ? 0 : drifts->front().item);
  auto negative = ItemsDrivenNegative(c, 10);
  ASSERT_TRUE(negative.ok());
  ASSERT_EQ(negative->size(), 2u);
  EXPECT_EQ(negative->at(0).item, 17);
  EXPECT_EQ(negative->at(0).offlineUnits, 3);
  EXPECT_EQ(negative->at(0).lastNumber, 2);
  EXPECT_EQ(negative->at(1).item, 21);
  EXPECT_EQ(negative->at(1).stock, -2);
}

TEST_F(ForwardedSales, TheSaleKeepsItsPricesWhateverTheItemCostsNow) {
  Connection c = connect();
  auto item = ItemByNumber(c, 4);
  ASSERT_TRUE(item.ok() && *item);
  ItemRow dearer = **item;
  dearer.retailPrice = 0.35;  // changed on the server while the till was away
  ASSERT_TRUE(UpsertItem(c, dearer).ok());
  const std::int32_t r = forward(*Forward(*Sale({4, 4}, "FRONT", 1, 0.20f), 1));
  ASSERT_GE(r, answer::kNumberOffset);
  const auto rows = stored(true);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NEAR(rows.front().grandTotal, 0.40, 1e-6);
  ASSERT_EQ(rows.front().lines.size(), 2u);
  EXPECT_NEAR(rows.front().lines[0].total, 0.20, 1e-6);
  auto lines = LinesWithPricesNow(c, r - answer::kNumberOffset);
  ASSERT_TRUE(lines.ok());
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_NEAR(lines->at(0).soldTotal, 0.20, 1e-6);
  ASSERT_TRUE(lines->at(0).retailNow.has_value());
  EXPECT_NEAR(*lines->at(0).retailNow, 0.35, 1e-6);
}

TEST_F(ForwardedSales, WhatCanNeverBeStoredIsRefusedAndNothingStored) {
  struct Case {
    const char* what;
    std::function<void(ForwardedSale&)> spoil;
    std::int32_t answer;
  };
  const Case cases[] = {
      {"neither a sale nor a refund", [](ForwardedSale& f) { f.refund = 2; }, answer::kInvalid},
      {"no offline number", [](ForwardedSale& f) { f.offlineNumber = 0; }, answer::kInvalid},
      {"a negative offline number", [](ForwardedSale& f) { f.offlineNumber = -4; },
       answer::kInvalid},
      {"no time of sale", [](ForwardedSale& f) { f.soldAt = 0; }, answer::kInvalid},
      {"a time past year 9999", [](ForwardedSale& f) { f.soldAt = 253402300800; },
       answer::kInvalid},
      {"a sent-online mark that is not 0 or 1", [](ForwardedSale& f) { f.sentOnline = 7; },
       answer::kInvalid},
      {"no lines", [](ForwardedSale& f) { f.transaction.count = 0; }, answer::kInvalid},
      {"a customer", [](ForwardedSale& f) { f.transaction.customerNumber = 1; },
       answer::kSaleInvalidCustomer},
      {"a sale on account",
       [](ForwardedSale& f) { WriteText(f.transaction.paymentType, "Credit"); },
       answer::kSaleInvalidCustomer},
      {"a refund on credit",
       [](ForwardedSale& f) {
         f.refund = 1;
         WriteText(f.transaction.paymentType, "Refund");
         f.transaction.refundForm = 3;
       },
       answer::kRefundInvalidCustomer},
      {"a refund to a customer",
       [](ForwardedSale& f) {
         f.refund = 1;
         WriteText(f.transaction.paymentType, "Refund");
         f.transaction.customerNumber = 2;
       },
       answer::kRefundInvalidCustomer},
      {"a refund not paid as one", [](ForwardedSale& f) { f.refund = 1; },
       answer::kRefundInvalidType},
  };
  for (const Case& k : cases) {
    auto f = Forward(*Sale({4}, "FRONT", 1), 1);
    k.spoil(*f);
    EXPECT_EQ(forward(*f), k.answer) << k.what;
  }
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(stock(4), 100);
  EXPECT_TRUE(logged("forwarded sale of till front (offline number 1) refused with code 2"));
  EXPECT_TRUE(logged("forwarded refund of till front (offline number 1) refused with code 3"));
  // A cash refund is forwarded like a sale, and gives its goods back.
  auto refund = Forward(*Refund({4}, 0, 0, "FRONT", 2), 1, kSoldAt, true);
  EXPECT_EQ(forward(*refund), 1 + answer::kNumberOffset);
  EXPECT_EQ(stock(4), 101);
  // Totals its lines cannot give are no reason to refuse: the goods are gone. Stored, marked.
  auto odd = Forward(*Sale({4, 4}, "FRONT", 3), 2);
  odd->transaction.grandTotal = 0.5f;
  odd->transaction.paidCash = 0.5f;
  EXPECT_EQ(forward(*odd), 2 + answer::kNumberOffset);
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows.front().inconsistent);
  EXPECT_FALSE(rows.back().inconsistent);
  EXPECT_TRUE(
      logged("stored as number 2; marked inconsistent: its grand total is 0.50 but its "
             "lines give 2.00"));
}

// A database failure is no refusal: the call fails, so the till sends the sale again later
// (a refusal would have it kept as refused for good), and nothing of it stays behind.
TEST_F(ForwardedSales, AStorageFailureFailsTheCallAndLeavesNothing) {
  {
    Connection c = connect();
    if (c.postgres()) {
      ASSERT_TRUE(c.db()
                      .exec("CREATE FUNCTION full_disk() RETURNS trigger AS $$ BEGIN "
                            "RAISE EXCEPTION 'disk full'; END $$ LANGUAGE plpgsql")
                      .ok());
      ASSERT_TRUE(c.db()
                      .exec("CREATE TRIGGER full_disk BEFORE INSERT ON offline_sales FOR EACH ROW "
                            "EXECUTE FUNCTION full_disk()")
                      .ok());
    } else {
      ASSERT_TRUE(c.db()
                      .exec("CREATE TRIGGER full_disk BEFORE INSERT ON offline_sales "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                      .ok());
    }
  }
  auto f = Forward(*Sale({4, 4}, "FRONT", 1), 1);
  EXPECT_EQ(forward(*f), answer::kForwardNotStored);
  ShopService service(*shop_);
  std::int32_t r = 0;
  const Status s = service.forwardSale(*f, r);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), Status::Code::kIoError);
  EXPECT_TRUE(stored().empty());  // the sale's row went with the failed mark
  EXPECT_EQ(stock(4), 100);
  EXPECT_TRUE(logged("forwarded sale not stored: "));
  {
    Connection c = connect();
    ASSERT_TRUE(c.db()
                    .exec(c.postgres() ? "DROP TRIGGER full_disk ON offline_sales"
                                       : "DROP TRIGGER full_disk")
                    .ok());
  }
  EXPECT_EQ(forward(*f), 1 + answer::kNumberOffset);  // sent again: the first number
  EXPECT_EQ(stock(4), 98);
}

TEST_F(ForwardedSales, TwoTillsForwardingAtOnceGetDistinctNumbers) {
  constexpr int kEach = 40;
  std::vector<std::int32_t> answers[2];
  std::thread tills[2];
  const char* names[2] = {"tilla", "tillb"};
  for (int t = 0; t < 2; ++t) {
    tills[t] = std::thread([&, t] {
      for (int n = 1; n <= kEach; ++n) {
        auto f = Forward(*Sale({14}, names[t], n), n);
        answers[t].push_back(shop_->forwardSale(*f, {names[t], "10.0.0.9:5000"}));
        // Every fifth answer is lost and the forward sent again.
        if (n % 5 == 0) answers[t].push_back(shop_->forwardSale(*f, {names[t], "10.0.0.9:5000"}));
      }
    });
  }
  for (std::thread& t : tills) t.join();
  std::set<std::int32_t> distinct;
  for (const auto& a : answers) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_GE(a[i], answer::kNumberOffset);
      distinct.insert(a[i]);
    }
  }
  EXPECT_EQ(distinct.size(), 2u * kEach);
  EXPECT_EQ(stored().size(), 2u * kEach);
  EXPECT_EQ(stock(14), 500 - 2 * kEach);
  journalSound();
}

TEST_F(ForwardedSales, ReportsCountThemOnTheDayTheyWereSold) {
  // Sold eleven days ago, forwarded today beside an online sale of today.
  ASSERT_GE(forward(*Forward(*Sale({9, 9}, "FRONT", 1, 2.0f), 1)), answer::kNumberOffset);
  ASSERT_GE(shop_->commitSale(*Sale({9}, "FRONT", 2, 2.0f), {"front", "10.0.0.9:5000"}),
            answer::kNumberOffset);
  const std::string soldDay = LocalDayOf(kSoldAt);
  Connection c = connect();
  auto then = web::ReportPeriod(c, soldDay, soldDay);
  ASSERT_TRUE(then.ok()) << then.status().message();
  EXPECT_EQ(then->totals.sales, 1);
  EXPECT_NEAR(then->totals.takings, 4.0, 1e-6);
  ASSERT_EQ(then->byTill.size(), 1u);
  EXPECT_EQ(then->byTill.front().lastNumber, 1);

  const std::string today = LocalDayOf(std::time(nullptr));
  auto now = web::ReportPeriod(c, today, today);
  ASSERT_TRUE(now.ok());
  EXPECT_EQ(now->totals.sales, 1);
  EXPECT_NEAR(now->totals.takings, 2.0, 1e-6);
}

TEST_F(ForwardedSales, EachTillsWaitingCountIsWhatItsNewestForwardSaid) {
  auto f1 = Forward(*Sale({1}, "FRONT", 1), 1);
  f1->waitingAfter = 2;
  f1->oldestWaiting = kSoldAt + 60;
  ASSERT_GE(forward(*f1), answer::kNumberOffset);
  auto f2 = Forward(*Sale({1}, "FRONT", 2), 2, kSoldAt + 60);
  f2->waitingAfter = 1;
  f2->oldestWaiting = kSoldAt + 120;
  ASSERT_GE(forward(*f2), answer::kNumberOffset);
  // A late repeat of the first does not bring its count back.
  ASSERT_GE(forward(*f1), answer::kNumberOffset);
  auto back = Forward(*Sale({1}, "BACK", 1), 1);
  ASSERT_GE(forward(*back, "back"), answer::kNumberOffset);
  // What the till says about its queue is shown only: nonsense is taken as nothing.
  auto odd = Forward(*Sale({1}, "SIDE", 1), 1);
  odd->waitingAfter = -3;
  odd->oldestWaiting = -1;
  ASSERT_GE(forward(*odd, "side"), answer::kNumberOffset);

  Connection c = connect();
  auto waiting = WaitingPerTill(c);
  ASSERT_TRUE(waiting.ok());
  ASSERT_EQ(waiting->count("front"), 1u);
  EXPECT_EQ(waiting->at("front").waiting, 1);
  EXPECT_EQ(waiting->at("front").oldest, kSoldAt + 120);
  ASSERT_EQ(waiting->count("back"), 1u);
  EXPECT_EQ(waiting->at("back").waiting, 0);
  EXPECT_EQ(waiting->at("back").oldest, 0);
  EXPECT_EQ(waiting->at("side").waiting, 0);
  EXPECT_EQ(waiting->at("side").oldest, 0);
}

// Two servers on one PostgreSQL database: a till whose forward went to one and whose repeat
// went to the other (it moved when the first stopped answering) has one sale.
TEST_F(ForwardedSales, TwoServersOnOneDatabaseStoreEachForwardOnce) {
  if (!PostgresBackend()) GTEST_SKIP() << "several servers share a PostgreSQL database only";
  auto other = ShopServer::open({db_, pictures_});
  ASSERT_TRUE(other.ok()) << other.status().message();
  constexpr int kForwards = 30;
  std::vector<std::int32_t> answers[2];
  std::thread sides[2];
  ShopServer* servers[2] = {shop_.get(), other->get()};
  for (int s = 0; s < 2; ++s) {
    sides[s] = std::thread([&, s] {
      for (int n = 1; n <= kForwards; ++n) {
        auto f = Forward(*Sale({14}, "FRONT", n), n);
        answers[s].push_back(servers[s]->forwardSale(*f, {"front", "10.0.0.9:5000"}));
      }
    });
  }
  for (std::thread& t : sides) t.join();
  ASSERT_EQ(answers[0].size(), answers[1].size());
  for (int i = 0; i < kForwards; ++i) {
    EXPECT_GE(answers[0][i], answer::kNumberOffset) << "offline sale " << i + 1;
    EXPECT_EQ(answers[0][i], answers[1][i]) << "offline sale " << i + 1;
  }
  other->reset();
  EXPECT_EQ(stored().size(), static_cast<std::size_t>(kForwards));
  EXPECT_EQ(stock(14), 500 - kForwards);
  journalSound();
}

// A shop moved from its file into PostgreSQL keeps its forwarded sales and their keys: a
// repeat that reaches the moved shop is still the replay.
TEST(ForwardedSalesMoved, IntoPostgresKeepTheirKeysAndWaitingCounts) {
  if (!PostgresBackend()) GTEST_SKIP() << "moves a shop into PostgreSQL";
  PgTestServer& pg = PgTestServer::Get();
  if (!pg.up()) GTEST_SKIP() << pg.why();
  const std::string dir = MakeTempDir();
  const std::string file = dir + "/shop.db";
  ASSERT_TRUE(CreateShop(file).ok());
  ASSERT_TRUE(ImportItemsCsv(file, kItemsCsv).ok());
  auto sale = Forward(*Sale({21}, "FRONT", 1), 1);
  sale->waitingAfter = 3;
  sale->oldestWaiting = kSoldAt + 60;
  {
    auto shop = ShopServer::open({file, dir});
    ASSERT_TRUE(shop.ok()) << shop.status().message();
    ASSERT_EQ((*shop)->forwardSale(*sale, {"front", "a:1"}), 1 + answer::kNumberOffset);
  }
  const std::string target = pg.createDatabase();
  ASSERT_FALSE(target.empty());
  ::setenv("ORVO_SHOP_FILES", file.c_str(), 1);
  auto moved = MigrateShop(file, target);
  ASSERT_TRUE(moved.ok()) << moved.status().message();
  std::map<std::string, std::int64_t> rows;
  for (const MigratedTable& t : *moved) rows[t.name] = t.rows;
  EXPECT_EQ(rows["offline_sales"], 1);
  EXPECT_EQ(rows["till_waiting"], 1);
  {
    auto shop = ShopServer::open({target, dir});
    ASSERT_TRUE(shop.ok()) << shop.status().message();
    EXPECT_EQ((*shop)->forwardSale(*sale, {"front", "a:1"}), 1 + answer::kNumberOffset);
  }
  auto c = Connection::open(target, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto all = RecentTransactions(*c, 0, false);
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->size(), 1u);
  EXPECT_EQ(all->front().replays, 1);
  EXPECT_EQ(**ItemStock(*c, 21), -1);
  auto waiting = WaitingPerTill(*c);
  ASSERT_TRUE(waiting.ok());
  EXPECT_EQ(waiting->at("front").waiting, 3);
  pg.dropDatabase(target);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvo::testing
