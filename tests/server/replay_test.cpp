// The replay rule: a repeat of one of a till's attempts (same kind, proposed number and
// contents) within the replay time is answered with the number it was stored under; everything
// else is stored as a new sale. A retry of the newest paid differently keeps the number and
// stock moves and takes the retry's payment; a late duplicate of an older one changes nothing.
#include <algorithm>
#include <chrono>

#include "admin/shop_admin.h"
#include "service/replay_rule.h"
#include "shop/customer_store.h"
#include "shop/item_store.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"
#include "store/schema.h"

namespace orvo::testing {
namespace {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kT0 = 1'797'000'000'000;  // a fixed server clock, ms

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class Replays : public ShopFixture {
 protected:
  void SetUp() override {
    nowMs_ = kT0;
    ShopFixture::SetUp();
  }
  std::int64_t stock(std::int64_t item) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto s = ItemStock(*c, item);
    return s.ok() && *s ? **s : -999;
  }
  std::vector<TransactionRow> stored() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto rows = RecentTransactions(*c, 0, false);
    return rows.ok() ? *rows : std::vector<TransactionRow>{};
  }
  TransactionRow row(std::int64_t number) {
    for (const TransactionRow& t : stored())
      if (t.number == number) return t;
    ADD_FAILURE() << "no transaction " << number;
    return {};
  }
  double balance(std::int64_t customer) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto r = CustomerByNumber(*c, customer);
    return r.ok() && *r ? (*r)->balance : -999;
  }
  bool logged(const std::string& part) {
    const auto lines = logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  static CallOrigin Enrolled(const char* name, const char* peer = "10.0.0.9:5000") {
    return {name, peer};
  }
  static CallOrigin Plain(const char* peer) { return {{}, peer}; }
};

TEST(RetryVerdicts, ByKindProposalFingerprintAndAge) {
  TillNewest n;
  n.number = 5;
  n.proposedNumber = 7;
  n.fingerprint = "abc";
  n.storedMs = kT0;
  struct Case {
    const char* what;
    bool refund;
    std::int64_t proposed;
    const char* fingerprint;
    std::int64_t age;
    RetryVerdict verdict;
  };
  const std::int64_t w = 10 * kMinute;
  const Case cases[] = {
      {"at once", false, 7, "abc", 0, RetryVerdict::kReplay},
      {"just inside the time", false, 7, "abc", w - 1, RetryVerdict::kReplay},
      {"at the time", false, 7, "abc", w, RetryVerdict::kTooOld},
      {"a day later", false, 7, "abc", 24 * 60 * kMinute, RetryVerdict::kTooOld},
      {"clock back a little", false, 7, "abc", -5 * kMinute, RetryVerdict::kReplay},
      {"clock back far", false, 7, "abc", -w, RetryVerdict::kClockBack},
      {"a refund of the sale", true, 7, "abc", 0, RetryVerdict::kNew},
      {"another proposed number", false, 8, "abc", 0, RetryVerdict::kNew},
      {"other lines or totals", false, 7, "abd", 0, RetryVerdict::kNew},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeRetry(n, c.refund, c.proposed, c.fingerprint, kT0 + c.age, w), c.verdict)
        << c.what;
  }
  n.storedMs = 0;  // stored before times were kept
  EXPECT_EQ(JudgeRetry(n, false, 7, "abc", kT0, w), RetryVerdict::kNew);
}

TEST_F(Replays, RetryOfTheNewestIsAnsweredOnceAndShown) {
  EXPECT_EQ(shop_->commitSale(*Sale({4, 4}, "TILL1", 7)), 1 + 21);
  nowMs_ = kT0 + 3000;
  EXPECT_EQ(shop_->commitSale(*Sale({4, 4}, "TILL1", 7)), 1 + 21);
  EXPECT_EQ(shop_->commitSale(*Sale({4, 4}, "TILL1", 7)), 1 + 21);
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(stock(4), 98);
  EXPECT_EQ(row(1).replays, 2);
  EXPECT_TRUE(
      logged("sale 1 of computer TILL1 answered as a replay: a retry of proposed number "
             "7 first committed 3 s ago (replay 2)"));
  auto report = TransactionsReport(db_, 0, false);
  ASSERT_TRUE(report.ok());
  EXPECT_NE(report->find("replays"), std::string::npos) << *report;
  EXPECT_NE(report->find("  2x"), std::string::npos) << *report;
}

