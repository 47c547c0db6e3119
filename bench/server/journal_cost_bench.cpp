// The journal's cost on the SQLite commits: 64 tills committing 20-line sales with a Zipf
// (s = 0.99) pick of 1M items over loopback RPC, WAL and synchronous=FULL, to the server run in
// this process with its journal on and off, beside the lean reference program
// (bench_lean_sqlite_commits) with and without the per-sale reads and with and without the
// journal's rows. Each round runs every case on a fresh copy of the cached 1M-item shop, the
// cases in a random order of their own, so that on and off share the machine's moments.
//
// Usage: bench_journal_cost [--shop FILE] [--sales N] [--rounds N] [--only on|off] [--no-lean]
//   --shop     the cached 1M-item shop (bench_server_scale makes build/bench-cache/shop-1m.db)
//   --only     one server case alone and no lean runs (for a profiler)
//   --no-lean  the server's two cases only
// Pin it with taskset; the lean runs inherit the CPUs.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/record_text.h"
#include "service/shop_server.h"
#include "service/shop_service.h"
#include "zipf_items.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kTills = 64;
constexpr std::int64_t kItems = 1000000;

void FillSale(TransactionRecord& sale, const ZipfItems& zipf, std::mt19937_64& rng) {
  for (int i = 0; i < kBenchSaleLines; ++i) {
    sale.itemNumbers[i] = zipf.pick(rng);
    WriteText(sale.descriptions[i], "Bench line");
    sale.taxable[i] = 1.25f;
    sale.tax1[i] = 0.22f;
    sale.lineTotal[i] = 1.47f;
  }
  sale.count = kBenchSaleLines;
  sale.totalTaxable = sale.subtotal = 25.0f;
  sale.totalTax1 = 4.4f;
  sale.grandTotal = sale.paidCash = 29.4f;
  sale.clerk = 1;
  WriteText(sale.paymentType, "Cash");
  WriteText(sale.time, "12:00");
}

// CPU time (user + system, in seconds) of each thread of this process, by thread id.
std::map<int, double> ThreadCpu() {
  std::map<int, double> cpu;
  static const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(task.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');  // the name may hold spaces
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14) utime = std::atof(f.c_str());
      if (i == 15) stime = std::atof(f.c_str());
    }
    cpu[std::stoi(task.path().filename().string())] = (utime + stime) / tick;
  }
  return cpu;
}

struct ServerFigures {
  double rate = 0;       // sales/s, 0 when the run failed
  double writerUs = 0;   // CPU of the busiest thread (the writer) per sale
  double processUs = 0;  // CPU of the whole process (tills, RPC, writer, signers) per sale
};

