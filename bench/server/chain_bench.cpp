// Sales per second of a chain: tills over loopback RPC against orvo-server processes, each
// till committing sales of 20 lines as fast as it is answered. In one run, on a private
// PostgreSQL cluster this program starts (synchronous commit, fsync on) and stops:
//   PostgreSQL, two servers on one database (the tills split between them);
//   PostgreSQL, one server; SQLite, one server; and the set-based reference program
//   (bench_lean_pg_commits: the same writes in batches of 64 on one connection);
// each in the worst case (every sale moves items 1-20, so every batch of every server wants
// the same stock rows) and with a Zipf (s = 0.99) pick of each line's item from a shop of
// 100 000 items. The server also runs inside this program on PostgreSQL with its journal and
// without it (a shop always keeps one: only here can it be left out). Every configuration runs
// on a new database; afterwards every acknowledged sale must be stored once, the numbers
// gap-free, and every item's stock exact.
//   bench_server_chain [--seconds S] [--repeats N] [--tills 1,8,64] [--server PATH]
//                      [--before PATH]
// (--server: another orvo-server to measure, an earlier build say; default this build's.
// --before: the PostgreSQL rows again with that orvo-server, in the same run.)
#include <fcntl.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "admin/shop_admin.h"
#include "bench_shop.h"
#include "bench_support.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/record_text.h"
#include "serverlink/transaction_record.h"
#include "service/shop_service.h"
#include "store/connection.h"
#include "zipf_items.h"