TEST_F(Replays, EverythingButARetryOfTheNewestIsANewSale) {
  ASSERT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7)), 1 + 21);
  // Lines differ: a new sale, though the number is the same.
  EXPECT_EQ(shop_->commitSale(*Sale({4, 1}, "TILL1", 7)), 2 + 21);
  // From another till: its own sale.
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "TILL2", 7)), 3 + 21);
  // Same lines as a refund: not the sale.
  EXPECT_EQ(shop_->commitRefund(*Refund({4}, 0, 0, "TILL2", 7)), 4 + 21);
  EXPECT_EQ(stored().size(), 4u);
  EXPECT_EQ(stock(4), 100 - 3 + 1);
  EXPECT_EQ(stock(1), 9);
  for (const TransactionRow& t : stored()) EXPECT_EQ(t.replays, 0) << t.number;
}

TEST_F(Replays, ALateDuplicateOfAnOlderAttemptIsAnsweredNotStored) {
  // Sale 1 reached a server that hung; the till went on (sale 2), then the first attempt
  // arrives: it is the till's, under the number it got, whatever it repeats.
  ASSERT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7)), 1 + 21);
  ASSERT_EQ(shop_->commitSale(*Sale({4, 1}, "TILL1", 8)), 2 + 21);
  nowMs_ = kT0 + kMinute;
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7)), 1 + 21);
  EXPECT_EQ(stored().size(), 2u);
  EXPECT_EQ(stock(4), 98);
  EXPECT_EQ(row(1).replays, 1);
  EXPECT_TRUE(
      logged("sale 1 of computer TILL1 answered as a replay: a retry of proposed number "
             "7 first committed 60 s ago (replay 1); a late duplicate: the till has "
             "committed since"));
  // Past the replay time the same attempt is a new sale, and its key names the new one.
  nowMs_ = kT0 + 11 * kMinute;
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7)), 3 + 21);
  nowMs_ = kT0 + 12 * kMinute;
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7)), 3 + 21);
  EXPECT_EQ(stored().size(), 3u);
  EXPECT_EQ(stock(4), 97);
}

TEST_F(Replays, TheReplayTimeAndAClockThatJumpsBack) {
  ASSERT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7)), 1 + 21);
  nowMs_ = kT0 + 10 * kMinute - 1;
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7)), 1 + 21);
  nowMs_ = kT0 + 10 * kMinute;  // the first attempt is 10 minutes old: a new sale
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7)), 2 + 21);
  EXPECT_TRUE(logged("stored longer ago than the replay time, so it is a new sale"));

  // The clock goes back 5 minutes: the retry still counts as recent.
  nowMs_ = kT0 + 5 * kMinute;
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7)), 2 + 21);
  // Back by more than the replay time: nothing says how old the sale is; it is stored.
  nowMs_ = kT0 - 11 * kMinute;
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7)), 3 + 21);
  EXPECT_TRUE(logged("the clock went back"));
  EXPECT_EQ(stock(4), 97);
}

TEST_F(Replays, TillsAreToldApartByTheirEnrolledNames) {
  // Two enrolled tills that share a computer name and a proposed number sell the same basket.
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "SHOPPC", 7), Enrolled("front")), 1 + 21);
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "SHOPPC", 7), Enrolled("back")), 2 + 21);
  // A plain peer with that computer name is a third till.
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "SHOPPC", 7), Plain("10.0.0.5:4000")), 3 + 21);
  // An enrolled till is known by its name whatever its computer is called.
  EXPECT_EQ(shop_->commitSale(*Sale({4}, "RENAMED", 7), Enrolled("back")), 2 + 21);
  EXPECT_EQ(stored().size(), 3u);
  EXPECT_EQ(stock(4), 97);
  EXPECT_EQ(row(1).till, "front");
  EXPECT_TRUE(row(1).enrolled);
  EXPECT_EQ(row(3).till, "SHOPPC");
  EXPECT_FALSE(row(3).enrolled);
  EXPECT_TRUE(logged("sale 2 of till back answered as a replay"));
}