// The server on `db` in this process, serving plain RPC on loopback; its figures for `total`
// sales from 64 tills.
ServerFigures ServerRun(const std::string& db, bool journal, const ZipfItems& zipf,
                        std::int64_t total, int round) {
  ::setenv("ORVO_SHOP_FILES", db.c_str(), 1);
  ShopServer::Options options{db, fs::path(db).parent_path().string()};
  options.journal = journal;
  auto server = ShopServer::open(options);
  if (!server.ok()) {
    std::fprintf(stderr, "server: %s\n", server.status().message().c_str());
    return {};
  }
  ShopService service(**server);
  rpc::RpcServerOptions rpcOptions = rpc::PlainOnLoopback();
  rpcOptions.maxPerAddress = 256;
  rpc::RpcServer rpcServer(rpcOptions);
  ServeOrvo(rpcServer, service);
  auto port = rpcServer.listen("127.0.0.1", 0);
  if (!port.ok()) return {};
  const std::string address = "127.0.0.1:" + std::to_string(*port);

  std::atomic<std::int64_t> left{total};
  std::atomic<int> failures{0};
  std::vector<std::thread> tills;
  const std::map<int, double> cpu0 = ThreadCpu();
  const auto t0 = Clock::now();
  for (int t = 0; t < kTills; ++t) {
    tills.emplace_back([&, t] {
      OrvoClientStub api;
      if (!api.bind(address).ok()) {
        ++failures;
        return;
      }
      std::mt19937_64 rng(1000 + t + 100 * round);
      auto sale = std::make_unique<TransactionRecord>();
      std::memset(sale.get(), 0, sizeof *sale);
      WriteText(sale->computerName, "COST" + std::to_string(t));
      std::int64_t proposed = 1;
      while (left.fetch_sub(1) > 0) {
        FillSale(*sale, zipf, rng);
        sale->number = proposed;
        std::int32_t r = 0;
        if (!api.commitSale(*sale, r).ok() || r < 21) {
          ++failures;
          return;
        }
        proposed = r - 20;
      }
    });
  }
  for (auto& t : tills) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (failures > 0) {
    std::fprintf(stderr, "server: %d tills failed\n", failures.load());
    return {};
  }
  // The tills' threads have ended; their CPU is not in these figures, the server's is.
  double busiest = 0, all = 0;
  for (const auto& [tid, used] : ThreadCpu()) {
    auto before = cpu0.find(tid);
    const double d = used - (before == cpu0.end() ? 0 : before->second);
    busiest = std::max(busiest, d);
    all += d;
  }
  const double perSale = 1e6 / static_cast<double>(total);
  return {static_cast<double>(total) / seconds, busiest * perSale, all * perSale};
}

double LeanRun(const std::string& db, std::int64_t sales, bool reads, bool journal) {
  const std::string cmd = std::string(ORVO_BINARY_DIR) + "/bench/bench_lean_sqlite_commits --db '" +
                          db + "' --sales " + std::to_string(sales) + (reads ? " --reads" : "") +
                          (journal ? " --journal" : "");
  FILE* out = ::popen(cmd.c_str(), "r");
  if (!out) return 0;
  char line[256] = {};
  double rate = 0;
  if (std::fgets(line, sizeof line, out)) {
    if (const char* colon = std::strrchr(line, ':')) rate = std::atof(colon + 1);
  }
  return ::pclose(out) == 0 ? rate : 0;
}

void RemoveShop(const std::string& db) {
  const fs::path path(db);
  const std::string name = path.filename().string();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(path.parent_path(), ec)) {
    if (e.path().filename().string().rfind(name, 0) == 0) fs::remove(e.path(), ec);
  }
}

struct Spread {
  double median = 0, low = 0, high = 0;
};
Spread SpreadOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}

struct Case {
  const char* name;
  bool server, journal, reads;
};

