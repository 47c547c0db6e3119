// A PostgreSQL shop through what a real day brings its database: the server stopped and
// started again, the server's sessions terminated under load, a standby promoted while tills
// sell, and a second server of the shop stopped (SIGSTOP) while it holds the shop's write
// lock. Each runs on a private PostgreSQL of its own, with tills that sell and retry as a
// real till does; the servers are never restarted, and every acknowledged sale is counted
// from the database: stored once, nothing else stored, the stock exact.
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "admin/shop_tls.h"
#include "https_client.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "shop/item_store.h"
#include "shop/transaction_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

constexpr std::int64_t kStock = 1000000;

// One private PostgreSQL cluster in `dir` (scripts/pg-cluster), stopped at the end.
class Cluster {
 public:
  explicit Cluster(std::string dir) : dir_(std::move(dir)) {}
  ~Cluster() {
    if (started_) (void)Script("stop " + dir_);
  }
  bool start() {
    started_ = Script("start " + dir_);
    return started_;
  }
  bool startAsStandbyOf(const Cluster& primary) {
    started_ = Script("standby " + primary.dir_ + " " + dir_);
    return started_;
  }
  bool pause() { return Script("pause " + dir_); }
  bool crash() { return Script("pause " + dir_ + " immediate"); }
  bool resume() { return Script("resume " + dir_); }
  bool promote() { return Script("promote " + dir_); }
  const std::string& dir() const { return dir_; }
  // Runs constant SQL on database `db`; the first value of the answer, or "" on failure.
  std::string query(const std::string& sql, const std::string& db = "postgres") const {
    PGconn* c = PQconnectdb(("host=" + dir_ + " user=orvo dbname=" + db).c_str());
    std::string out;
    if (PQstatus(c) == CONNECTION_OK) {
      PGresult* r = PQexec(c, sql.c_str());
      if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) out = PQgetvalue(r, 0, 0);
      if (PQresultStatus(r) == PGRES_COMMAND_OK) out = "ok";
      PQclear(r);
    }
    PQfinish(c);
    return out;
  }

 private:
  static bool Script(const std::string& args) {
    const std::string cmd =
        std::string(ORVO_SOURCE_DIR) + "/scripts/pg-cluster " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  std::string dir_;
  bool started_ = false;
};

