// The server at shop scale, in one run: a shop of 1 000 000 items and 100 000 customers (made
// by the bench with the server's own import-items and import-customers, kept in a cache
// folder and copied for each run), served by the orvo-server program over loopback.
//
//  1. import-items of 1M items: time and the importer's peak memory (ru_maxrss).
//  2. Lookups from one till: p50/p95 per kind (number, description first/next, SKU contains
//     first/next, customer name part first/next, button pages of every category incl. 18).
//  3. Walking every match of a common description word (about 50 000) with "next match", the
//     bench and the server pinned to one CPU, then unpinned, beside the same steps on SQLite.
//  4. 64 tills of random lookups: the server's peak memory (VmHWM) and p50/p95.
//  4b. 64 tills of item lookups (operation 0) as fast as answers come on a server just
//     started: the first second's burst beside the steady state, then the same after the
//     readers were closed for idleness; the server's peak memory.
//  5. 64 tills committing 20-line sales with a Zipf (s = 0.99) pick of items, beside the lean
//     reference program (bench_lean_sqlite_commits: the same writes, with and without the
//     per-sale reads, on the SQLite C API alone), in rounds of fresh copies; medians, ranges.
//  6. The server's memory idle after those commits (100 000 or more).
//
// Usage: bench_server_scale [--cache DIR] [--commits N] [--rounds N] [--no-import]
//                           [--commits-only] [--lookups-only] [--saturation-seconds S]
//                           [--walk-only] [--cpu N (of the pinned walk; default the last)]
//                           [--server PATH (another orvo-server to measure)]
// Pin it with taskset (the servers it starts inherit the CPUs).
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench_support.h"
#include "serverlink/button_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/record_text.h"
#include "serverlink/transaction_record.h"
#include "shop/item_store.h"
#include "shop/settings_store.h"
#include "shop/transaction_store.h"
#include "store/connection.h"
#include "store/schema.h"
#include "zipf_items.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kItems = 1000000;
constexpr std::int64_t kCustomers = 100000;
constexpr int kWordCount = 20;  // first words: about 50 000 items each
constexpr int kTills = 64;
constexpr int kLinesPerSale = 20;

const char* const kWords[kWordCount] = {"Widget", "Bolt",    "Cable",   "Drill",  "Filter",
                                        "Gasket", "Hinge",   "Lamp",    "Marker", "Nozzle",
                                        "Pulley", "Ratchet", "Sander",  "Tape",   "Valve",
                                        "Washer", "Clamp",   "Bracket", "Socket", "Spring"};
const char* const kMaterials[] = {"Steel", "Brass", "Copper", "Nylon",  "Rubber", "Zinc",
                                  "Oak",   "Pine",  "Glass",  "Chrome", "Black",  "White"};
const char* const kSyllables[] = {"KAR", "DOV", "MIL", "BER", "SON", "TAN", "LEV",
                                  "ORO", "PEK", "RIS", "HAL", "WEN", "GUS", "FAR",
                                  "NEL", "ZUM", "AST", "BRO", "CHI", "DEL"};
const char* const kFirst[] = {"JOHN", "ANNE", "MARY", "PETER", "OLGA", "IVAN", "ELLA", "OMAR"};

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

int WordOf(std::int64_t n) { return static_cast<int>(Mix(n) % kWordCount); }
std::string Description(std::int64_t n) {
  return std::string(kWords[WordOf(n)]) + " " + kMaterials[Mix(n + 7) % 12] + " " +
         std::to_string(Mix(n + 11) % 1000);
}
std::string Ean(std::int64_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "50%011llu",
                static_cast<unsigned long long>(Mix(n + 3) % 100000000000ull));
  return b;
}
int CategoryOf(std::int64_t n) { return static_cast<int>(Mix(n + 5) % 17); }  // 17 stays empty
std::string Surname(std::int64_t m) {
  const std::uint64_t h = Mix(m + 101) % 800;  // 800 surnames of three syllables
  return std::string(kSyllables[h % 20]) + kSyllables[(h / 20) % 20] + kSyllables[(h / 7) % 20];
}
std::string CustomerName(std::int64_t m) { return Surname(m) + " " + kFirst[Mix(m + 103) % 8]; }

// --- processes ----------------------------------------------------------------------------

// The build's server, or another one named by --server (to set two builds side by side).
std::string& ServerBinary() {
  static std::string path = std::string(ORVO_BINARY_DIR) + "/bin/orvo-server";
  return path;
}

