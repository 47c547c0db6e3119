// The web back office on a shop of 1 000 000 items (the scale bench's cached shop, copied)
// with a day of 60 000 twenty-line sales committed by 64 tills over loopback RPC first: 8
// clients, each on its own kept-alive HTTPS connection, signed in as a web user.
//
//  1. Item search by description ("Widget Steel 1..."): p50/p95 (target p95 <= 5 ms).
//  2. SKU "contains" search (a part of an SK number): p50/p95 (target p95 <= 10 ms).
//  3. The Sales page of the day: p50/p95 (target p95 <= 1 s) and the server's peak memory
//     (target <= 256 MB).
//  4. Every page an owner opens (items list and search, an item, stock history of a sold and
//     of an unsold item, low stock, customers, the Sales page's first and last pages, the
//     reports of the day and of the month, changes, tills, journal state, the day's
//     transactions CSV): p50/p95 and the server's peak memory while each is loaded.
// Beside each, the same request count of GET /static/style.css (a page with no database work)
// on the same connections, as the floor of the HTTPS round trip.
//
// Usage: bench_back_office [--shop SHOP.db] [--items N (in the shop; default 1000000)]
//                          [--sales N] [--requests N (per client)]
//                          [--sales-requests N (per client)] [--page-requests N (per client)]
//                          [--server PATH]
//                          [--memory-cap MiB (the server is stopped past it; default 4096)]
// Pin it with taskset; the server it starts inherits the CPUs.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/record_text.h"
#include "serverlink/transaction_record.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kClients = 8;
constexpr int kTills = 64;
const char kUser[] = "bench";
const char kPassword[] = "bench-password-1";
const char* const kWords[] = {"Widget", "Bolt", "Cable", "Drill", "Filter", "Gasket", "Hinge"};
const char* const kMaterials[] = {"Steel", "Brass", "Copper", "Nylon", "Rubber", "Zinc"};

// The build's server, or another one named by --server.
std::string& Server() {
  static std::string path = std::string(ORVO_BINARY_DIR) + "/bin/orvo-server";
  return path;
}

// orvo-server serving RPC and the back office on loopback ports.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string& db)
      : server_(Server(), db, {"--web", "127.0.0.1:0", "--max-per-address", "256"}) {
    FILE* in = fdopen(server_.takeOutput(), "r");
    char line[512];
    const std::regex rpc(R"(on 127\.0\.0\.1:(\d+))"), web(R"(https://127\.0\.0\.1:(\d+)/)");
    for (int i = 0; in && i < 2 && std::fgets(line, sizeof line, in); ++i) {
      std::cmatch m;
      if (i == 0 && std::regex_search(line, m, rpc)) rpcPort_ = std::stoi(m[1]);
      if (i == 1 && std::regex_search(line, m, web)) webPort_ = std::stoi(m[1]);
    }
    if (in) std::fclose(in);
  }
  int rpcPort() const { return rpcPort_; }
  int webPort() const { return webPort_; }
  double memoryMiB(const char* field) const { return server_.memoryMiB(field); }
  void kill9() const { kill(server_.pid(), SIGKILL); }
  // Starts the peak of VmHWM again from the present size.
  void resetPeak() const {
    std::ofstream("/proc/" + std::to_string(server_.pid()) + "/clear_refs") << "5";
  }

 private:
  BenchServer server_;
  int rpcPort_ = 0, webPort_ = 0;
};

