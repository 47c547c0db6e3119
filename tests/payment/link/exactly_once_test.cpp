// Every sale the till is told is committed is stored once, under its own number: the till's
// own code (start-up, ring-up, payments, finish sale, shutdown) against the shop server over
// loopback RPC, with the server down at start, hung, or losing its answers.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "admin/shop_admin.h"
#include "admin/shop_tls.h"
#include "basket/sale.h"
#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "dropping_proxy.h"
#include "link_shop.h"
#include "link_till.h"
#include "payment/finish_sale.h"
#include "payment/payment_dialogs.h"
#include "payment/payment_templates.h"
#include "payment/payments.h"
#include "platform/system/date_format.h"
#include "server_process.h"
#include "serverlink/config_file.h"
#include "serverlink/operations.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "serverlink/till_credentials.h"
#include "shell/entry_box.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "shop/transaction_store.h"
#include "store/connection.h"

namespace orvo::testing {
namespace {

class ExactlyOnce : public LinkShop {
 protected:
  // An orvc.cfg that has been used before, naming the server at `port`.
  void writeUsedConfig(const std::filesystem::path& folder, int port) {
    auto rec = std::make_unique<ParametersRecord>();
    std::memset(rec.get(), 0, sizeof *rec);
    PutInitialDefaults(*rec, kToday);
    PutDefaultOperatorNames(*rec);
    rec->tillCounterDay = kToday.day;
    rec->operatorNumber = 1;
    rec->setOption(kOptSkipSummary, 1);
    rec->setOptionLong(kOptSoundsOff, 1);
    WriteText(rec->serverName, "127.0.0.1:" + std::to_string(port));
    std::ofstream(folder / "orvc.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(rec.get()), sizeof *rec);
  }
};

// Start the till while the server is down, bring the server up, sell item 201; close the
// till, start it again with the server down, bring it up, sell item 201 again.
TEST_F(ExactlyOnce, TwoOfflineStartsSellingTheSameItemStoreTwoSales) {
  // The till's server name is a proxy that stays put while the server behind it is down
  // (every connection is closed at once) or up.
  std::atomic<int> serverPort{0};
  DroppingProxy address([&serverPort] { return serverPort.load(); },
                        [](int) { return DroppingProxy::Fault::kNone; });
  ASSERT_NE(address.port(), 0);
  const std::filesystem::path folder = tillFolder("till");
  writeUsedConfig(folder, address.port());

  std::vector<std::int64_t> numbers;
  for (int start = 0; start < 2; ++start) {
    serverPort = 0;
    Till till(folder, "TILL1");
    ASSERT_TRUE(RunStartup(*till.shell));
    ASSERT_FALSE(till.t->online);
    EXPECT_EQ(till.lastMessage(), "Unable to contact server, using defaults. / Problem");
    ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
    ASSERT_NE(server.port(), 0);
    serverPort = server.port();
    till.ringUp(201);
    ASSERT_EQ(till.t->basket.lineCount(), 1);
    const std::int32_t proposed = till.t->live.nextTransactionNumber;
    till.payCash();
    ASSERT_EQ(till.t->basket.lineCount(), 0) << till.lastMessage();
    numbers.push_back(till.t->live.nextTransactionNumber - 1);
    if (start == 1) {
      EXPECT_EQ(proposed, numbers[0] + 1) << "the offline start did not propose a fresh number";
    }
    RunShutdown(*till.shell);
  }
  EXPECT_NE(numbers[0], numbers[1]);
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].number, numbers[0]);
  EXPECT_EQ(rows[0].number, numbers[1]);
  for (const auto& r : rows) EXPECT_EQ(r.replays, 0);
  EXPECT_EQ(stock(201), 8);
  const std::string log = Slurp(folder / "bun4.dat");
  EXPECT_NE(log.find("Transaction " + std::to_string(numbers[0]) + "\r\n201  Tea Towel"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Transaction " + std::to_string(numbers[1]) + "\r\n201  Tea Towel"),
            std::string::npos)
      << log;
  // orvc.cfg keeps the next number after the second sale.
  const std::string cfg = Slurp(folder / "orvc.cfg");
  ASSERT_EQ(cfg.size(), sizeof(ParametersRecord));
  std::int32_t kept = 0;
  std::memcpy(&kept, cfg.data() + offsetof(ParametersRecord, nextTransactionNumber), 4);
  EXPECT_EQ(kept, numbers[1] + 1);
}

// Two tills enrolled as "front" and "back" whose computers have one name: each sells the same
// basket under the same proposed number, over TLS.
TEST_F(
    ExactlyOnce,
    EnrolledTillsWithOneComputerNameSellingTheSameBasketUnderTheSameProposedNumberStoreTwoSales) {
  ASSERT_TRUE(CreateShopTls(db_).ok());
  const std::filesystem::path frontFolder = tillFolder("front"), backFolder = tillFolder("back");
  ASSERT_TRUE(EnrolTill(db_, "front", frontFolder.string()).ok());
  ASSERT_TRUE(EnrolTill(db_, "back", backFolder.string()).ok());
  const std::string log = (dir_ / "server.log").string();
  ServerProcess server(db_, {}, "127.0.0.1:0", log);
  ASSERT_NE(server.port(), 0);
  Till front(frontFolder, "SHOPPC"), back(backFolder, "SHOPPC");
  front.runAt(server.address(), 6);
  back.runAt(server.address(), 6);
  for (Till* till : {&front, &back}) {
    till->ringUp(201);
    till->ringUp(202);
    ASSERT_EQ(till->t->basket.lineCount(), 2) << till->lastMessage();
  }
  front.payCash();
  back.payCash();
  for (Till* till : {&front, &back}) EXPECT_EQ(till->t->basket.lineCount(), 0);
  const std::int32_t a = front.t->live.nextTransactionNumber - 1;
  const std::int32_t b = back.t->live.nextTransactionNumber - 1;
  EXPECT_NE(a, b);
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 2u);
  for (const TransactionRow& r : rows) {
    EXPECT_EQ(r.proposedNumber, 6);
    EXPECT_EQ(r.computer, "SHOPPC");
    EXPECT_TRUE(r.enrolled);
    EXPECT_EQ(r.replays, 0);
  }
  EXPECT_EQ(rows[1].till, "front");
  EXPECT_EQ(rows[0].till, "back");
  EXPECT_EQ(stock(201), 8);
  EXPECT_EQ(stock(202), 8);
  EXPECT_NE(Slurp(log).find("sale from till \"back\""), std::string::npos) << Slurp(log);
}

// A server stopped with SIGSTOP during a commit: "Network error" once the reply timeout has
// passed; after SIGCONT the retry is answered with the sale's one number.
TEST_F(ExactlyOnce, AHungServerIsANetworkErrorAndTheRetryIsStoredOnce) {
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  const auto timeout = std::chrono::milliseconds(800);
  Till till(tillFolder("till"), "TILL1", timeout);
  till.runAt(server.address(), 40);
  till.ringUp(201);  // the link is up
  ASSERT_EQ(till.t->basket.lineCount(), 1);

  ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
  const auto start = std::chrono::steady_clock::now();
  till.payCash();
  const auto waited = std::chrono::steady_clock::now() - start;
  ::kill(server.pid(), SIGCONT);
  EXPECT_EQ(till.lastMessage(), "Network error / Problem");
  EXPECT_GE(waited, timeout);
  EXPECT_LT(waited, timeout + std::chrono::seconds(2));
  EXPECT_EQ(till.t->basket.lineCount(), 1);  // kept to be paid again
  EXPECT_EQ(till.t->counters[TillCounters::kCashSales], 0);

  till.payCash();
  ASSERT_EQ(till.t->basket.lineCount(), 0) << till.lastMessage();
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].number, till.t->live.nextTransactionNumber - 1);
  EXPECT_EQ(stock(201), 9);
  EXPECT_NEAR(till.t->counters[TillCounters::kCashSales], 4.5, 1e-6);
}

