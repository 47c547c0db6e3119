// Forwarded sales per second (operation 13) beside online commits (operation 9) in the same run
// and shop: tills on loopback RPC each sending sales of 20 lines as fast as answers come
// (synchronous=FULL, group commit, journal on). items_per_second is sales/s; a till that
// forwards its queue in order is the 1-thread figure (1000 waiting sales take 1000 / that).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "admin/shop_admin.h"
#include "bench_support.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/forwarded_sale.h"
#include "serverlink/orvo_client_stub.h"
#include "service/shop_service.h"

namespace orvo {
namespace {

// Members stand in the order MakeShop builds them: the service is built on the server, and the RPC
// server answers from the service. Teardown has to run the other way.
struct Shop {
  std::string dir;
  std::unique_ptr<ShopServer> server;
  std::unique_ptr<ShopService> service;
  std::unique_ptr<rpc::RpcServer> rpc;
  std::string address;
};
Shop g_shop;
// Atomic because benchmark threads take ids at the same time. Both benchmarks draw from it, so an
// id is not reused within the process.
std::atomic<int> g_tillIds{0};

bool MakeShop(Shop& shop) {
  // mkdtemp overwrites the six X characters in place, so the template must be a writable string;
  // afterwards it holds the real folder name.
  std::string tmpl = (std::filesystem::temp_directory_path() / "orvo-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return false;
  shop.dir = tmpl;
  const std::string db = shop.dir + "/shop.db";
  if (!CreateShop(db).ok()) return false;
  // Items 1 to 20, with i % 18 as category: item 17 gets 17, item 18 gets 0 and item 20 gets 2.
  // The stock figure still fits a signed 32-bit integer.
  std::string csv = "number,description,category,retail_price,stock\n";
  for (int i = 1; i <= 20; ++i)
    csv += std::to_string(i) + ",Bench item " + std::to_string(i) + "," + std::to_string(i % 18) +
           ",1.25,2000000000\n";
  if (!ImportItemsCsv(db, csv).ok()) return false;
  auto server = ShopServer::open({db, shop.dir});
  if (!server.ok()) return false;
  shop.server = std::move(*server);
  shop.service = std::make_unique<ShopService>(*shop.server);
  shop.rpc = std::make_unique<rpc::RpcServer>(rpc::PlainOnLoopback());
  ServeOrvo(*shop.rpc, *shop.service);
  // Port 0 lets the system pick a free port, so the address must be built from the port that
  // listen returns.
  auto port = shop.rpc->listen("127.0.0.1", 0);
  if (!port.ok()) return false;
  shop.address = "127.0.0.1:" + std::to_string(*port);
  return true;
}

// Runs once per thread, and again whenever the library retries with more iterations. Each run
// takes a new till id, so its offline numbers can restart at 1.
void BM_ForwardSale20Lines(benchmark::State& state) {
  OrvoClientStub api;
  if (!api.bind(g_shop.address).ok()) {
    state.SkipWithError("bind failed");
    return;
  }
  auto f = std::make_unique<ForwardedSale>();
  // Zeroed first, so that fields not assigned below hold zeros, not leftover heap bytes.
  std::memset(f.get(), 0, sizeof *f);
  f->transaction = *BenchSale20("FWD" + std::to_string(g_tillIds++));
  f->soldAt = 1'796'000'000;
  std::int32_t offline = 0;
  for (auto _ : state) {
    f->offlineNumber = ++offline;
    f->transaction.number = offline;
    std::int32_t r = 0;
    if (!api.forwardSale(*f, r).ok() || r < 21) {
      state.SkipWithError("forward failed");
      // SkipWithError only marks the run as failed; the loop has to be left explicitly.
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
// Wall-clock time, since a till mostly waits for its answer and CPU time would leave that wait out
// of the rate.
BENCHMARK(BM_ForwardSale20Lines)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

// The reference: the same sales committed online by tills of their own.
void BM_CommitSale20Lines(benchmark::State& state) {
  OrvoClientStub api;
  if (!api.bind(g_shop.address).ok()) {
    state.SkipWithError("bind failed");
    return;
  }
  auto sale = BenchSale20("ONL" + std::to_string(g_tillIds++));
  std::int64_t proposed = 1;
  for (auto _ : state) {
    sale->number = proposed;
    std::int32_t r = 0;
    if (!api.commitSale(*sale, r).ok() || r < 21) {
      state.SkipWithError("commit failed");
      break;
    }
    // The answer sets the next proposal: 21 gives 1 and 22 gives 2, so the check above keeps the
    // number at 1 or more.
    proposed = r - 20;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitSale20Lines)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace orvo

int main(int argc, char** argv) {
  if (!orvo::MakeShop(orvo::g_shop)) {
    std::fprintf(stderr, "cannot make the benchmark shop\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Reverse of construction, so nothing outlives what it refers to; the folder goes last, once the
  // server using its database is gone.
  orvo::g_shop.rpc.reset();
  orvo::g_shop.service.reset();
  orvo::g_shop.server.reset();
  std::filesystem::remove_all(orvo::g_shop.dir);
  return 0;
}