// 64 tills committing `total` 20-line sales between them.
bool CommitSales(const std::string& address, int total) {
  std::atomic<int> left{total}, failures{0};
  std::vector<std::thread> tills;
  for (int t = 0; t < kTills; ++t) {
    tills.emplace_back([&, t] {
      OrvoClientStub api;
      if (!api.bind(address).ok()) {
        ++failures;
        return;
      }
      auto sale = BenchSale20("WEB" + std::to_string(t));
      std::int32_t proposed = 1;
      while (left.fetch_sub(1) > 0) {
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
  return failures.load() == 0;
}

std::string CookieOf(const httplib::Result& r) {
  const std::string set = r->get_header_value("Set-Cookie");
  return set.substr(0, set.find(';'));
}

// A kept-alive HTTPS connection signed in as the bench's web user.
std::unique_ptr<httplib::SSLClient> SignedIn(int port, std::string& cookie) {
  auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
  c->enable_server_certificate_verification(false);  // the shop's own CA, on loopback
  c->set_keep_alive(true);
  c->set_tcp_nodelay(true);
  c->set_read_timeout(120, 0);
  auto form = c->Get("/signin");
  if (!form || form->status != 200) return nullptr;
  std::smatch m;
  static const std::regex csrf(R"re(name="csrf" value="([0-9a-f]+)")re");
  if (!std::regex_search(form->body, m, csrf)) return nullptr;
  httplib::Headers headers = {{"Cookie", CookieOf(form)}};
  auto done = c->Post("/signin", headers,
                      "csrf=" + m[1].str() + "&user=" + kUser + "&password=" + kPassword,
                      "application/x-www-form-urlencoded");
  if (!done || done->status != 303) return nullptr;  // to the Sales page: signed in
  cookie = CookieOf(done);
  return c;
}

struct Figures {
  std::vector<double> ms;
  double p(double q) const {
    if (ms.empty()) return 0;
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
  }
};

using PathOf = std::function<std::string(std::mt19937_64&)>;

// Every client makes `requests` GETs of `path`; their times in ms, or empty when one failed.
Figures Clients(int port, int requests, const PathOf& path) {
  std::vector<Figures> per(kClients);
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int k = 0; k < kClients; ++k) {
    clients.emplace_back([&, k] {
      std::string cookie;
      // The server serves 8 connections at once from one address: the last phase's may be
      // closing still.
      auto c = SignedIn(port, cookie);
      for (int again = 0; !c && again < 20; ++again) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        c = SignedIn(port, cookie);
      }
      if (!c) {
        ++failures;
        return;
      }
      const httplib::Headers headers = {{"Cookie", cookie}};
      std::mt19937_64 rng(31 + k);
      for (int i = 0; i < requests; ++i) {
        const std::string p = path(rng);
        const auto t0 = Clock::now();
        auto r = c->Get(p, headers);
        // The server ends a kept-alive connection after 100 requests; a browser asks again on
        // a new one, and so does the bench (the time includes it).
        for (int again = 0; (!r || r->status == 503) && again < 20; ++again) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          r = c->Get(p, headers);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!r || r->status != 200) {
          ++failures;
          return;
        }
        per[k].ms.push_back(ms);
      }
    });
  }
  for (auto& t : clients) t.join();
  Figures all;
  if (failures.load() > 0) {
    std::fprintf(stderr, "%d clients failed\n", failures.load());
    return all;
  }
  for (const auto& f : per) all.ms.insert(all.ms.end(), f.ms.begin(), f.ms.end());
  return all;
}

// A page of the owner's round: its p50/p95 and the server's peak while it was loaded.
void PageRow(const char* what, const Figures& f, double peakMiB) {
  std::printf("  %-34s %6zu %9.1f %9.1f   peak %7.1f MiB\n", what, f.ms.size(), f.p(0.5), f.p(0.95),
              peakMiB);
}

void Row(const char* what, const Figures& f, const Figures& floor, double targetMs) {
  std::printf("  %-34s %6zu %9.1f %9.1f   floor p50 %5.1f p95 %5.1f   target p95 <= %.0f ms: %s\n",
              what, f.ms.size(), f.p(0.5), f.p(0.95), floor.p(0.5), floor.p(0.95), targetMs,
              !f.ms.empty() && f.p(0.95) <= targetMs ? "met" : "NOT MET");
}

int Main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // A write to a connection the server has closed is an error to retry, not the end.
  std::signal(SIGPIPE, SIG_IGN);
  std::string shop = std::string(ORVO_BINARY_DIR) + "/bench-cache/shop-1m.db";
  int sales = 60000, requests = 200, salesRequests = 5, pageRequests = 10;
  std::int64_t items = 1000000;
  double memoryCapMiB = 4096;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--shop" && i + 1 < argc)
      shop = argv[++i];
    else if (a == "--memory-cap" && i + 1 < argc)
      memoryCapMiB = std::atof(argv[++i]);
    else if (a == "--server" && i + 1 < argc)
      Server() = argv[++i];
    else if (a == "--sales" && i + 1 < argc)
      sales = std::max(1, std::atoi(argv[++i]));
    else if (a == "--requests" && i + 1 < argc)
      requests = std::max(1, std::atoi(argv[++i]));
    else if (a == "--sales-requests" && i + 1 < argc)
      salesRequests = std::max(1, std::atoi(argv[++i]));
    else if (a == "--page-requests" && i + 1 < argc)
      pageRequests = std::max(1, std::atoi(argv[++i]));
    else if (a == "--items" && i + 1 < argc)
      items = std::max<std::int64_t>(100, std::atoll(argv[++i]));
  }
  if (!fs::exists(shop) || !fs::exists(shop + ".key")) {
    std::fprintf(stderr,
                 "no shop at %s: run bench_server_scale once to make the 1M-item shop, or name "
                 "one with --shop\n",
                 shop.c_str());
    return 1;
  }
  char dirPattern[] = "/tmp/orvo-bench-web-XXXXXX";
  if (!::mkdtemp(dirPattern)) return 1;
  const fs::path dir(dirPattern);
  const std::string db = (dir / "shop.db").string();
  if (!CopyShopFiles(shop, db)) {
    std::fprintf(stderr, "cannot copy the shop to %s\n", db.c_str());
    return 1;
  }
  const std::string add = "printf '%s\\n' '" + std::string(kPassword) + "' | " + Server() +
                          " web-user add --db '" + db + "' " + kUser + " >/dev/null 2>&1";
  int status = std::system(add.c_str()) == 0 ? 0 : 1;
  if (status != 0) std::fprintf(stderr, "web-user add failed\n");
  ::sync();
  if (status == 0) {
    ServerProcess server(db);
    if (server.rpcPort() == 0 || server.webPort() == 0) {
      std::fprintf(stderr, "the server did not start (its log: %s.log)\n", db.c_str());
      status = 1;
    } else {
      std::printf("back office, %lld items, %d clients; load %s\n", static_cast<long long>(items),
                  kClients, LoadText().c_str());
      const auto c0 = Clock::now();
      if (!CommitSales("127.0.0.1:" + std::to_string(server.rpcPort()), sales)) status = 1;
      std::printf("  %d sales of 20 lines committed in %.1f s\n", sales,
                  std::chrono::duration<double>(Clock::now() - c0).count());
      const int port = server.webPort();
      const PathOf css = [](std::mt19937_64&) { return std::string("/static/style.css"); };
      const PathOf description = [](std::mt19937_64& r) {
        return std::string("/items?by=description&q=") + kWords[r() % 7] + "+" +
               kMaterials[r() % 6] + "+" + std::to_string(r() % 10);
      };
      const PathOf sku = [](std::mt19937_64& r) {
        char part[16];
        std::snprintf(part, sizeof part, "K%05llu", static_cast<unsigned long long>(r() % 100000));
        return std::string("/items?by=sku&q=") + part;
      };
      const PathOf day = [](std::mt19937_64&) { return std::string("/sales"); };
      std::printf("  %-34s %6s %9s %9s\n", "(ms)", "calls", "p50", "p95");
      server.resetPeak();
      if (status == 0) {
        const Figures floor = Clients(port, requests, css);
        Row("item search by description", Clients(port, requests, description), floor, 5);
        Row("SKU contains search", Clients(port, requests, sku), floor, 10);
        const double searchPeak = server.memoryMiB("VmHWM");
        server.resetPeak();
        // The machine is shared: a server growing past the cap is stopped, not left to the
        // kernel's out-of-memory killer.
        std::atomic<bool> paged{false}, capped{false};
        std::thread watch([&] {
          while (!paged.load()) {
            if (server.memoryMiB("VmRSS") > memoryCapMiB) {
              capped = true;
              server.kill9();
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        });
        const Figures page = Clients(port, salesRequests, day);
        paged = true;
        watch.join();
        if (capped) std::printf("  the server passed %.0f MiB and was stopped\n", memoryCapMiB);
        Row("Sales page of the day", page, floor, 1000);
        const double pagePeak = server.memoryMiB("VmHWM");
        std::printf(
            "  server peak memory: searches %.1f MiB, Sales page %.1f MiB (target <= 256 MB: "
            "%s)\n",
            searchPeak, pagePeak, std::max(searchPeak, pagePeak) <= 244 ? "met" : "NOT MET");
        if (page.ms.empty()) status = 1;
      }
      if (status == 0) {
        // The owner's round of pages; the bench's sales sell items 1-20.
        const auto fixed = [](std::string p) {
          return PathOf([p](std::mt19937_64&) { return p; });
        };
        const auto item = [items](const char* base, std::int64_t from) {
          return PathOf([base, from, items](std::mt19937_64& r) {
            return base +
                   std::to_string(from + static_cast<std::int64_t>(
                                             r() % static_cast<std::uint64_t>(items - from + 1)));
          });
        };
        const std::int64_t lastPage = (sales + 99) / 100;
        const std::vector<std::pair<const char*, PathOf>> pages = {
            {"items list", fixed("/items")},
            {"items search \"Widget Steel\"", fixed("/items?q=Widget+Steel")},
            {"an item", item("/items/edit?number=", 1)},
            {"stock history, a sold item", PathOf([](std::mt19937_64& r) {
               return "/items/stock-history?number=" + std::to_string(1 + r() % 20);
             })},
            {"stock history, an unsold item", item("/items/stock-history?number=", 21)},
            {"low stock", fixed("/items/low-stock")},
            {"customers", fixed("/customers")},
            {"customers search \"Sm\"", fixed("/customers?q=Sm")},
            {"Sales page of the day, first page", fixed("/sales")},
            {"Sales page of the day, last page", fixed("/sales?page=" + std::to_string(lastPage))},
            {"report of the day", fixed("/reports?period=day")},
            {"report of the month", fixed("/reports?period=month")},
            {"changes", fixed("/changes")},
            {"tills", fixed("/tills")},
            {"journal state", fixed("/journal")},
            {"transactions CSV of the day", fixed("/reports/transactions.csv?period=day")},
        };
        std::printf("  pages, %d requests a client (ms)\n", pageRequests);
        for (const auto& [what, path] : pages) {
          server.resetPeak();
          const Figures f = Clients(port, pageRequests, path);
          PageRow(what, f, server.memoryMiB("VmHWM"));
          if (f.ms.empty()) status = 1;
        }
      }
      std::printf("load after: %s\n", LoadText().c_str());
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}

}  // namespace
}  // namespace orvo

int main(int argc, char** argv) { return orvo::Main(argc, argv); }
