// Key press to painted line: the real TillWindow on the offscreen platform, the RPC client in
// this process and the orvo-server program on loopback serving a shop of 1 000 000 items.
// Each sample types a random item number into the entry box (not timed), then times from the
// Enter key event to the end of the paint of the basket list that shows the new line (the
// lookup, the line, the totals and every paint the event loop runs until that one). Prints
// the median, p95 and range per round and of all rounds, with the part up to the line being
// in the list, and the machine's load. Target: p95 <= 16.7 ms (one frame at 60 Hz).
//
// Usage: bench_key_to_paint [--shop SHOP.db (default: the scale bench's cached 1M shop)]
//                           [--rounds N] [--lines N]
// Pin it with taskset; the server it starts inherits the CPUs.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../server/bench_support.h"
#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/test_services.h"
#include "platform/system/date_format.h"
#include "platform/ui/qt/qt_ui.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/parameters_record.h"
#include "serverlink/terminal.h"
#include "shell/qt/entry_edit.h"
#include "shell/qt/main_window.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::int64_t kItems = 1000000;

// Notes the end of each paint of the watched widget that shows `lines` rows.
class PaintClockApp : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    const bool paint = event->type() == QEvent::Paint;
    const bool handled = QApplication::notify(receiver, event);
    if (paint && receiver == watched && list != nullptr && list->count() == lines) {
      painted = Clock::now();
      seen = true;
    }
    return handled;
  }
  QObject* watched = nullptr;
  QListWidget* list = nullptr;
  int lines = -1;
  bool seen = false;
  Clock::time_point painted;
};

// orvo-server serving `db` on a loopback port; stopped with the object.
class Server {
 public:
  explicit Server(const std::string& db)
      : server_(std::string(ORVO_BINARY_DIR) + "/bin/orvo-server", db),
        port_(ServingPort(server_.takeOutput())) {}
  int port() const { return port_; }

 private:
  BenchServer server_;
  int port_ = 0;
};

struct Figures {
  std::vector<double> toPaint, toLine;  // microseconds
};

double Pct(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void Print(const char* what, const Figures& f) {
  const auto [lo, hi] = std::minmax_element(f.toPaint.begin(), f.toPaint.end());
  std::printf(
      "  %-10s %6zu  paint p50 %7.0f  p95 %7.0f  range %.0f-%.0f us;  line in list p50 "
      "%6.0f  p95 %6.0f us  %s\n",
      what, f.toPaint.size(), Pct(f.toPaint, 0.5), Pct(f.toPaint, 0.95),
      f.toPaint.empty() ? 0 : *lo, f.toPaint.empty() ? 0 : *hi, Pct(f.toLine, 0.5),
      Pct(f.toLine, 0.95), Pct(f.toPaint, 0.95) <= 16700 ? "met" : "NOT MET");
}

// One window, one basket of `lines` items keyed in by number.
bool Round(PaintClockApp& app, const std::string& address, int lines, std::mt19937_64& rng,
           Figures& out) {
  QtUi ui;
  FixedClock clock{LocalTime{2026, 12, 18, 9, 5, 0, 5}};
  EnglishDateFormatter dates;
  OrvoClientStub api;
  TestServices sys;
  sys.ui = &ui;
  sys.clock = &clock;
  sys.dates = &dates;
  sys.server = &api;
  sys.folder = fs::temp_directory_path() / ("orvo-bench-till-" + std::to_string(getpid()));
  fs::create_directories(sys.folder);
  sys.computerName = "BENCH1";
  auto t = std::make_unique<Terminal>(sys);
  if (!api.bind(address).ok() || !api.getParameters(t->live).ok()) {
    std::fprintf(stderr, "cannot reach the server at %s\n", address.c_str());
    return false;
  }
  t->online = true;
  t->live.operatorNumber = 3;  // logged on (the logon is not what is measured)
  t->live.setOptionLong(kOptPoleInUse, 0);
  t->live.setOptionLong(kOptSoundsOff, 1);
  RecordingDisplay pole;
  TillWindow window(*t, pole, ShellHooks{}, MainWindowOptions{true});
  ui.setMainWindow(&window);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  EntryEdit& entry = window.entry();
  QListWidget& list = window.basketList();
  app.watched = list.viewport();
  app.list = &list;
  for (int n = 0; n < lines; ++n) {
    entry.setFocus();
    QTest::keyClicks(&entry, QString::number(static_cast<qlonglong>(rng() % kItems) + 1));
    QApplication::processEvents();
    app.lines = list.count() + 1;
    app.seen = false;
    const auto t0 = Clock::now();
    QTest::keyClick(&entry, Qt::Key_Return);
    const auto inList = Clock::now();
    while (!app.seen && Clock::now() - t0 < std::chrono::seconds(2))
      QApplication::processEvents(QEventLoop::AllEvents);
    if (!app.seen || list.count() != app.lines) {
      std::fprintf(stderr, "line %d was not painted (list has %d)\n", n + 1, list.count());
      return false;
    }
    out.toLine.push_back(std::chrono::duration<double, std::micro>(inList - t0).count());
    out.toPaint.push_back(std::chrono::duration<double, std::micro>(app.painted - t0).count());
  }
  app.watched = nullptr;
  app.list = nullptr;
  std::error_code ec;
  fs::remove_all(sys.folder, ec);
  return true;
}

int Main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string shop = std::string(ORVO_BINARY_DIR) + "/bench-cache/shop-1m.db";
  int rounds = 5, lines = 200;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--shop" && i + 1 < argc)
      shop = argv[++i];
    else if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--lines" && i + 1 < argc)
      lines = std::clamp(std::atoi(argv[++i]), 1, 390);
  }
  if (!fs::exists(shop) || !fs::exists(shop + ".key")) {
    std::fprintf(stderr,
                 "no shop at %s: run bench_server_scale once to make the 1M-item shop, or name "
                 "one with --shop\n",
                 shop.c_str());
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "bench_key_to_paint";
  char* qtArgv[] = {name, nullptr};
  PaintClockApp app(qtArgc, qtArgv);
  app.setQuitOnLastWindowClosed(false);

  char dirPattern[] = "/tmp/orvo-bench-paint-XXXXXX";
  if (!::mkdtemp(dirPattern)) return 1;
  const fs::path dir(dirPattern);
  const std::string db = (dir / "shop.db").string();
  if (!CopyShopFiles(shop, db)) {
    std::fprintf(stderr, "cannot copy the shop to %s\n", db.c_str());
    return 1;
  }
  ::sync();
  int status = 0;
  {
    Server server(db);
    if (server.port() == 0) {
      std::fprintf(stderr, "the server did not start (its log: %s.log)\n", db.c_str());
      return 1;
    }
    std::printf("key to painted line, %d rounds of %d lines, platform %s, load %s\n", rounds, lines,
                qPrintable(QGuiApplication::platformName()), LoadText().c_str());
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    std::mt19937_64 rng(7);
    Figures all;
    for (int r = 0; r < rounds && status == 0; ++r) {
      Figures f;
      if (!Round(app, address, lines, rng, f)) {
        status = 1;
        break;
      }
      const std::string what = "round " + std::to_string(r + 1);
      Print(what.c_str(), f);
      all.toPaint.insert(all.toPaint.end(), f.toPaint.begin(), f.toPaint.end());
      all.toLine.insert(all.toLine.end(), f.toLine.begin(), f.toLine.end());
    }
    if (status == 0) Print("all", all);
    std::printf("load after: %s\n", LoadText().c_str());
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}

}  // namespace
}  // namespace orvo

int main(int argc, char** argv) { return orvo::Main(argc, argv); }