struct Ran {
  int status = -1;
  double seconds = 0;
  long maxRssKiB = 0;
};

Ran RunServerCommand(const std::vector<std::string>& args) {
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    std::vector<char*> argv;
    static std::string bin = ServerBinary();
    argv.push_back(bin.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  Ran r;
  rusage usage{};
  wait4(pid, &r.status, 0, &usage);
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.maxRssKiB = usage.ru_maxrss;
  return r;
}

// The server with every till of the bench on one address.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string& db)
      : server_(ServerBinary(), db, {"--max-per-address", "256"}),
        port_(ServingPort(server_.takeOutput())) {}
  pid_t pid() const { return server_.pid(); }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool running() const { return port_ > 0; }
  double memoryMiB(const char* field) const { return server_.memoryMiB(field); }

 private:
  BenchServer server_;
  int port_ = 0;
};

// --- the shop -----------------------------------------------------------------------------

bool WriteItemsCsv(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs("number,description,category,retail_price,tax_code,stock,sku1,sku2\n", f);
  for (std::int64_t n = 1; n <= kItems; ++n) {
    std::fprintf(f, "%lld,%s,%d,1.25,1,1000000000,SK%07lld,%s\n", static_cast<long long>(n),
                 Description(n).c_str(), CategoryOf(n), static_cast<long long>(n), Ean(n).c_str());
  }
  return std::fclose(f) == 0;
}

bool WriteCustomersCsv(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs("number,name,town,credit_limit\n", f);
  for (std::int64_t m = 1; m <= kCustomers; ++m)
    std::fprintf(f, "%lld,%s,MILLTOWN,2000\n", static_cast<long long>(m), CustomerName(m).c_str());
  return std::fclose(f) == 0;
}

bool Ok(const Ran& r, const char* what) {
  if (WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) return true;
  std::fprintf(stderr, "%s failed\n", what);
  return false;
}

// A shop database and every file init made beside it (key, log, certificates).
void RemoveShop(const std::string& db) {
  const fs::path path(db);
  const std::string name = path.filename().string();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(path.parent_path(), ec)) {
    if (e.path().filename().string().rfind(name, 0) == 0) fs::remove(e.path(), ec);
  }
}

// The cached shop: made once, then only copied.
bool CachedShop(const std::string& cache, Ran& itemImport) {
  const std::string db = cache + "/shop-1m.db";
  // Made by this program's schema, or made again.
  const std::string made = "schema " + std::to_string(LatestSchemaVersion()) + "\n";
  if (fs::exists(db)) {
    std::ifstream ready(db + ".ready");
    std::string line;
    if (std::getline(ready, line) && line + "\n" == made) return true;
  }
  RemoveShop(db);
  fs::create_directories(cache);
  std::printf("making the 1M-item shop in %s (once)...\n", cache.c_str());
  std::fflush(stdout);
  if (!WriteItemsCsv(cache + "/items-1m.csv") || !WriteCustomersCsv(cache + "/customers.csv"))
    return false;
  if (!Ok(RunServerCommand({"init", "--db", db}), "init")) return false;
  itemImport = RunServerCommand({"import-items", "--db", db, cache + "/items-1m.csv"});
  if (!Ok(itemImport, "import-items")) return false;
  if (!Ok(RunServerCommand({"import-customers", "--db", db, cache + "/customers.csv"}),
          "import-customers"))
    return false;
  std::ofstream(db + ".ready") << made;
  return true;
}

// --- figures ------------------------------------------------------------------------------

struct Latencies {
  std::vector<double> us;
  double pct(double p) const {
    if (us.empty()) return 0;
    std::vector<double> v = us;
    const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
  }
};

