// The first catalogue copy of a shop of ORVO_BENCH_ITEMS items (default 1 000 000): an
// in-process server on loopback RPC, a fresh local catalogue, SyncCatalogue from start to
// end. Beside it, in the same run and on the same shop: the pages fetched and thrown away
// (what the server and the link cost) and the same pages stored from memory (what the local
// store costs). items_per_second is items copied per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "admin/shop_admin.h"
#include "offline/catalogue_sync.h"
#include "offline/local_catalogue.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/orvo_client_stub.h"
#include "service/shop_server.h"
#include "service/shop_service.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

// Reads the environment afresh at each call. The shop's contents, the check in BM_FirstCopy and
// the reported rates all go by this count, so the variable must keep its value for the whole run.
// Text that does not start with a number counts as 0.
std::int64_t Rows() {
  const char* text = std::getenv("ORVO_BENCH_ITEMS");
  return text ? std::atoll(text) : 1000000;
}

// A server over a new temporary folder. A step that fails in the constructor aborts the process,
// since no figure could be had without the shop.
struct Shop {
  Shop() {
    // mkdtemp replaces the X's in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "orvo-bench-copy-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    db = (dir / "shop.db").string();
    if (!CreateShop(db).ok()) std::abort();
    std::string csv =
        "number,description,category,retail_price,cost_price,tax_code,stock,sku1,order_code\n";
    for (std::int64_t i = 1; i <= Rows(); ++i) {
      // Item 100, for example, gives the row 100,Bench item number
      // 100,10,3.25,0.10,1,100,SKU100,OC100: category 100 % 18 = 10, retail 100 % 97 = 3 and cost
      // 100 % 50 = 0 before the pence.
      csv += std::to_string(i) + ",Bench item number " + std::to_string(i) + "," +
             std::to_string(i % 18) + "," + std::to_string(i % 97) + ".25," +
             std::to_string(i % 50) + ".10,1," + std::to_string(i % 500) + ",SKU" +
             std::to_string(i) + ",OC" + std::to_string(i) + "\n";
    }
    if (!ImportItemsCsv(db, csv).ok()) std::abort();
    auto s = ShopServer::open({db, (dir / "pictures").string()});
    if (!s.ok()) std::abort();
    shop = std::move(*s);
    service = std::make_unique<ShopService>(*shop);
    ServeOrvo(server, *service);
    // Port 0 lets the system pick a free one; the port it picked comes back in p and goes into
    // name.
    auto p = server.listen("127.0.0.1", 0);
    if (!p.ok()) std::abort();
    name = "127.0.0.1:" + std::to_string(*p);
  }
  ~Shop() {
    // The server stops first because its calls run in the service, which in turn works on the
    // shop. The folder goes last, once the shop that uses its files is gone.
    server.stop();
    service.reset();
    shop.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::string db, name;
  std::unique_ptr<ShopServer> shop;
  std::unique_ptr<ShopService> service;
  rpc::RpcServer server;
};

// Built at the first call and shared by the three benchmarks, so the import is paid once. Each
// benchmark calls it ahead of its timed loop.
Shop& TheShop() {
  static Shop shop;
  return shop;
}

// Removes the database together with SQLite's write-ahead log and shared-memory files, as a log
// left behind could be taken for part of the new database. Removing a file that does not exist is
// no error, so the first run passes too.
fs::path FreshCatalogue(const char* name) {
  const fs::path file = TheShop().dir / name;
  for (const char* tail : {"", "-wal", "-shm"}) fs::remove(file.string() + tail);
  return file;
}

void BM_FirstCopy(benchmark::State& state) {
  Shop& shop = TheShop();
  for (auto _ : state) {
    state.PauseTiming();
    auto local = LocalCatalogue::Open(FreshCatalogue("copy.db"));
    OrvoClientStub link;
    if (!local.ok() || !link.bind(shop.name).ok()) std::abort();
    state.ResumeTiming();
    auto r = SyncCatalogue(link, **local, {shop.dir / "orvc.key", {}});
    // A copy that ends without an error but with fewer or more items than the shop holds is a
    // failure as well.
    if (!r.ok() || r->state.items != Rows()) state.SkipWithError("copy failed");
  }
  state.SetItemsProcessed(state.iterations() * Rows());
}

void BM_PagesOnly(benchmark::State& state) {
  Shop& shop = TheShop();
  OrvoClientStub link;
  if (!link.bind(shop.name).ok()) std::abort();
  auto page = std::make_unique<CataloguePage>();
  for (auto _ : state) {
    std::int64_t after = 0, items = 0;
    for (;;) {
      *page = CataloguePage{};
      // The page is request and reply in one: since and after go in, and count, items and more
      // come back. It is therefore reset before each call.
      page->since = CataloguePage::kFullCopy;
      page->after = after;
      if (!link.cataloguePage(*page).ok()) std::abort();
      items += page->count;
      if (!page->more) break;
      // Paging goes by item number: if a page ends at item 500, the next request asks for what
      // follows 500. A page with more set must hold at least one item, or the index would be -1.
      after = page->items[page->count - 1].number;
    }
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(state.iterations() * Rows());
}

// The pages are fetched in a static initialiser, once per process and before the timed loop, so
// the figure holds the storing alone. The whole catalogue stays in memory until the process ends.
void BM_StoreOnly(benchmark::State& state) {
  Shop& shop = TheShop();
  // The pages once, from the server, held in memory.
  static std::vector<std::unique_ptr<CataloguePage>> pages = [&] {
    std::vector<std::unique_ptr<CataloguePage>> all;
    OrvoClientStub link;
    if (!link.bind(shop.name).ok()) std::abort();
    std::int64_t after = 0;
    for (;;) {
      auto p = std::make_unique<CataloguePage>();
      p->since = CataloguePage::kFullCopy;
      p->after = after;
      if (!link.cataloguePage(*p).ok()) std::abort();
      const bool more = p->more;
      // An empty page has no last item to read, so after keeps its value.
      if (p->count) after = p->items[p->count - 1].number;
      all.push_back(std::move(p));
      if (!more) break;
    }
    return all;
  }();
  for (auto _ : state) {
    state.PauseTiming();
    auto local = LocalCatalogue::Open(FreshCatalogue("store.db"));
    if (!local.ok()) std::abort();
    state.ResumeTiming();
    // Stored in the order they were fetched, which is the order a real copy would see.
    for (const auto& p : pages) {
      if (!(*local)->storeFullPage(*p).ok()) std::abort();
    }
  }
  state.SetItemsProcessed(state.iterations() * Rows());
}

// Real time, because the server works in the same process on other threads and the CPU time of
// this thread would leave out the waiting for it.
BENCHMARK(BM_FirstCopy)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PagesOnly)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StoreOnly)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace orvo

BENCHMARK_MAIN();
