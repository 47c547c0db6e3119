// Commit throughput of the shop server: tills on loopback RPC each committing sales of 20
// lines as fast as answers come (synchronous=FULL, group commit). items_per_second is sales/s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "admin/shop_admin.h"
#include "bench_shop.h"
#include "bench_support.h"
#include "doubles/temp_folder.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/record_text.h"
#include "service/shop_service.h"

namespace orvo {
namespace {

struct Shop {
  testing_support::TempFolder folder;
  std::string dir;
  std::unique_ptr<ShopServer> server;
  std::unique_ptr<ShopService> service;
  std::unique_ptr<rpc::RpcServer> rpc;
  std::string address;
};
// The same shop twice, with its journal and (for reference, in the same run) without.
Shop* g_shops[2] = {};
// Atomic because the threads of a run draw names at the same time. It is not reset between runs,
// so a later run continues the numbering instead of reusing a till name.
std::atomic<int> g_tillIds{0};

bool MakeShop(Shop& shop, bool journal) {
  shop.dir = shop.folder.path().string();
  if (shop.dir.empty()) return false;
  // ORVO_BENCH_DB names an empty PostgreSQL database to measure instead of a SQLite file.
  const char* pg = std::getenv("ORVO_BENCH_DB");
  const std::string db = pg && *pg ? pg : shop.dir + "/shop.db";
  ::setenv("ORVO_SHOP_FILES", (shop.dir + "/shop.db").c_str(), 1);
  if (!MakeBenchShop(db, kBenchSaleLines, 2000000000).ok()) return false;
  ShopServer::Options shopOptions{db, shop.dir};
  shopOptions.journal = journal;
  auto server = ShopServer::open(shopOptions);
  if (!server.ok()) return false;
  shop.server = std::move(*server);
  shop.service = std::make_unique<ShopService>(*shop.server);
  // Every bench till connects from loopback: lift the per-address cap above the 64 tills.
  rpc::RpcServerOptions options = rpc::PlainOnLoopback();
  options.maxPerAddress = 256;
  shop.rpc = std::make_unique<rpc::RpcServer>(options);
  ServeOrvo(*shop.rpc, *shop.service);
  auto port = shop.rpc->listen("127.0.0.1", 0);
  if (!port.ok()) return false;
  shop.address = "127.0.0.1:" + std::to_string(*port);
  return true;
}

std::unique_ptr<TransactionRecord> Sale20() {
  return BenchSale20("BENCH" + std::to_string(g_tillIds++));
}

// range(0): 1 with the journal, 0 without.
void BM_CommitSale20Lines(benchmark::State& state) {
  Shop* shop = g_shops[state.range(0)];
  OrvoClientStub api;
  if (!api.bind(shop->address).ok()) {
    state.SkipWithError("bind failed");
    return;
  }
  auto sale = Sale20();
  std::int64_t proposed = 1;
  for (auto _ : state) {
    sale->number = proposed;
    std::int32_t r = 0;
    if (!api.commitSale(*sale, r).ok() || r < 21) {
      state.SkipWithError("commit failed");
      break;
    }
    proposed = r - 20;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitSale20Lines)
    ->ArgName("journal")
    ->Arg(1)
    ->Arg(0)
    ->Threads(1)
    ->Threads(8)
    ->Threads(64)
    ->UseRealTime()
    ->MinTime(2.0);

// The same commits called in the process, without RPC: what the database side alone allows.
void BM_CommitSale20LinesInProcess(benchmark::State& state) {
  Shop* shop = g_shops[state.range(0)];
  auto sale = Sale20();
  std::int64_t proposed = 1;
  for (auto _ : state) {
    sale->number = proposed;
    const std::int32_t r = shop->server->commitSale(*sale);
    if (r < 21) {
      state.SkipWithError("commit failed");
      break;
    }
    proposed = r - 20;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitSale20LinesInProcess)
    ->ArgName("journal")
    ->Arg(1)
    ->Arg(0)
    ->Threads(1)
    ->Threads(64)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace orvo

int main(int argc, char** argv) {
  orvo::Shop with, without;
  if (!orvo::MakeShop(with, true) || !orvo::MakeShop(without, false)) {
    std::fprintf(stderr, "cannot make the benchmark shops\n");
    return 1;
  }
  orvo::g_shops[0] = &without;
  orvo::g_shops[1] = &with;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (orvo::Shop* shop : {&with, &without}) {
    std::printf("largest group commit (journal %s): %zu sales\n", shop == &with ? "on" : "off",
                shop->server->commitQueue().largestBatch());
    shop->rpc.reset();
    shop->service.reset();
    shop->server.reset();
  }
  return 0;
}