TEST_F(Replays, PlainPeersSharingANameAreWarnedAbout) {
  ASSERT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 7), Plain("10.0.0.5:4000")), 1 + 21);
  // The same till on a new connection: no warning.
  ASSERT_EQ(shop_->commitSale(*Sale({4}, "TILL1", 8), Plain("10.0.0.5:4001")), 2 + 21);
  EXPECT_FALSE(logged("warning"));
  nowMs_ = kT0 + kMinute;
  ASSERT_EQ(shop_->commitSale(*Sale({1}, "TILL1", 3), Plain("10.0.0.6:4000")), 3 + 21);
  EXPECT_TRUE(
      logged("warning: two tills named \"TILL1\" commit over plain links (from "
             "10.0.0.5 and 10.0.0.6)"));
  const auto before = logLines().size();
  nowMs_ = kT0 + 20 * kMinute;  // past the replay time they cannot be confused
  ASSERT_EQ(shop_->commitSale(*Sale({1}, "TILL1", 4), Plain("10.0.0.5:4002")), 4 + 21);
  EXPECT_EQ(logLines().size(), before);
  // Enrolled tills are not plain peers.
  ASSERT_EQ(shop_->commitSale(*Sale({1}, "TILL1", 5), Enrolled("front", "10.0.0.7:1")), 5 + 21);
  EXPECT_EQ(logLines().size(), before);
}

TEST_F(Replays, APlainTillOfTheSameNameTakenForARetryIsWarnedAboutAndChangesNoPayment) {
  // Till A puts a sale on account; till B, given the same computer name, sells the same basket
  // under the same proposed number for cash: answered as A's sale, which keeps its payment.
  auto credit = Sale({4}, "TILL1", 7, 10.0f);
  credit->customerNumber = 1;
  WriteText(credit->paymentType, "Credit");
  credit->paidCash = 0;
  ASSERT_EQ(shop_->commitSale(*credit, Plain("10.0.0.5:4000")), 1 + 21);
  EXPECT_DOUBLE_EQ(balance(1), 110);
  auto cash = Sale({4}, "TILL1", 7, 10.0f);
  cash->customerNumber = 1;
  nowMs_ = kT0 + 2000;
  EXPECT_EQ(shop_->commitSale(*cash, Plain("10.0.0.6:4000")), 1 + 21);
  EXPECT_DOUBLE_EQ(balance(1), 110);
  EXPECT_EQ(row(1).paymentType, "Credit");
  EXPECT_EQ(row(1).peerAddress, "10.0.0.5");
  EXPECT_TRUE(
      logged("warning: two tills named \"TILL1\" commit over plain links (from "
             "10.0.0.5 and 10.0.0.6)"));
  EXPECT_TRUE(
      logged("sale 1 of computer TILL1: the retry from 10.0.0.6 was paid differently "
             "from the attempt of 10.0.0.5; the stored payment stands"));
  // The till that stored it may still change it by a retry.
  EXPECT_EQ(shop_->commitSale(*cash, Plain("10.0.0.5:4001")), 1 + 21);
  EXPECT_EQ(row(1).paymentType, "Cash");
  EXPECT_DOUBLE_EQ(balance(1), 100);
  for (const std::string& line : logLines()) {
    if (line.find("answered as a replay") != std::string::npos) {
      EXPECT_EQ(line.find("stored"), std::string::npos) << line;
    }
  }
}

TEST_F(Replays, ARetryPaidDifferentlyTakesTheRetrysPayment) {
  auto cash = Sale({4, 7}, "TILL1", 7, 2.5f);
  ASSERT_EQ(shop_->commitSale(*cash), 1 + 21);
  auto eft = Sale({4, 7}, "TILL1", 7, 2.5f);
  WriteText(eft->paymentType, "EFT");
  WriteText(eft->time, "10:16");
  eft->paidCash = 0;
  eft->paidEft = 4;
  eft->paidOther = 1;
  EXPECT_EQ(shop_->commitSale(*eft), 1 + 21);
  const TransactionRow t = row(1);
  EXPECT_EQ(t.paymentType, "EFT");
  EXPECT_DOUBLE_EQ(t.paidCash, 0);
  EXPECT_DOUBLE_EQ(t.paidEft, 4);
  EXPECT_EQ(t.tillTime, "10:15");  // the first attempt's time stands
  EXPECT_EQ(stock(4), 99);
  EXPECT_EQ(stock(7), 9);
  EXPECT_TRUE(
      logged("sale 1 of computer TILL1: the retry was paid differently; its payment "
             "replaces the first attempt's: Cash (cash 5.00, EFT 0.00, other 0.00, CH "
             "0.00) -> EFT (cash 0.00, EFT 4.00, other 1.00, CH 0.00)"));
}