int Main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string shop = std::string(ORVO_BINARY_DIR) + "/bench-cache/shop-1m.db";
  std::int64_t sales = 60000;
  int rounds = 5;
  std::string only;
  bool lean = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--shop" && more)
      shop = argv[++i];
    else if (a == "--sales" && more)
      sales = std::max<std::int64_t>(1000, std::atoll(argv[++i]));
    else if (a == "--rounds" && more)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--only" && more)
      only = argv[++i];
    else if (a == "--no-lean")
      lean = false;
    else {
      std::fprintf(stderr,
                   "usage: bench_journal_cost [--shop FILE] [--sales N] [--rounds N] "
                   "[--only on|off] [--no-lean]\n");
      return 2;
    }
  }
  if (!fs::exists(shop)) {
    std::fprintf(stderr,
                 "no shop at %s: run bench_server_scale --commits-only once (it makes the cached "
                 "1M-item shop), or name one with --shop\n",
                 shop.c_str());
    return 1;
  }
  std::vector<Case> cases = {
      {"server, journal on", true, true, false},
      {"server, journal off", true, false, false},
      {"lean, writes only", false, false, false},
      {"lean, writes + journal rows", false, true, false},
      {"lean, writes and reads", false, false, true},
      {"lean, writes and reads + journal rows", false, true, true},
  };
  if (!lean) cases.resize(2);
  if (!only.empty()) {
    const bool on = only == "on";
    cases = {{on ? "server, journal on" : "server, journal off", true, on, false}};
  }
  std::printf("%lld sales a case, 64 tills, %d rounds, load %s\n", static_cast<long long>(sales),
              rounds, LoadText().c_str());
  const ZipfItems zipf(kItems);
  const std::string run = fs::path(shop).parent_path().string() + "/journal-cost-run";
  fs::remove_all(run);
  fs::create_directories(run);
  const std::string db = run + "/shop.db";
  std::map<std::string, std::vector<double>> rates, writerUs, processUs;
  std::mt19937_64 order(20270103);
  for (int r = 0; r < rounds; ++r) {
    std::vector<Case> shuffled = cases;
    std::shuffle(shuffled.begin(), shuffled.end(), order);
    std::printf("round %d:", r + 1);
    for (const Case& c : shuffled) {
      RemoveShop(db);
      if (!CopyShopFiles(shop, db)) {
        std::fprintf(stderr, "cannot copy %s\n", shop.c_str());
        return 1;
      }
      ::sync();  // the copy's write-back would otherwise land in the figures
      ServerFigures f;
      if (c.server) {
        f = ServerRun(db, c.journal, zipf, sales, r);
        writerUs[c.name].push_back(f.writerUs);
        processUs[c.name].push_back(f.processUs);
      } else {
        f.rate = LeanRun(db, sales, c.reads, c.journal);
      }
      if (f.rate <= 0) return 1;
      rates[c.name].push_back(f.rate);
      std::printf("  %s %.0f", c.name, f.rate);
    }
    std::printf("  (load %s)\n", LoadText().c_str());
  }
  RemoveShop(db);
  fs::remove_all(run);

  std::printf("\nsales/s, median (range) of %d rounds:\n", rounds);
  for (const Case& c : cases) {
    const Spread s = SpreadOf(rates[c.name]);
    std::printf("  %-40s %7.0f (%.0f-%.0f)\n", c.name, s.median, s.low, s.high);
  }
  std::printf(
      "server CPU per sale (us), median (range): the writer thread; the server's threads\n");
  for (const Case& c : cases) {
    if (!c.server) continue;
    const Spread w = SpreadOf(writerUs[c.name]), p = SpreadOf(processUs[c.name]);
    std::printf("  %-40s %6.1f (%.1f-%.1f); %6.1f (%.1f-%.1f)\n", c.name, w.median, w.low, w.high,
                p.median, p.low, p.high);
  }
  auto median = [&](const char* name) { return SpreadOf(rates[name]).median; };
  auto ratio = [&](const char* what, const char* a, const char* b, const char* target,
                   double bound) {
    if (median(a) <= 0 || median(b) <= 0) return;
    const double x = median(a) / median(b);
    std::printf("  %-58s %.2f (target >= %s: %s)\n", what, x, target,
                x >= bound ? "met" : "NOT MET");
  };
  ratio("journal on / off (medians)", "server, journal on", "server, journal off", "0.90", 0.9);
  // Each round's own pair too: the machine's moment is the same within a round.
  if (rates.count("server, journal off")) {
    std::vector<double> pairs;
    for (int r = 0; r < rounds; ++r)
      pairs.push_back(rates["server, journal on"][r] / rates["server, journal off"][r]);
    const Spread p = SpreadOf(pairs);
    std::printf("  %-58s %.2f (%.2f-%.2f)\n", "journal on / off, per round", p.median, p.low,
                p.high);
  }
  ratio("journal off / lean writes and reads", "server, journal off", "lean, writes and reads",
        "0.8", 0.8);
  ratio("journal on / lean writes and reads + journal rows", "server, journal on",
        "lean, writes and reads + journal rows", "0.8", 0.8);
  ratio("journal off / lean writes only", "server, journal off", "lean, writes only", "-", 0);
  std::printf("load after: %s\n", LoadText().c_str());
  return 0;
}

}  // namespace
}  // namespace orvo

int main(int argc, char** argv) { return orvo::Main(argc, argv); }