double Since(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void Row(const char* what, const Latencies& l, const char* target = "p95 <= 5000 us") {
  std::printf("  %-34s %8zu %10.1f %10.1f   %s %s\n", what, l.us.size(), l.pct(0.5), l.pct(0.95),
              target, l.pct(0.95) <= 5000 ? "met" : "NOT MET");
}

// One kind of lookup: fills a request from the random source and makes the call.
using Lookup = std::function<bool(OrvoClientStub&, std::mt19937_64&)>;

bool ItemCall(OrvoClientStub& api, std::int64_t key, const std::string& text, std::int64_t* got) {
  ItemLookupRequest req{};
  req.key = key;
  WriteText(req.text, text);
  ItemRecord out{};
  if (!api.itemLookup(req, out).ok()) return false;
  if (got) *got = out.number;
  return true;
}

bool CustomerCall(OrvoClientStub& api, std::int64_t start, const std::string& key) {
  CustomerLookupRequest req{};
  req.start = start;
  WriteText(req.key, key);
  CustomerRecord out{};
  return api.customerLookup(req, out).ok();
}

std::int64_t AnyItem(std::mt19937_64& rng) { return static_cast<std::int64_t>(rng() % kItems) + 1; }
std::int64_t AnyCustomer(std::mt19937_64& rng) {
  return static_cast<std::int64_t>(rng() % kCustomers) + 1;
}
// Four letters from somewhere inside a customer's surname.
std::string NamePart(std::int64_t m, std::mt19937_64& rng) {
  const std::string s = Surname(m);
  return s.substr(rng() % (s.size() - 3), 4);
}

std::vector<std::pair<const char*, Lookup>> LookupKinds() {
  return {
      {"op0 item by number",
       [](OrvoClientStub& a, std::mt19937_64& r) {
         return ItemCall(a, -1, std::to_string(AnyItem(r)), nullptr);
       }},
      {"op0 description, first match",
       [](OrvoClientStub& a, std::mt19937_64& r) {
         const std::int64_t n = AnyItem(r);
         return ItemCall(a, -1, Description(n).substr(0, 3 + r() % 8), nullptr);
       }},
      {"op0 description, next match",
       [](OrvoClientStub& a, std::mt19937_64& r) {
         const std::int64_t n = AnyItem(r);
         return ItemCall(a, n, kWords[WordOf(n)], nullptr);
       }},
      {"op0 SKU contains, first match",
       [](OrvoClientStub& a, std::mt19937_64& r) {
         return ItemCall(a, -2, Ean(AnyItem(r)).substr(2 + r() % 5, 6), nullptr);
       }},
      {"op0 SKU contains, next match",
       [](OrvoClientStub& a, std::mt19937_64& r) {
         const std::int64_t n = AnyItem(r);
         return ItemCall(a, -(n + 2), "SK" + std::to_string(n % 10000), nullptr);
       }},
      {"op1 customer name part, first",
       [](OrvoClientStub& a, std::mt19937_64& r) {
         return CustomerCall(a, -1, NamePart(AnyCustomer(r), r));
       }},
      {"op1 customer name part, next",
       [](OrvoClientStub& a, std::mt19937_64& r) {
         const std::int64_t m = AnyCustomer(r);
         return CustomerCall(a, m, NamePart(m, r));
       }},
      {"op5/6 button pages, categories 0-18",
       [](OrvoClientStub& a, std::mt19937_64& r) {
         ButtonPage page{};
         page.category = static_cast<std::int32_t>(r() % 19);
         if (!a.firstButtonPage(page).ok()) return false;
         page.direction = ButtonPage::kDirectionNext;
         if (!a.nextButtonPage(page).ok()) return false;
         page.direction = ButtonPage::kDirectionPrevious;
         return a.nextButtonPage(page).ok();
       }},
  };
}

// --- commits ------------------------------------------------------------------------------

void FillSale(TransactionRecord& sale, const ZipfItems& zipf, std::mt19937_64& rng) {
  for (int i = 0; i < kLinesPerSale; ++i) {
    sale.itemNumbers[i] = zipf.pick(rng);
    WriteText(sale.descriptions[i], "Bench line");
    sale.taxable[i] = 1.25f;
    sale.tax1[i] = 0.22f;
    sale.lineTotal[i] = 1.47f;
  }
  sale.count = kLinesPerSale;
  sale.totalTaxable = sale.subtotal = 25.0f;
  sale.totalTax1 = 4.4f;
  sale.grandTotal = sale.paidCash = 29.4f;
  sale.clerk = 1;
  WriteText(sale.paymentType, "Cash");
  WriteText(sale.time, "12:00");
}

// 64 tills committing `total` sales between them; sales per second.
// Every thread of process `pid` (0: this one) on one CPU, or back on all of them.
void SetAffinity(pid_t pid, const cpu_set_t& set) {
  const std::string dir = "/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/task";
  for (const auto& task : fs::directory_iterator(dir)) {
    (void)sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
  }
}
void PinProcess(pid_t pid, int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  SetAffinity(pid, set);
}
// Back to the CPUs this bench was started on (taskset's, or all of them).
const cpu_set_t& StartCpus() {
  static const cpu_set_t set = [] {
    cpu_set_t s;
    CPU_ZERO(&s);
    if (sched_getaffinity(0, sizeof s, &s) != 0)
      for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i) CPU_SET(i, &s);
    return s;
  }();
  return set;
}
void UnpinProcess(pid_t pid) { SetAffinity(pid, StartCpus()); }

