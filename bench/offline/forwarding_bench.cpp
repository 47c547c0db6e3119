// Forwarding the offline queue (sales/s): ORVO_BENCH_SALES sales (default 500) kept in a
// fresh queue, then the till's forwarder sends them to an in-process server on loopback RPC,
// one at a time, each marked in the queue's journal, until none waits. Beside it, in the same
// run against the same server: the same sales committed online one after the other (operation
// 9 on one link), the rate a till sells at while the server answers. items_per_second is
// sales per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "admin/shop_admin.h"
#include "offline/local_catalogue.h"
#include "offline/offline_forwarder.h"
#include "offline/offline_link.h"
#include "offline/offline_queue.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/record_text.h"
#include "service/shop_server.h"
#include "service/shop_service.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

// Both benchmarks take their number of sales from here, so their rates compare runs of equal
// length.
int Sales() {
  const char* text = std::getenv("ORVO_BENCH_SALES");
  return text ? std::atoi(text) : 500;
}

// A shop with just the two items that Sale puts on its lines, at the same prices, and with a stock
// far larger than the default run can use up.
struct Shop {
  Shop() {
    std::string pattern = (fs::temp_directory_path() / "orvo-bench-forward-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    db = (dir / "shop.db").string();
    if (!CreateShop(db).ok()) std::abort();
    if (!ImportItemsCsv(db,
                        "number,description,category,retail_price,tax_code,stock\n"
                        "1,Bench tea,3,1.25,0,100000000\n2,Bench cake,3,2.50,0,100000000\n")
             .ok())
      std::abort();
    auto s = ShopServer::open({db, (dir / "pictures").string()});
    if (!s.ok()) std::abort();
    shop = std::move(*s);
    service = std::make_unique<ShopService>(*shop);
    ServeOrvo(server, *service);
    auto p = server.listen("127.0.0.1", 0);
    if (!p.ok()) std::abort();
    name = "127.0.0.1:" + std::to_string(*p);
  }
  ~Shop() {
    // The reverse of the set-up: no more calls, then the service, then the shop it refers to, and
    // the files last.
    server.stop();
    service.reset();
    shop.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::string db, name;
  std::unique_ptr<ShopServer> shop;
  std::unique_ptr<ShopService> service;
  rpc::RpcServer server{rpc::PlainOnLoopback()};
};

// One shop for both benchmarks, built at the first call, so they run against the same server and
// database.
Shop& TheShop() {
  static Shop shop;
  return shop;
}

// A two-line cash sale from till `computer`.
TransactionRecord Sale(const std::string& computer) {
  TransactionRecord b;
  // Clears the fields not set below and the padding too, so records for the same till are equal
  // byte for byte.
  std::memset(&b, 0, sizeof b);
  b.itemNumbers[0] = 1;
  b.itemNumbers[1] = 2;
  WriteText(b.descriptions[0], "Bench tea");
  WriteText(b.descriptions[1], "Bench cake");
  // The amounts must agree with each other: 1.25 + 2.50 = 3.75, which is the total, the subtotal
  // and the cash paid. All three are exact in a float, so no rounding creeps in.
  b.nonTaxable[0] = b.lineTotal[0] = 1.25f;
  b.nonTaxable[1] = b.lineTotal[1] = 2.50f;
  b.count = 2;
  b.totalNonTaxable = b.subtotal = b.grandTotal = b.paidCash = 3.75f;
  b.clerk = 1;
  WriteText(b.paymentType, "Cash");
  WriteText(b.time, "12:00");
  WriteText(b.computerName, computer);
  return b;
}

// Gives BENCH1, BENCH2 and so on. The online run numbers its sales from 1 for each till, so a new
// name keeps them apart from those of an earlier pass; the forwarding run also names its folder
// after it.
std::string NextTill() {
  static std::atomic<int> n{0};
  return "BENCH" + std::to_string(++n);
}

void BM_OnlineCommits(benchmark::State& state) {
  Shop& shop = TheShop();
  OrvoClientStub link;
  if (!link.bind(shop.name).ok()) std::abort();
  const int n = Sales();
  for (auto _ : state) {
    TransactionRecord b = Sale(NextTill());
    for (int i = 0; i < n; ++i) {
      std::int32_t r = 0;
      b.number = i + 1;
      // The call can succeed and the sale still be turned down: a result below 20 counts as a
      // failure here.
      if (!link.commitSale(b, r).ok() || r < 20) {
        state.SkipWithError("commit failed");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Fills a queue with the timer stopped, then times the forwarder from its construction until the
// queue is empty and the link is online again.
void BM_Forwarding(benchmark::State& state) {
  Shop& shop = TheShop();
  const int n = Sales();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string till = NextTill();
    const fs::path folder = shop.dir / till;
    fs::create_directories(folder);
    auto catalogue = LocalCatalogue::Open(folder / kLocalCatalogueFile);
    auto queue = OfflineQueue::Open(folder / kOfflineQueueFolder);
    if (!catalogue.ok() || !queue.ok()) std::abort();
    const TransactionRecord b = Sale(till);
    for (int i = 0; i < n; ++i) {
      OfflineSale s;
      s.record = b;
      // Rises by one per sale, so no two sales in the queue have the same time.
      s.soldAt = 1800000000 + i;
      s.applied = true;
      if (!(*queue)->add(s).ok()) std::abort();
    }
    // Never bound to a server: the link needs a stub to be built on, while the sales travel over
    // the forwarder's own stub.
    OrvoClientStub unused;
    OfflineLink link(unused, **catalogue, **queue);
    // Puts the link in the offline state, whose end the loop below waits for.
    link.wentOffline();
    state.ResumeTiming();
    {
      OfflineForwarder::Options options;
      options.serverName = shop.name;
      options.retry = std::chrono::milliseconds(5);
      // Nothing else is called to set it going; from here this thread just watches. The forwarder
      // refers to the link, so it must be destroyed before the link, which the inner block sees
      // to.
      OfflineForwarder forwarder(std::make_unique<OrvoClientStub>(), link, options);
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      // An empty queue is not enough, as the link must also have left the offline state. The
      // deadline of 120 seconds keeps a stuck forwarder from hanging the run.
      while (((*queue)->counts().waiting > 0 || link.offline()) &&
             std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      // Fewer than n means the deadline passed with sales unsent; more than n means a sale was
      // counted twice.
      if (forwarder.progress().forwarded.load() != n) state.SkipWithError("not each once");
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Real time, since the forwarder and the server work on other threads while this one mostly
// sleeps.
BENCHMARK(BM_OnlineCommits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Forwarding)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace orvo

BENCHMARK_MAIN();