namespace orvo {
namespace {

constexpr int kItems = kBenchSaleLines;  // the worst case: each sale has one line of items 1-20
constexpr int kZipfItems = 100000;       // the Zipf case's shop
// Starting stock of each item. A sale takes one of each, so after 500 acknowledged sales `verify`
// expects exactly 1999999500 everywhere.
constexpr std::int64_t kStock = 2000000000;
// The answer to a commit is the sale's number plus this: 25 means sale 4. An answer below 21
// carries no number and counts as a failure.
constexpr int kNumberOffset = 21;

// Everything to undo at the end, or when the run is interrupted.
struct Cleanup {
  // Guards the other fields, which the main thread and the signal thread both use.
  std::mutex mu;
  std::vector<pid_t> servers;
  std::string pgDir;
  std::string workDir;
  // Set by the first `CleanUp`; a later one returns at once, so nothing is stopped twice.
  bool done = false;
};
Cleanup g_cleanup;
std::atomic<bool> g_interrupted{false};
std::string g_serverBinary = std::string(ORVO_BINARY_DIR) + "/bin/orvo-server";
std::string g_beforeBinary;  // --before

// Starts `args` with the signals this program blocks unblocked again.
pid_t Spawn(const std::vector<std::string>& args, int outFd, const std::string& errFile,
            bool dieWithParent) {
  // Everything is made before fork(): the child of a threaded program may only call what is
  // async-signal-safe.
  std::vector<std::string> copy = args;
  // The pointers lead into `copy`, which must not change from here on. `execv` needs the closing
  // null pointer.
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int errFd = errFile.empty()
                        ? -1
                        : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // The parent, and a failed fork with -1, both take the branch below, so callers have to check
  // for a negative pid.
  const pid_t pid = fork();
  if (pid != 0) {
    if (errFd >= 0) ::close(errFd);
    return pid;
  }
  // The signal mask survives both fork and exec. Left blocked, the SIGTERM that `Server::stop`
  // sends would stay pending in the server and the wait for it could hang.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
  // The kernel sends this signal when the thread that forked ends, not just the whole process, so
  // servers must be started from a thread that outlives them. Here that is the main thread.
  if (dieWithParent) prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The copy made by `dup2` does not inherit close-on-exec, so the new program keeps these two
  // while the original descriptors close.
  if (outFd >= 0) dup2(outFd, STDOUT_FILENO);
  if (errFd >= 0) dup2(errFd, STDERR_FILENO);
  execv(argv[0], argv.data());
  // `_exit` and not `exit`: the child must not run the parent's exit handlers or flush its copied
  // output buffers a second time.
  _exit(127);
}

// Gives the program's exit code, or -1 when it could not be started or waited for, or was ended by
// a signal. `quiet` drops standard output only; errors still show.
int RunToEnd(const std::vector<std::string>& args, bool quiet = false) {
  const int out = quiet ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  const pid_t pid = Spawn(args, out, "", false);
  if (out >= 0) ::close(out);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PgCluster() { return std::string(ORVO_SOURCE_DIR) + "/scripts/pg-cluster"; }

// Kills all the servers before waiting for any, then stops the cluster they were using, then
// removes the files. The lock is held throughout, so a second caller waits for the first to
// finish, and nothing called from here may take `g_cleanup.mu` again.
void CleanUp() {
  std::lock_guard lock(g_cleanup.mu);
  if (g_cleanup.done) return;
  g_cleanup.done = true;
  for (pid_t pid : g_cleanup.servers) kill(pid, SIGKILL);
  for (pid_t pid : g_cleanup.servers) waitpid(pid, nullptr, 0);
  g_cleanup.servers.clear();
  if (!g_cleanup.pgDir.empty()) (void)RunToEnd({"/bin/bash", PgCluster(), "stop", g_cleanup.pgDir});
  if (!g_cleanup.workDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(g_cleanup.workDir, ec);
  }
}

// Stops everything this run started when it is interrupted.
void WatchSignals(sigset_t set) {
  // Waiting in an ordinary thread lets `CleanUp` lock, allocate and start programs, which a signal
  // handler may not do. It relies on `set` being blocked in every thread.
  std::thread([set] {
    int sig = 0;
    sigwait(&set, &sig);
    g_interrupted = true;
    std::fprintf(stderr, "\ninterrupted: stopping the servers and the PostgreSQL cluster\n");
    CleanUp();
    // The usual shell code, 130 for SIGINT. `_exit` leaves static objects alone, because the main
    // thread may still be using them.
    _exit(128 + sig);
  }).detach();
}

class Server {
 public:
  virtual ~Server() = default;
  virtual bool up() const = 0;
  virtual std::string address() const = 0;
  // Answers what it took and writes its pending stock; false when it did not end cleanly.
  virtual bool stop() = 0;
};

class ProcessServer final : public Server {
 public:
  ProcessServer(const std::string& binary, const std::string& db, const std::string& log) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    {
      std::lock_guard lock(g_cleanup.mu);
      pid_ = Spawn({binary, "serve", "--db", db, "--listen", "127.0.0.1:0", "--max-per-address",
                    "256", "--allow-plain", "127.0.0.0/8"},
                   fds[1], log, true);
      if (pid_ > 0) g_cleanup.servers.push_back(pid_);
    }
    close(fds[1]);
    port_ = ServingPort(fds[0]);
  }
  ~ProcessServer() override { stop(); }
  bool up() const override { return port_ > 0; }
  std::string address() const override { return "127.0.0.1:" + std::to_string(port_); }
  // SIGTERM and wait: the server answers what it took and writes its pending stock.
  bool stop() override {
    if (pid_ <= 0) return true;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    {
      std::lock_guard lock(g_cleanup.mu);
      auto& s = g_cleanup.servers;
      s.erase(std::remove(s.begin(), s.end(), pid_), s.end());
    }
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The server inside this program, as orvo-server serves (plain RPC on loopback), with or
// without its journal.
class InProcessServer final : public Server {
 public:
  InProcessServer(const std::string& db, const std::string& files, bool journal) {
    ShopServer::Options options{db, files + ".pictures"};
    options.journal = journal;
    auto server = ShopServer::open(options);
    if (!server.ok()) {
      std::fprintf(stderr, "in-process server: %s\n", server.status().message().c_str());
      return;
    }
    server_ = std::move(*server);
    service_ = std::make_unique<ShopService>(*server_);
    rpc::RpcServerOptions rpcOptions = rpc::PlainOnLoopback();
    rpcOptions.maxPerAddress = 256;
    rpc_ = std::make_unique<rpc::RpcServer>(rpcOptions);
    ServeOrvo(*rpc_, *service_);
    auto port = rpc_->listen("127.0.0.1", 0);
    if (port.ok()) port_ = *port;
  }
  ~InProcessServer() override { stop(); }
  bool up() const override { return port_ > 0; }
  std::string address() const override { return "127.0.0.1:" + std::to_string(port_); }
  bool stop() override {
    rpc_.reset();
    service_.reset();
    server_.reset();
    return true;
  }

 private:
  std::unique_ptr<ShopServer> server_;
  std::unique_ptr<ShopService> service_;
  std::unique_ptr<rpc::RpcServer> rpc_;
  int port_ = 0;
};

struct Config {
  const char* name;
  bool postgres;
  int servers;
  bool zipf = false;                // lines picked from kZipfItems items, not items 1-20
  int journal = -1;                 // 1 or 0: one server in this program, with or without a journal
  bool before = false;              // the --before orvo-server
  const char* reference = nullptr;  // the set-based reference's row it is compared with
};

const ZipfItems& Zipf() {
  static const ZipfItems z(kZipfItems);
  return z;
}

struct Outcome {
  double perSecond = 0;
  std::string failure;  // empty: measured and checked
};

class Bench {
 public:
  Bench(std::string work, std::string pgSocket, double seconds)
      : work_(std::move(work)), pgSocket_(std::move(pgSocket)), seconds_(seconds) {}

  // A new shop of the configuration's items; its database, or empty with `failure` set.
  std::string makeShop(const Config& config, std::string& failure) {
    const int id = runs_++;
    const std::string files = work_ + "/shop" + std::to_string(id) + ".db";
    std::string db = files;
    if (config.postgres) {
      const std::string name = "bench" + std::to_string(id);
      // The name is made here of digits: nothing outside goes into this command.
      if (!maintenance("CREATE DATABASE " + name)) {
        failure = "cannot create the database";
        return {};
      }
      db = "postgresql:///" + name + "?host=" + pgSocket_ + "&user=orvo";
    }
    // The shop's keys; the servers started below inherit it.
    ::setenv("ORVO_SHOP_FILES", files.c_str(), 1);
    if (Status s = MakeBenchShop(db, config.zipf ? kZipfItems : kItems, kStock); !s.ok()) {
      failure = s.message();
      return {};
    }
    return db;
  }

  void dropShop(const Config& config, const std::string& db) {
    if (!config.postgres) return;
    const auto at = db.find("///") + 3;
    (void)maintenance("DROP DATABASE " + db.substr(at, db.find('?') - at) + " WITH (FORCE)");
  }

  // The set-based reference program on a shop made as for the servers, for as long.
  Outcome reference(const Config& config) {
    std::string failure;
    const std::string db = makeShop(config, failure);
    if (db.empty()) return {0, failure};
    const std::string conninfo = "host=" + pgSocket_ + " user=orvo dbname=" +
                                 db.substr(db.find("///") + 3, db.find('?') - db.find("///") - 3);
    const std::string cmd = std::string(ORVO_BINARY_DIR) + "/bench/bench_lean_pg_commits --db '" +
                            conninfo + "' --seconds " + std::to_string(seconds_) +
                            (config.zipf ? " --zipf --items " + std::to_string(kZipfItems) : "");
    Outcome out;
    FILE* p = ::popen(cmd.c_str(), "r");
    char line[256] = {};
    if (p && std::fgets(line, sizeof line, p)) {
      if (const char* colon = std::strrchr(line, ':')) out.perSecond = std::atof(colon + 1);
    }
    if (!p || ::pclose(p) != 0 || out.perSecond <= 0) out.failure = "the reference failed";
    dropShop(config, db);
    return out;
  }

  Outcome run(const Config& config, int tills) {
    std::string failure;
    const std::string db = makeShop(config, failure);
    if (db.empty()) return {0, failure};
    const std::string files = work_ + "/shop" + std::to_string(runs_ - 1) + ".db";
    std::vector<std::unique_ptr<Server>> servers;
    for (int s = 0; s < config.servers; ++s) {
      if (config.journal >= 0)
        servers.push_back(std::make_unique<InProcessServer>(db, files, config.journal == 1));
      else
        servers.push_back(
            std::make_unique<ProcessServer>(config.before ? g_beforeBinary : g_serverBinary, db,
                                            files + ".server" + std::to_string(s) + ".log"));
      if (!servers.back()->up())
        return {0, "a server did not start (see " + files + ".server*.log)"};
    }

    std::atomic<std::int64_t> acked{0};
    std::atomic<bool> stop{false};
    std::mutex mu;
    std::vector<std::int64_t> numbers;
    std::vector<std::thread> threads;
    for (int t = 0; t < tills; ++t) {
      const std::string address = servers[static_cast<std::size_t>(t % config.servers)]->address();
      threads.emplace_back([&, t, address] {
        std::vector<std::int64_t> mine;
        std::string why;
        OrvoClientStub api;
        auto sale = BenchSale20("BENCH" + std::to_string(t));
        std::mt19937_64 rng(100 + t);
        std::int64_t proposed = 1;
        if (!api.bind(address).ok()) why = "bind failed";
        while (why.empty() && !stop.load(std::memory_order_relaxed)) {
          if (config.zipf)
            for (int l = 0; l < kBenchSaleLines; ++l) sale->itemNumbers[l] = Zipf().pick(rng);
          sale->number = static_cast<std::int32_t>(proposed);
          std::int32_t r = 0;
          if (Status s = api.commitSale(*sale, r); !s.ok() || r < kNumberOffset) {
            why = s.ok() ? "answer " + std::to_string(r) : s.message();
            break;
          }
          mine.push_back(r - kNumberOffset);
          acked.fetch_add(1, std::memory_order_relaxed);
          proposed = r - kNumberOffset + 1;
        }
        std::lock_guard lock(mu);
        numbers.insert(numbers.end(), mine.begin(), mine.end());
        if (!why.empty() && failure.empty()) failure = "till " + std::to_string(t) + ": " + why;
      });
    }
    using Clock = std::chrono::steady_clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // every till connected
    const std::int64_t a0 = acked.load();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds_));
    const std::int64_t a1 = acked.load();
    const auto t1 = Clock::now();
    stop = true;
    for (std::thread& th : threads) th.join();
    bool clean = true;
    for (auto& s : servers) clean = s->stop() && clean;
    Outcome out{static_cast<double>(a1 - a0) / std::chrono::duration<double>(t1 - t0).count(),
                failure};
    if (!clean && out.failure.empty()) out.failure = "a server did not stop cleanly";
    if (out.failure.empty()) out.failure = verify(db, numbers);
    dropShop(config, db);
    return out;
  }

 private:
  // Every acknowledged number stored once, no other stored, no gap, and the stock exact.
  static std::string verify(const std::string& db, std::vector<std::int64_t> numbers) {
    std::sort(numbers.begin(), numbers.end());
    if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end())
      return "two tills were given the same number";
    auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
    if (!c.ok()) return "check: " + c.status().message();
    auto q = c->stmt(
        "SELECT count(*), count(DISTINCT number), coalesce(min(number), 0), "
        "coalesce(max(number), 0), (SELECT count(*) FROM transaction_lines) FROM transactions");
    if (!q.ok() || !(*q)->step()) return "check: cannot count the transactions";
    const std::int64_t stored = (*q)->int64(0), distinct = (*q)->int64(1), low = (*q)->int64(2),
                       high = (*q)->int64(3), lines = (*q)->int64(4);
    (*q)->reset();
    const auto acked = static_cast<std::int64_t>(numbers.size());
    if (stored != acked || distinct != acked || lines != acked * kBenchSaleLines)
      return std::to_string(acked) + " sales acknowledged but " + std::to_string(stored) +
             " stored (" + std::to_string(lines) + " lines)";
    if (acked > 0 && (low != numbers.front() || high != numbers.back() || high - low + 1 != acked))
      return "the stored numbers " + std::to_string(low) + ".." + std::to_string(high) +
             " are not the acknowledged ones without a gap";
    // Each item's stock is the starting stock less its lines.
    auto s = c->stmt(
        "SELECT count(*) FROM item_stock s LEFT JOIN (SELECT item, count(*) AS n FROM "
        "transaction_lines GROUP BY item) l ON l.item = s.number "
        "WHERE s.stock <> ?1 - coalesce(l.n, 0)");
    if (!s.ok()) return "check: " + s.status().message();
    (*s)->bind(1, kStock);
    const std::int64_t wrong = (*s)->step() ? (*s)->int64(0) : -1;
    (*s)->reset();
    if (wrong != 0) return "the stock of some items is not the starting stock less their lines";
    return {};
  }