// The walk's steps as the server's store runs them, in this process: no RPC.
double DirectWalk(const std::string& db, const char* word) {
  auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return -1;
  const auto t0 = Clock::now();
  std::int64_t after = 0;
  for (;;) {
    auto row = ItemByDescription(*c, word, after);
    if (!row.ok() || !*row) break;
    after = (*row)->number;
  }
  return Since(t0) / 1e6;
}

double CommitOverRpc(const std::string& address, const ZipfItems& zipf, std::int64_t total,
                     std::atomic<int>& failures) {
  std::atomic<std::int64_t> left{total};
  std::vector<std::thread> tills;
  const auto t0 = Clock::now();
  for (int t = 0; t < kTills; ++t) {
    tills.emplace_back([&, t] {
      OrvoClientStub api;
      if (!api.bind(address).ok()) {
        ++failures;
        return;
      }
      std::mt19937_64 rng(1000 + t);
      auto sale = std::make_unique<TransactionRecord>();
      std::memset(sale.get(), 0, sizeof *sale);
      WriteText(sale->computerName, "RPC" + std::to_string(t) + "-" + std::to_string(getpid()));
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
  return static_cast<double>(total) / std::chrono::duration<double>(Clock::now() - t0).count();
}

// 64 tills doing item lookups (operation 0: numbers, descriptions, SKUs) as fast as answers
// come, for `seconds`, each call kept with the moment it began: the first second is the burst
// a server meets when the tills all arrive (its readers still to be opened, their caches
// cold), and what follows the third second is the steady state.
struct Saturation {
  Latencies burst, steady;
  std::size_t calls = 0;
  int failures = 0;
};
Saturation SaturateItemLookups(const std::string& address,
                               const std::vector<std::pair<const char*, Lookup>>& kinds,
                               double seconds) {
  std::vector<Lookup> itemKinds;
  for (const auto& [name, call] : kinds)
    if (std::strncmp(name, "op0", 3) == 0) itemKinds.push_back(call);
  struct Call {
    double startUs, us;
  };
  std::vector<std::vector<Call>> per(kTills);
  std::atomic<int> failures{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  const std::chrono::duration<double> until(seconds);
  Clock::time_point t0;
  std::vector<std::thread> tills;
  for (int t = 0; t < kTills; ++t) {
    tills.emplace_back([&, t] {
      OrvoClientStub api;
      const bool bound = api.bind(address).ok();
      ++ready;
      while (!go.load()) std::this_thread::yield();
      if (!bound) {
        ++failures;
        return;
      }
      std::mt19937_64 rng(900 + t);
      per[t].reserve(200000);
      while (Clock::now() - t0 < until) {
        const auto c0 = Clock::now();
        if (!itemKinds[rng() % itemKinds.size()](api, rng)) ++failures;
        per[t].push_back({std::chrono::duration<double, std::micro>(c0 - t0).count(), Since(c0)});
      }
    });
  }
  while (ready.load() < kTills) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  t0 = Clock::now();
  go = true;
  for (auto& t : tills) t.join();
  Saturation s;
  for (const auto& calls : per) {
    for (const Call& c : calls) {
      if (c.startUs < 1e6) s.burst.us.push_back(c.us);
      if (c.startUs >= 3e6) s.steady.us.push_back(c.us);
    }
    s.calls += calls.size();
  }
  s.failures = failures.load();
  return s;
}

// The lean reference (a program of its own on the SQLite C API) on `db`: its sales/s, 0 when
// it failed.
double RunLean(const std::string& db, std::int64_t sales, bool reads) {
  const std::string cmd = std::string(ORVO_BINARY_DIR) + "/bench/bench_lean_sqlite_commits --db '" +
                          db + "' --sales " + std::to_string(sales) + (reads ? " --reads" : "");
  FILE* out = ::popen(cmd.c_str(), "r");
  if (!out) return 0;
  char line[256] = {};
  double rate = 0;
  if (std::fgets(line, sizeof line, out)) {
    if (const char* colon = std::strrchr(line, ':')) rate = std::atof(colon + 1);
  }
  return ::pclose(out) == 0 ? rate : 0;
}

// A fresh copy of the cached shop at `db` (and its keys), written back to the disk before
// anything is measured on it.
bool FreshCopy(const std::string& cache, const std::string& db) {
  RemoveShop(db);
  const bool copied = CopyShopFiles(cache + "/shop-1m.db", db);
  ::sync();
  return copied;
}

struct Spread {
  double median = 0, low = 0, high = 0;
};
Spread SpreadOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}
std::string Text(const Spread& s) {
  char b[96];
  std::snprintf(b, sizeof b, "%7.0f (%.0f-%.0f)", s.median, s.low, s.high);
  return b;
}

int Main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string cache = std::string(ORVO_BINARY_DIR) + "/bench-cache";
  std::int64_t commits = 100000;
  int rounds = 3;
  double saturationSeconds = 10;
  bool importRun = true;
  bool commitsOnly = false;
  bool lookupsOnly = false;  // only the saturated lookups of step 4b
  bool walkOnly = false;     // only the walk of step 3, for profiling it
  int pinCpu = -1;           // the CPU of the pinned walk; the last one unless given
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cache" && i + 1 < argc)
      cache = argv[++i];
    else if (a == "--commits" && i + 1 < argc)
      commits = std::atoll(argv[++i]);
    else if (a == "--server" && i + 1 < argc)
      ServerBinary() = argv[++i];
    else if (a == "--saturation-seconds" && i + 1 < argc)
      saturationSeconds = std::max(4.0, std::atof(argv[++i]));
    else if (a == "--lookups-only")
      lookupsOnly = true, importRun = false;
    else if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--no-import")
      importRun = false;
    else if (a == "--commits-only")
      commitsOnly = true, importRun = false;
    else if (a == "--cpu" && i + 1 < argc)
      pinCpu = std::atoi(argv[++i]);
    else if (a == "--walk-only")
      walkOnly = true, importRun = false;
  }
  std::printf("machine: %u cores (this run on %d), load %s\n", std::thread::hardware_concurrency(),
              CPU_COUNT(&StartCpus()), LoadText().c_str());

  Ran import{};
  if (!CachedShop(cache, import)) return 1;
  if (importRun && import.seconds == 0) {
    // The shop came from the cache: import the same file into a scratch shop to measure it.
    const std::string scratch = cache + "/import-run.db";
    RemoveShop(scratch);
    if (!Ok(RunServerCommand({"init", "--db", scratch}), "init")) return 1;
    import = RunServerCommand({"import-items", "--db", scratch, cache + "/items-1m.csv"});
    if (!Ok(import, "import-items")) return 1;
    RemoveShop(scratch);
  }
  if (import.seconds > 0) {
    std::printf(
        "\n1. import-items of %lld items: %.1f s (%.0f items/s), importer peak %.1f MiB "
        "(target <= 64 MiB: %s)\n",
        static_cast<long long>(kItems), import.seconds, kItems / import.seconds,
        import.maxRssKiB / 1024.0, import.maxRssKiB <= 64 * 1024 ? "met" : "NOT MET");
  }

  const std::string run = cache + "/run";
  fs::remove_all(run);
  fs::create_directories(run);
  const std::string db = run + "/shop.db";
  if (!CopyShopFiles(cache + "/shop-1m.db", db)) {
    std::fprintf(stderr, "cannot copy the shop to %s\n", db.c_str());
    return 1;
  }
  ::sync();  // the copy's write-back would otherwise land in the figures

  ServerProcess server(db);
  if (!server.running()) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  std::printf("server fresh: VmRSS %.1f MiB (pid %d)\n", server.memoryMiB("VmRSS"), server.pid());
  std::fflush(stdout);

  const auto kinds = LookupKinds();
  if (!commitsOnly && !lookupsOnly) {
    OrvoClientStub api;
    if (!api.bind(server.address()).ok()) return 1;
    std::mt19937_64 rng(42);
    // Warm the operating system's cache of the file, as a running shop has it.
    for (int i = 0; i < 2000; ++i) kinds[i % kinds.size()].second(api, rng);
    if (!walkOnly) {
      std::printf("\n2. lookups from one till, 1M items, %lld customers (us):\n",
                  static_cast<long long>(kCustomers));
      std::printf("  %-34s %8s %10s %10s\n", "", "calls", "p50", "p95");
    }
    for (const auto& [name, call] : kinds) {
      if (walkOnly) break;
      Latencies l;
      for (int i = 0; i < 3000; ++i) {
        const auto t0 = Clock::now();
        if (!call(api, rng)) {
          std::fprintf(stderr, "%s failed\n", name);
          return 1;
        }
        l.us.push_back(Since(t0));
      }
      Row(name, l);
    }

    // 3. every match of one common word, as a pick list walks it: with the till and the
    // server on one CPU (as the RPC figures are taken: a wake-up across CPUs costs more than
    // the call), then unpinned, and the same steps straight on SQLite for reference.
    auto walk = [&](const char* how) -> bool {
      const auto t0 = Clock::now();
      std::int64_t key = -1, matches = 0, n = 0;
      do {
        if (!ItemCall(api, key, kWords[0], &n)) return false;
        if (n > 0) ++matches;
        key = n;
      } while (n > 0);
      const double seconds = Since(t0) / 1e6;
      std::printf("   %-28s %lld matches in %.2f s (%.1f us a step)\n", how,
                  static_cast<long long>(matches), seconds, seconds * 1e6 / matches);
      return true;
    };
    std::printf("\n3. walk of \"%s\" with \"next match\":\n", kWords[0]);
    const int cpu =
        pinCpu >= 0 ? pinCpu : static_cast<int>(std::thread::hardware_concurrency()) - 1;
    const double pinnedSeconds = [&] {
      PinProcess(server.pid(), cpu);
      PinProcess(0, cpu);
      const auto t0 = Clock::now();
      const bool ok = walk("till and server on one CPU:");
      UnpinProcess(server.pid());
      UnpinProcess(0);
      return ok ? Since(t0) / 1e6 : -1;
    }();
    if (pinnedSeconds < 0 || !walk("unpinned:")) return 1;
    std::printf("   %-28s %.2f s\n", "same steps on SQLite:", DirectWalk(db, kWords[0]));
    std::printf("   target <= 2 s (one CPU): %s\n", pinnedSeconds <= 2 ? "met" : "NOT MET");
  }
  if (walkOnly) return 0;

  if (!commitsOnly && !lookupsOnly) {
    std::vector<Latencies> per(kTills);
    std::atomic<int> failures{0};
    std::vector<std::thread> tills;
    const auto t0 = Clock::now();
    for (int t = 0; t < kTills; ++t) {
      tills.emplace_back([&, t] {
        OrvoClientStub api;
        if (!api.bind(server.address()).ok()) {
          ++failures;
          return;
        }
        std::mt19937_64 rng(500 + t);
        for (int i = 0; i < 400; ++i) {
          const auto c0 = Clock::now();
          if (!kinds[rng() % kinds.size()].second(api, rng)) ++failures;
          per[t].us.push_back(Since(c0));
        }
      });
    }
    for (auto& t : tills) t.join();
    Latencies all;
    for (const auto& l : per) all.us.insert(all.us.end(), l.us.begin(), l.us.end());
    const double secs = Since(t0) / 1e6;
    const double hwm = server.memoryMiB("VmHWM");
    std::printf(
        "\n4. 64 tills of random lookups: %zu calls in %.1f s, p50 %.0f us, p95 %.0f us, "
        "%d failed\n   server VmHWM %.1f MiB (target <= 256 MiB: %s), VmRSS now %.1f MiB\n",
        all.us.size(), secs, all.pct(0.5), all.pct(0.95), failures.load(), hwm,
        hwm <= 256 ? "met" : "NOT MET", server.memoryMiB("VmRSS"));
  }

  if (!commitsOnly) {
    // A server just started on a fresh copy, so that the burst is what a shop's opening meets;
    // then the same again on the running server once its readers have closed for idleness.
    const std::string shop = run + "/lookups.db";
    if (!FreshCopy(cache, shop)) return 1;
    ServerProcess fresh(shop);
    if (!fresh.running()) return 1;
    std::printf(
        "\n4b. 64 tills of item lookups (op 0) as fast as answers come, %.0f s a run; "
        "p95 <= 5000 us in burst and steady state (us):\n",
        saturationSeconds);
    std::printf("   %-32s %9s %9s %9s %9s %9s\n", "", "calls", "burst p50", "burst p95",
                "steady p50", "steady p95");
    for (const char* how : {"fresh server:", "after 7 s idle:"}) {
      const Saturation s = SaturateItemLookups(fresh.address(), kinds, saturationSeconds);
      std::printf("   %-32s %9zu %9.0f %9.0f %9.0f %9.0f  %s (%d failed; load %s)\n", how, s.calls,
                  s.burst.pct(0.5), s.burst.pct(0.95), s.steady.pct(0.5), s.steady.pct(0.95),
                  s.burst.pct(0.95) <= 5000 && s.steady.pct(0.95) <= 5000 ? "met" : "NOT MET",
                  s.failures, LoadText().c_str());
      std::this_thread::sleep_for(std::chrono::seconds(7));  // past the readers' idle time
    }
    std::printf("   server VmHWM %.1f MiB (target <= 256 MiB: %s)\n", fresh.memoryMiB("VmHWM"),
                fresh.memoryMiB("VmHWM") <= 256 ? "met" : "NOT MET");
  }
  if (lookupsOnly) return 0;

  // Each round: the server on a fresh copy of the shop, then the lean reference without and
  // with the reads, each on a fresh copy, one after the other so they share the machine's
  // moment. The last round's server stays for the idle figure.
  std::unique_ptr<ServerProcess> committed;
  {
    std::printf(
        "\n5. commits of %d-line sales, Zipf (s = 0.99) pick of 1M items, %lld sales a run, "
        "%d rounds:\n",
        kLinesPerSale, static_cast<long long>(commits), rounds);
    const ZipfItems zipf(kItems);
    std::vector<double> rpc, writes, reads, hwm;
    int failed = 0;
    for (int r = 0; r < rounds; ++r) {
      committed.reset();
      const std::string shop = run + "/commit.db";
      if (!FreshCopy(cache, shop)) return 1;
      committed = std::make_unique<ServerProcess>(shop);
      if (!committed->running()) return 1;
      std::atomic<int> failures{0};
      rpc.push_back(CommitOverRpc(committed->address(), zipf, commits, failures));
      failed += failures.load();
      hwm.push_back(committed->memoryMiB("VmHWM"));
      const std::string lean = run + "/lean.db";
      if (!FreshCopy(cache, lean)) return 1;
      writes.push_back(RunLean(lean, commits, false));
      if (!FreshCopy(cache, lean)) return 1;
      reads.push_back(RunLean(lean, commits, true));
      RemoveShop(lean);
      std::printf(
          "   round %d: server %.0f, lean writes only %.0f, lean with reads %.0f sales/s; "
          "load %s\n",
          r + 1, rpc.back(), writes.back(), reads.back(), LoadText().c_str());
    }
    const Spread server = SpreadOf(rpc), w = SpreadOf(writes), rd = SpreadOf(reads);
    std::printf("   sales/s, median (range):\n");
    std::printf("   64 tills over RPC               %s  (%d failed)\n", Text(server).c_str(),
                failed);
    std::printf("   lean, writes only               %s  ratio %.2f\n", Text(w).c_str(),
                w.median > 0 ? server.median / w.median : 0);
    std::printf("   lean, writes and per-sale reads %s  ratio %.2f (target >= 0.8: %s)\n",
                Text(rd).c_str(), rd.median > 0 ? server.median / rd.median : 0,
                rd.median > 0 && server.median / rd.median >= 0.8 ? "met" : "NOT MET");
    std::printf("   server VmHWM %.1f MiB (highest of the rounds)\n",
                *std::max_element(hwm.begin(), hwm.end()));
  }
  ServerProcess& last = *committed;

  std::this_thread::sleep_for(std::chrono::seconds(7));  // past the readers' idle time
  const double idle = last.memoryMiB("VmRSS");
  std::printf(
      "\n6. server idle after the commits: VmRSS %.1f MiB (target <= 32 MiB: %s), "
      "VmHWM %.1f MiB\n   (anonymous %.1f, file %.1f, shared memory %.1f MiB)\n",
      idle, idle <= 32 ? "met" : "NOT MET", last.memoryMiB("VmHWM"), last.memoryMiB("RssAnon"),
      last.memoryMiB("RssFile"), last.memoryMiB("RssShmem"));
  std::printf("\nload after: %s\n", LoadText().c_str());
  return 0;
}

}  // namespace
}  // namespace orvo

int main(int argc, char** argv) { return orvo::Main(argc, argv); }