// First tried as Cash, the answer lost; then paid by EFT after "Network error".
TEST_F(ExactlyOnce, ARetryPaidDifferentlyIsStoredAsTheRetryPaid) {
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  const int port = server.port();
  DroppingProxy proxy([port] { return port; },
                      [](int call) {
                        return call == 0 ? DroppingProxy::Fault::kDropReply
                                         : DroppingProxy::Fault::kNone;
                      });
  Till till(tillFolder("till"), "TILL1");
  till.runAt(proxy.address(), 1);
  till.ringUp(201);
  till.ringUp(202);
  till.payCash();
  EXPECT_EQ(till.lastMessage(), "Network error / Problem");
  ASSERT_EQ(till.t->basket.lineCount(), 2);
  ASSERT_EQ(stored().size(), 1u);  // stored, but the till was not told
  EXPECT_EQ(stored()[0].paymentType, "Cash");

  till.payEft();
  ASSERT_EQ(till.t->basket.lineCount(), 0) << till.lastMessage();
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  const TransactionRow& t = rows[0];
  EXPECT_EQ(t.number, till.t->live.nextTransactionNumber - 1);
  EXPECT_EQ(t.replays, 1);
  EXPECT_EQ(t.paymentType, "EFT");
  EXPECT_DOUBLE_EQ(t.paidCash, 0);
  EXPECT_NEAR(t.paidEft, 10.5, 1e-6);
  EXPECT_EQ(stock(201), 9);
  EXPECT_EQ(stock(202), 9);
  // The till's counters and the server's figures for the day agree.
  double cash = 0, eft = 0, cheque = 0;
  for (const TransactionRow& r : rows) {
    cash += r.paidCash;
    eft += r.paidEft;
    cheque += r.paidCheque;
  }
  EXPECT_NEAR(till.t->counters[TillCounters::kCashSales], cash, 1e-6);
  EXPECT_NEAR(till.t->counters[TillCounters::kEftSales], eft, 1e-6);
  EXPECT_NEAR(till.t->counters[TillCounters::kChequeSales], cheque, 1e-6);
}

}  // namespace
}  // namespace orvo::testing