  // Runs one command while connected to the cluster's own `postgres` database, since a database
  // cannot be dropped over a connection to itself. A statement that returns rows would count as
  // failed. The text is sent as it stands, so build it only from names made here.
  bool maintenance(const std::string& sql) const {
    PGconn* c = PQconnectdb(("host=" + pgSocket_ + " user=orvo dbname=postgres").c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(c, sql.c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      if (!ok) std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
      PQclear(r);
    }
    // libpq needs this even for a connection that failed.
    PQfinish(c);
    return ok;
  }

  std::string work_;
  std::string pgSocket_;
  double seconds_;
  int runs_ = 0;
};

// Makes a new private folder and returns its path, or an empty string on failure. `mkdtemp` fills
// in the X's within `tmpl`.
std::string Temp(const char* prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
  return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The runs 900, 1100 and 1000 become "1000 [900-1100]". With an even count the upper of the two
// middle values is shown, and "-" means that no run succeeded.
std::string Cell(std::vector<double> v) {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f [%.0f-%.0f]", v[v.size() / 2], v.front(), v.back());
  return buf;
}

int Main(int argc, char** argv) {
  double seconds = 3;
  int repeats = 3;
  std::vector<int> tillCounts = {1, 8, 64};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--seconds" && v) {
      seconds = std::atof(v), ++i;
    } else if (a == "--repeats" && v) {
      repeats = std::atoi(v), ++i;
    } else if (a == "--server" && v) {
      g_serverBinary = v, ++i;
    } else if (a == "--before" && v) {
      g_beforeBinary = v, ++i;
    } else if (a == "--tills" && v) {
      tillCounts.clear();
      for (const char* p = v; *p;) {
        tillCounts.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p) ++p;
      }
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--seconds S] [--repeats N] [--tills 1,8,64] [--server PATH] "
                   "[--before PATH]\n",
                   argv[0]);
      return 2;
    }
  }
  for (const std::string& binary : {g_serverBinary, g_beforeBinary}) {
    if (!binary.empty() && ::access(binary.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "no orvo-server program at %s\n", binary.c_str());
      return 2;
    }
  }
  if (seconds <= 0 || repeats < 1 || tillCounts.empty() ||
      std::any_of(tillCounts.begin(), tillCounts.end(), [](int n) { return n < 1 || n > 200; })) {
    std::fprintf(stderr, "seconds > 0, repeats >= 1, tills 1 to 200\n");
    return 2;
  }

  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  WatchSignals(set);

  const std::string work = Temp("orvo-chain-bench-");
  const std::string pg = Temp("orvo-pg-");
  if (work.empty() || pg.empty()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  {
    std::lock_guard lock(g_cleanup.mu);
    g_cleanup.workDir = work;
    g_cleanup.pgDir = pg;
  }
  // Durable: fsync and synchronous commit stay on, as in a shop.
  if (RunToEnd({"/bin/bash", PgCluster(), "start", pg, "durable"}, true) != 0) {
    std::fprintf(stderr, "the PostgreSQL cluster did not start (%s start %s durable)\n",
                 PgCluster().c_str(), pg.c_str());
    CleanUp();
    return 1;
  }

  const char* const kRef = "PostgreSQL, set-based reference";
  const char* const kRefZipf = "PostgreSQL, set-based ref., Zipf";
  std::vector<Config> configs = {
      {"PostgreSQL, 2 servers", true, 2, false, -1, false, kRef},
      {"PostgreSQL, 1 server", true, 1, false, -1, false, kRef},
      {"PostgreSQL, in-process, journal", true, 1, false, 1, false, kRef},
      {"PostgreSQL, in-process, no journal", true, 1, false, 0, false, kRef},
      {"SQLite, 1 server", false, 1},
      {"PostgreSQL, 2 servers, Zipf", true, 2, true, -1, false, kRefZipf},
      {"PostgreSQL, 1 server, Zipf", true, 1, true, -1, false, kRefZipf},
      {"PostgreSQL, in-proc., journal, Zipf", true, 1, true, 1, false, kRefZipf},
      {"PostgreSQL, in-proc., no journal, Zipf", true, 1, true, 0, false, kRefZipf},
      {"SQLite, 1 server, Zipf", false, 1, true}};
  if (!g_beforeBinary.empty()) {
    configs.insert(configs.begin() + 2,
                   {{"before: PostgreSQL, 2 servers", true, 2, false, -1, true, kRef},
                    {"before: PostgreSQL, 1 server", true, 1, false, -1, true, kRef}});
    configs.insert(configs.end() - 1,
                   {{"before: PostgreSQL, 2 servers, Zipf", true, 2, true, -1, true, kRefZipf},
                    {"before: PostgreSQL, 1 server, Zipf", true, 1, true, -1, true, kRefZipf}});
  }
  Bench bench(work, pg, seconds);
  // results[config][tills] over the repeats; the repeats go round every configuration so
  // that a noisy moment does not fall on one configuration only.
  std::vector<std::vector<std::vector<double>>> results(
      configs.size(), std::vector<std::vector<double>>(tillCounts.size()));
  // The set-based references of the PostgreSQL rows (one connection, batches of 64).
  const Config references[] = {{kRef, true, 0}, {kRefZipf, true, 0, true}};
  std::vector<std::vector<double>> referenceResults(std::size(references));
  int failures = 0;
  for (int r = 0; r < repeats; ++r) {
    for (std::size_t c = 0; c < std::size(references); ++c) {
      const Outcome o = bench.reference(references[c]);
      if (g_interrupted) std::this_thread::sleep_for(std::chrono::hours(1));  // exiting
      std::fprintf(stderr, "run %d: %-38s: %8.0f sales/s  (load %s)%s%s\n", r + 1,
                   references[c].name, o.perSecond, LoadText().c_str(),
                   o.failure.empty() ? "" : "  FAILED: ", o.failure.c_str());
      if (o.failure.empty())
        referenceResults[c].push_back(o.perSecond);
      else
        ++failures;
    }
    for (std::size_t c = 0; c < std::size(configs); ++c) {
      for (std::size_t k = 0; k < tillCounts.size(); ++k) {
        const Outcome o = bench.run(configs[c], tillCounts[k]);
        if (g_interrupted) std::this_thread::sleep_for(std::chrono::hours(1));  // exiting
        std::fprintf(stderr, "run %d: %-38s %3d till(s): %8.0f sales/s  (load %s)%s%s\n", r + 1,
                     configs[c].name, tillCounts[k], o.perSecond, LoadText().c_str(),
                     o.failure.empty() ? "" : "  FAILED: ", o.failure.c_str());
        if (o.failure.empty()) {
          results[c][k].push_back(o.perSecond);
        } else {
          ++failures;
        }
      }
    }
  }
  CleanUp();

  std::printf("\nSales of %d lines per second, median [min-max] of %d runs of %.1f s each (%s)\n",
              kItems, repeats, seconds, g_serverBinary.c_str());
  std::printf("%-40s", "");
  for (int n : tillCounts)
    std::printf("%22s", (std::to_string(n) + (n == 1 ? " till" : " tills")).c_str());
  std::printf("\n");
  for (std::size_t c = 0; c < configs.size(); ++c) {
    std::printf("%-40s", configs[c].name);
    for (std::size_t k = 0; k < tillCounts.size(); ++k)
      std::printf("%22s", Cell(results[c][k]).c_str());
    std::printf("\n");
  }
  for (std::size_t c = 0; c < std::size(references); ++c)
    std::printf("%-40s%22s  (any number of tills: one connection)\n", references[c].name,
                Cell(referenceResults[c]).c_str());
  // Each PostgreSQL row's median over its reference's median, at the most tills measured.
  std::printf("Ratios to the set-based reference (medians, %d tills):\n", tillCounts.back());
  for (std::size_t c = 0; c < configs.size(); ++c) {
    if (!configs[c].reference) continue;
    const std::size_t ref = std::strcmp(configs[c].reference, kRef) == 0 ? 0 : 1;
    const double server = Median(results[c].back()), floor = Median(referenceResults[ref]);
    if (server > 0 && floor > 0) std::printf("  %-40s %.2f\n", configs[c].name, server / floor);
  }
  std::printf("(Zipf: each line's item picked with s = 0.99 from %d items)\n", kZipfItems);
  std::printf("Every acknowledged sale checked stored once, numbers gap-free, stock exact: %s\n",
              failures == 0 ? "yes" : "NO (see the FAILED runs above)");
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace orvo

int main(int argc, char** argv) { return orvo::Main(argc, argv); }
