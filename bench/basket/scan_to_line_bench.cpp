// Scan to line: Enter in the entry box, the item lookup over loopback RPC against the real
// shop server, the priced line appended and the totals panel repainted on a recording canvas.
// Reports the median and the 95th percentile of one scan (target p95 <= 5 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "admin/shop_admin.h"
#include "basket/basket.h"
#include "basket/basket_commands.h"
#include "basket/basket_events.h"
#include "basket/sale.h"
#include "basket/totals_panel.h"
#include "doubles/recording_canvas.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/orvo_client_stub.h"
#include "service/shop_service.h"

namespace orvo {
namespace {

constexpr int kWidth = 1024, kHeight = 712;

const char kItems[] =
    "number,description,category,retail_price,tax_code,stock,sku1,sku2,order_code,stock_picture,"
    "own_picture\n"
    "14,Nails,5,1.00,1,1000000,NAIL,,,0,0\n"
    "15,Coffee beans 1 kg,3,12.49,1,1000000,COF,,,0,0\n"
    "16,Bread,3,1.10,0,1000000,BRD,,,0,0\n";

// The main window's side of the basket: its list and a panel painted on a recording canvas.
class PaintingView : public BasketView {
 public:
  explicit PaintingView(Terminal& t) : t_(t) {}
  void addLine(std::string_view text) override { lines_.emplace_back(text); }
  void deleteLine(int index) override { lines_.erase(lines_.begin() + index); }
  void selectLine(int index) override { selected_ = index; }
  void clearLines() override { lines_.clear(); }
  int selectedLine() const override { return selected_; }
  void repaintTotals() override {
    canvas_.clear();
    PaintTotalsPanel(canvas_, t_, kWidth, kHeight);
  }
  std::size_t drawn() const { return canvas_.ops().size(); }

 private:
  Terminal& t_;
  RecordingCanvas canvas_;
  std::vector<std::string> lines_;
  int selected_ = -1;
};

// No pole display: the sale tells it nothing while it is not in use.
class NoPole : public BasketDisplay {
 public:
  void showPassiveText() override {}
  void showItemLine(std::string_view, double) override {}
};

struct Shop {
  std::filesystem::path dir;
  std::unique_ptr<ShopServer> shop;
  std::unique_ptr<ShopService> service;
  rpc::RpcServer server{rpc::PlainOnLoopback()};
  std::uint16_t port = 0;

  bool start() {
    dir =
        std::filesystem::temp_directory_path() / ("orvo-bench-basket-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "pictures");
    const std::string db = (dir / "shop.db").string();
    if (!CreateShop(db).ok() || !ImportItemsCsv(db, kItems).ok()) return false;
    auto opened = ShopServer::open({db, (dir / "pictures").string()});
    if (!opened.ok()) return false;
    shop = std::move(*opened);
    service = std::make_unique<ShopService>(*shop);
    ServeOrvo(server, *service);
    auto bound = server.listen("127.0.0.1", 0);
    if (!bound.ok()) return false;
    port = *bound;
    return true;
  }
  ~Shop() {
    server.stop();
    service.reset();
    shop.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_ScanToLine(benchmark::State& state) {
  Shop shop;
  if (!shop.start()) {
    state.SkipWithError("cannot start the shop server");
    return;
  }
  OrvoClientStub api;
  if (!api.bind("127.0.0.1:" + std::to_string(shop.port)).ok()) {
    state.SkipWithError("cannot bind");
    return;
  }
  ScriptedUi ui;
  TestServices services;
  services.ui = &ui;
  services.server = &api;
  Terminal t(services);
  t.live.setOption(kOptTax1Charged, 1);
  t.live.setOption(kOptTax1Rate, 1750);
  PaintingView view(t);
  NoPole pole;
  Sale sale{t, view, pole};

  const char* scans[] = {"14", "15", "16"};  // as the entry box hands them over after Enter
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  std::size_t i = 0;
  AddItem(sale, 0, "14");  // first call connects
  for (auto _ : state) {
    if (t.basket.lineCount() >= 399) {
      state.PauseTiming();
      EmptyBasket(sale);
      state.ResumeTiming();
    }
    const int before = t.basket.lineCount();
    const auto start = std::chrono::steady_clock::now();
    AddItem(sale, 0, scans[i++ % 3]);
    const auto end = std::chrono::steady_clock::now();
    if (t.basket.lineCount() != before + 1 || !ui.messages().empty()) {
      state.SkipWithError("the scan did not add a line");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p95_us"] = micros[std::min(micros.size() - 1, micros.size() * 95 / 100)];
  state.counters["panel_ops"] = static_cast<double>(view.drawn());
}
BENCHMARK(BM_ScanToLine)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvo

BENCHMARK_MAIN();