TEST_F(Replays, APaymentChangeMovesTheAccountItConcerns) {
  // Cash first, then put on the account by the retry: the balance takes the total.
  auto sale = Sale({4}, "TILL1", 7, 10.0f);
  sale->customerNumber = 1;
  ASSERT_EQ(shop_->commitSale(*sale), 1 + 21);
  EXPECT_DOUBLE_EQ(balance(1), 100);
  WriteText(sale->paymentType, "Credit");
  sale->paidCash = 0;
  ASSERT_EQ(shop_->commitSale(*sale), 1 + 21);
  EXPECT_DOUBLE_EQ(balance(1), 110);
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto q = c->stmt("SELECT balance_after FROM transactions WHERE number = 1");
    ASSERT_TRUE(q.ok() && (*q)->step());
    EXPECT_DOUBLE_EQ((*q)->real(0), 110);
  }
  ASSERT_EQ(shop_->commitSale(*sale), 1 + 21);  // the same again changes nothing
  EXPECT_DOUBLE_EQ(balance(1), 110);

  // A credit refund retried as a cash refund gives the account its money back.
  auto refund = Refund({4}, 3, 0, "TILL1", 2);
  refund->customerNumber = 1;
  refund->grandTotal = 10;
  ASSERT_EQ(shop_->commitRefund(*refund), 2 + 21);
  EXPECT_DOUBLE_EQ(balance(1), 100);
  refund->refundForm = 0;
  ASSERT_EQ(shop_->commitRefund(*refund), 2 + 21);
  EXPECT_DOUBLE_EQ(balance(1), 110);
  EXPECT_EQ(row(2).repaymentForm, 0);
  EXPECT_EQ(stock(4), 100);
}

}  // namespace
}  // namespace orvo::testing

namespace orvo::testing {
namespace {

// Rows from before the replay rule keep their computer name as their till; the till's newest
// takes the upgrade's time, so that a retry of it soon after the upgrade is a replay and one
// after the replay time is not.
TEST(ReplaySchema, RowsFromBeforeKeepTheirComputerAsTillAndTakeTheUpgradesTime) {
  const testing_support::TempFolder folder;
  const std::string dir = folder.path().string();
  ASSERT_FALSE(dir.empty());
  std::int64_t upgradeFrom = 0, upgradeTo = 0;
  {
    auto db = SqliteDb::open(dir + "/old.db", SqliteDb::Mode::kCreate);
    ASSERT_TRUE(db.ok()) << db.status().message();
    ASSERT_TRUE(MigrateSchema(*db, 1).ok());
    ASSERT_TRUE(db->exec("INSERT INTO transactions(number, kind, computer, proposed_number, "
                         "fingerprint, committed_at, customer, clerk, line_count, "
                         "total_nontaxable, total_taxable, subtotal, total_tax1, total_tax2, "
                         "total_cost, grand_total, total_discount, paid_cash, paid_eft, "
                         "paid_eft_other, paid_cheque, balance_before, balance_after, "
                         "payment_type, till_time, till_date, note) VALUES(4, 'sale', 'TILL1', "
                         "7, x'01', '2026-12-01T10:00:00Z', 0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, "
                         "0, 0, 0, 0, 0, 'Cash', '10:00', 'Tue 1 Dec 26', '')")
                    .ok());
    upgradeFrom = NowMs();
    ASSERT_TRUE(MigrateSchema(*db).ok());
    upgradeTo = NowMs();
    auto version = SchemaVersion(*db);
    ASSERT_TRUE(version.ok());
    EXPECT_EQ(*version, LatestSchemaVersion());
  }
  auto c = Connection::open(dir + "/old.db", SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok()) << c.status().message();
  auto newest = NewestOfTill(*c, "TILL1", false);
  ASSERT_TRUE(newest.ok() && *newest);
  EXPECT_EQ((*newest)->number, 4);
  EXPECT_GE((*newest)->storedMs, upgradeFrom);
  EXPECT_LE((*newest)->storedMs, upgradeTo);
  EXPECT_EQ((*newest)->replays, 0);
  EXPECT_EQ(JudgeRetry(**newest, false, 7, "\x01", upgradeTo + kMinute, 10 * kMinute),
            RetryVerdict::kReplay);
  EXPECT_EQ(JudgeRetry(**newest, false, 7, "\x01", upgradeTo + 11 * kMinute, 10 * kMinute),
            RetryVerdict::kTooOld);
}

}  // namespace
}  // namespace orvo::testing