// Tills selling item 30 one unit a sale, each sale retried as it is until it is answered
// with a number (a refusal or a failed call is tried again on a new connection).
class Tills {
 public:
  Tills(std::vector<std::string> servers, int count) {
    for (int t = 0; t < count; ++t)
      threads_.emplace_back(
          [this, t, address = servers[static_cast<std::size_t>(t) % servers.size()]] {
            sell(t, address);
          });
  }
  ~Tills() { stop(); }
  void stop() {
    stop_ = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  int done() const { return done_; }
  int doneBy(int firstTill, int step) {
    std::lock_guard lock(mu_);
    int n = 0;
    for (const auto& [till, count] : perTill_)
      if (till % step == firstTill) n += count;
    return n;
  }
  // Waits until `more` sales more than now are acknowledged; the seconds it took, or -1.
  double waitForMore(int more, seconds limit) {
    const int target = done_ + more;
    const auto start = Clock::now();
    while (done_ < target) {
      if (Clock::now() - start > limit) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  // The acknowledged numbers, each once (a number given twice is a failure of its own).
  std::set<std::int64_t> numbers(std::vector<std::int64_t>* twice) {
    std::lock_guard lock(mu_);
    std::set<std::int64_t> out;
    for (const auto& [number, till] : acks_)
      if (!out.insert(number).second) twice->push_back(number);
    return out;
  }
  std::map<std::int64_t, std::string> tillOf() {
    std::lock_guard lock(mu_);
    std::map<std::int64_t, std::string> out;
    for (const auto& [number, till] : acks_) out[number] = till;
    return out;
  }

 private:
  void sell(int t, const std::string& address) {
    const std::string till = "TILL" + std::to_string(t);
    std::int64_t proposed = 1;
    auto api = std::make_unique<OrvoClientStub>();
    bool bound = api->bind(address).ok();
    while (!stop_) {
      // One sale, until it is answered: the replay rule answers a retry of a stored one.
      for (;;) {
        std::int32_t r = 0;
        if (bound && api->commitSale(*Sale({30}, till.c_str(), proposed), r).ok() && r >= 21) {
          std::lock_guard lock(mu_);
          acks_.emplace_back(r - 21, till);
          ++perTill_[t];
          proposed = r - 20;
          ++done_;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        api = std::make_unique<OrvoClientStub>();
        bound = api->bind(address).ok();
      }
    }
  }
  std::atomic<bool> stop_{false};
  std::atomic<int> done_{0};
  std::mutex mu_;
  std::vector<std::pair<std::int64_t, std::string>> acks_;
  std::map<int, int> perTill_;
  std::vector<std::thread> threads_;
};

class DatabaseOutages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PostgresBackend()) GTEST_SKIP() << "runs once, on PostgreSQL servers of its own";
    dir_ = folder_.path().string();
    ASSERT_FALSE(dir_.empty());
    // The clusters' folders inside must be reachable by the account PostgreSQL runs as.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_exec |
                                           std::filesystem::perms::others_exec);
    ::setenv("ORVO_SHOP_FILES", (dir_ + "/shop.db").c_str(), 1);
    primary_ = std::make_unique<Cluster>(dir_ + "/primary");
    if (!primary_->start()) GTEST_SKIP() << "no PostgreSQL server programs to start";
    ASSERT_EQ(primary_->query("CREATE DATABASE shop"), "ok");
  }
  void TearDown() override {
    standby_.reset();
    primary_.reset();
  }
  static std::string Address(const std::string& hosts, const std::string& extra = {}) {
    return "postgresql:///shop?host=" + hosts + "&user=orvo" + extra;
  }
  void makeShop(const std::string& db) {
    ASSERT_TRUE(CreateShop(db).ok());
    ASSERT_TRUE(
        ImportItemsCsv(db, "number,description,category,stock\n30,Bulk Rice,3,1000000\n").ok());
  }
  std::vector<std::string> plainLoopback() const { return {"--allow-plain", "127.0.0.0/8"}; }
  std::string log(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every acknowledged sale stored once under its till, nothing else stored, stock exact.
  void expectExact(const std::string& db, Tills& tills) {
    std::vector<std::int64_t> twice;
    const std::set<std::int64_t> acked = tills.numbers(&twice);
    EXPECT_TRUE(twice.empty()) << "numbers acknowledged twice: " << twice.size();
    auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok()) << c.status().message();
    auto all = RecentTransactions(*c, 0, false);
    ASSERT_TRUE(all.ok());
    std::set<std::int64_t> stored;
    const auto tillOf = tills.tillOf();
    for (const TransactionRow& t : *all) {
      stored.insert(t.number);
      auto it = tillOf.find(t.number);
      if (it != tillOf.end()) {
        EXPECT_EQ(t.computer, it->second) << t.number;
      }
    }
    EXPECT_EQ(stored.size(), all->size());
    EXPECT_EQ(stored, acked);
    EXPECT_EQ(**ItemStock(*c, 30), kStock - static_cast<std::int64_t>(stored.size()));
  }

  testing_support::TempFolder folder_;
  std::string dir_;
  std::unique_ptr<Cluster> primary_, standby_;
};

TEST_F(DatabaseOutages, ServerCarriesOnAfterTerminatedSessionsAndADatabaseStoppedForTwentySeconds) {
  const std::string db = Address(primary_->dir());
  makeShop(db);
  // The back office too, with an account.
  ASSERT_TRUE(CreateShopTls(db).ok());
  std::string out;
  ASSERT_EQ(RunServerCommand({"web-user", "add", "--db", db, "owner"}, &out, "right-password-1\n"),
            0)
      << out;
  std::vector<std::string> args = plainLoopback();
  args.insert(args.end(), {"--web", "127.0.0.1:0"});
  ServerProcess server(db, args, "127.0.0.1:0", dir_ + "/server.log");
  ASSERT_NE(server.port(), 0);
  ASSERT_NE(server.webPort(), 0);
  ::signal(SIGPIPE, SIG_IGN);
  Tills tills({server.address()}, 8);
  ASSERT_GE(tills.waitForMore(100, seconds(20)), 0);

  // What a failover or a network cut does to the server's sessions, under load.
  ASSERT_NE(primary_->query("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                            "WHERE datname = 'shop' AND pid <> pg_backend_pid()"),
            "");
  const double afterTerminate = tills.waitForMore(50, seconds(10));
  EXPECT_GE(afterTerminate, 0) << "no sale committed within 10 s of the sessions' end";

  ASSERT_TRUE(primary_->pause());
  std::this_thread::sleep_for(seconds(2));
  const int whileAway = tills.done();
  std::this_thread::sleep_for(seconds(18));
  EXPECT_EQ(tills.done(), whileAway) << "sales acknowledged with the database stopped";
  ASSERT_TRUE(primary_->resume());
  const double afterReturn = tills.waitForMore(50, seconds(10));
  // Lookups (the readers' sessions, lost as well) answer again too.
  OrvoClientStub reader;
  ASSERT_TRUE(reader.bind(server.address()).ok());
  ItemLookupRequest lookup{};
  lookup.key = -1;
  WriteText(lookup.text, "Bulk");
  ItemRecord item;
  EXPECT_TRUE(reader.itemLookup(lookup, item).ok());
  EXPECT_EQ(+item.number, 30);
  // And the back office: a sign-in and a page, both read from the database.
  const std::string session = SignIn(server.webPort(), "127.0.0.1", "owner", "right-password-1");
  EXPECT_FALSE(session.empty()) << log("server.log");
  const std::string page = Request(
      server.webPort(), "127.0.0.1",
      "GET /sales HTTP/1.1\r\nHost: shop\r\nConnection: close\r\nCookie: " + session + "\r\n\r\n");
  EXPECT_EQ(page.substr(0, page.find("\r\n")), "HTTP/1.1 200 OK");
  EXPECT_GE(afterReturn, 0) << "no sale committed within 10 s of the database's return";
  EXPECT_LT(afterReturn, 5);
  tills.stop();
  server.stop(SIGTERM);
  expectExact(db, tills);

  const std::string text = log("server.log");
  // The database's own words for why, and the way back.
  EXPECT_NE(text.find("database connection lost: "), std::string::npos) << text;
  EXPECT_NE(text.find("database unavailable: "), std::string::npos) << text;
  EXPECT_NE(text.find("database connection open again"), std::string::npos) << text;
}

TEST_F(DatabaseOutages, ServerFollowsAPromotedStandby) {
  standby_ = std::make_unique<Cluster>(dir_ + "/standby");
  ASSERT_TRUE(standby_->startAsStandbyOf(*primary_));
  // Both hosts, and only the one that takes writes.
  const std::string db =
      Address(primary_->dir() + "," + standby_->dir(), "&target_session_attrs=read-write");
  makeShop(db);
  ServerProcess server(db, plainLoopback(), "127.0.0.1:0", dir_ + "/server.log");
  ASSERT_NE(server.port(), 0);
  Tills tills({server.address()}, 8);
  ASSERT_GE(tills.waitForMore(100, seconds(20)), 0);

  ASSERT_TRUE(standby_->promote());
  ASSERT_TRUE(primary_->crash());
  const double afterFailover = tills.waitForMore(100, seconds(15));
  EXPECT_GE(afterFailover, 0) << "no sale committed on the promoted standby";
  tills.stop();
  server.stop(SIGTERM);
  // Counted on the promoted standby: what was acknowledged before is there too.
  expectExact(Address(standby_->dir()), tills);
  EXPECT_NE(log("server.log").find("database connection open again (" + standby_->dir()),
            std::string::npos)
      << log("server.log");
}

TEST_F(DatabaseOutages, AServerStoppedWhileItHoldsTheWriteLockHoldsUpNobody) {
  const std::string db = Address(primary_->dir());
  makeShop(db);
  ServerProcess a(db, plainLoopback(), "127.0.0.1:0", dir_ + "/a.log");
  ServerProcess b(db, plainLoopback(), "127.0.0.1:0", dir_ + "/b.log");
  ASSERT_NE(a.port(), 0);
  ASSERT_NE(b.port(), 0);
  // Even tills sell at A, odd ones at B.
  Tills tills({a.address(), b.address()}, 16);
  ASSERT_GE(tills.waitForMore(200, seconds(20)), 0);

  // Stopped at a moment it holds the shop's lock (its writer is inside a batch most of the
  // time under this load; if not, it goes on and is caught again). Only a stopped server's
  // session sits idle in a transaction, holding the lock, for longer than a moment.
  const std::string holder =
      "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity s ON s.pid = l.pid "
      "WHERE l.locktype = 'advisory' AND l.granted AND s.state = 'idle in transaction' "
      "AND s.state_change < now() - interval '200 milliseconds'";
  bool held = false;
  for (int i = 0; i < 100 && !held; ++i) {
    a.signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held = primary_->query(holder, "shop") == "1";
    if (!held) {
      a.signal(SIGCONT);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ASSERT_TRUE(held) << "server A was never caught holding the lock";
  const int atB = tills.doneBy(1, 2);
  const auto stopped = Clock::now();
  // B's tills commit within seconds, though A still holds its transaction open.
  while (tills.doneBy(1, 2) < atB + 20 && Clock::now() - stopped < seconds(15))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const double waited = std::chrono::duration<double>(Clock::now() - stopped).count();
  EXPECT_GE(tills.doneBy(1, 2), atB + 20) << "B committed nothing while A was stopped";
  EXPECT_LT(waited, 10);
  // A stays stopped beyond its session's end; its batch must not be acknowledged unstored.
  std::this_thread::sleep_for(seconds(3));
  a.signal(SIGCONT);
  const int atA = tills.doneBy(0, 2);
  const auto resumed = Clock::now();
  while (tills.doneBy(0, 2) < atA + 20 && Clock::now() - resumed < seconds(15))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(tills.doneBy(0, 2), atA + 20) << "A did not commit again after it went on";
  tills.stop();
  a.stop(SIGTERM);
  b.stop(SIGTERM);
  expectExact(db, tills);
}

// Another session holds the shop's write lock and keeps working (so no idle timeout ends it):
// a sale waits for it at most the lock timeout and is then refused as a database failure, not
// left hanging; once the lock is free, the same sale is stored.
TEST_F(DatabaseOutages, ASaleWaitsForTheWriteLockOnlySoLong) {
  const std::string db = Address(primary_->dir());
  makeShop(db);
  ServerProcess server(db, plainLoopback(), "127.0.0.1:0", dir_ + "/server.log");
  ASSERT_NE(server.port(), 0);
  OrvoClientStub till;
  ASSERT_TRUE(till.bind(server.address()).ok());
  std::int32_t r = 0;
  ASSERT_TRUE(till.commitSale(*Sale({30}, "TILL1", 1), r).ok());
  ASSERT_GE(r, 21);
  std::thread holder([&] {
    (void)primary_->query(
        "BEGIN; SELECT pg_advisory_xact_lock(7340031); SELECT pg_sleep(14); COMMIT", "shop");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto start = Clock::now();
  std::int32_t refused = 0;
  const bool answered = till.commitSale(*Sale({30}, "TILL1", r - 20), refused).ok();
  const double waited = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_TRUE(answered);
  EXPECT_EQ(refused, 6);  // a database failure: nothing stored
  EXPECT_GT(waited, 8);
  EXPECT_LT(waited, 13);
  holder.join();
  std::int32_t stored = 0;
  ASSERT_TRUE(till.commitSale(*Sale({30}, "TILL1", r - 20), stored).ok());
  EXPECT_EQ(stored, r + 1);
  EXPECT_NE(log("server.log").find("lock timeout"), std::string::npos) << log("server.log");
}

}  // namespace
}  // namespace orvo::testing
