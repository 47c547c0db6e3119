// Import speed: an items CSV of ORVO_BENCH_ITEMS rows (default 1 000 000) imported into a new
// shop in one transaction (parse, check, store, index), beside the same rows inserted into a
// table of the same columns by a bare SQLite loop of one prepared statement (no parsing, no
// indexes): what SQLite alone costs on this machine. Then a customers CSV of
// ORVO_BENCH_CUSTOMERS rows (default 100 000) into a shop that has them all already, each
// replaced. items_per_second is rows stored per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "admin/shop_admin.h"
#include "doubles/temp_folder.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

std::int64_t Rows() {
  const char* text = std::getenv("ORVO_BENCH_ITEMS");
  return text ? std::atoll(text) : 1000000;
}

std::string Description(std::int64_t i) { return "Bench item number " + std::to_string(i); }

const std::string& Csv() {
  static const std::string csv = [] {
    std::string text = "number,description,category,retail_price,cost_price,tax_code,stock,sku1\n";
    for (std::int64_t i = 1; i <= Rows(); ++i) {
      text += std::to_string(i) + "," + Description(i) + "," + std::to_string(i % 18) + "," +
              std::to_string(i % 97) + ".25," + std::to_string(i % 50) + ".10,1," +
              std::to_string(i % 500) + ",SKU" + std::to_string(i) + "\n";
    }
    return text;
  }();
  return csv;
}

std::int64_t Customers() {
  const char* text = std::getenv("ORVO_BENCH_CUSTOMERS");
  return text ? std::atoll(text) : 100000;
}

const std::string& CustomersCsv() {
  static const std::string csv = [] {
    const char* names[] = {"SMITH", "JONES", "BROWN", "TAYLOR", "WILSON", "DAVIES", "EVANS"};
    std::string text = "number,name,road,town,post_code,telephone,balance,terms\n";
    for (std::int64_t i = 1; i <= Customers(); ++i) {
      const std::string n = std::to_string(i);
      text += n + "," + names[i % 7] + " " + static_cast<char>('A' + i % 26) + n + "," + n +
              " HIGH STREET,MILLTOWN,MT" + std::to_string(i % 100) + " 1AB,0123 " + n + "," +
              std::to_string(i % 500) + ".50," + std::to_string(1 + i % 8) + "\n";
    }
    return text;
  }();
  return csv;
}

// A new folder per run, made and removed while the timing is paused.
std::string FreshDir(std::optional<testing_support::TempFolder>& folder) {
  folder.emplace();
  return folder->path().string();
}

void BM_ImportItemsCsv(benchmark::State& state) {
  const std::string& csv = Csv();
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<testing_support::TempFolder> folder;
    const std::string dir = FreshDir(folder);
    if (dir.empty() || !CreateShop(dir + "/shop.db").ok()) {
      state.SkipWithError("cannot make a shop");
      return;
    }
    state.ResumeTiming();
    auto n = ImportItemsCsv(dir + "/shop.db", csv);
    state.PauseTiming();
    if (!n.ok() || static_cast<std::int64_t>(*n) != Rows()) state.SkipWithError("import failed");
    folder.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Rows());
}

void BM_ReimportCustomersCsv(benchmark::State& state) {
  const std::string& csv = CustomersCsv();
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<testing_support::TempFolder> folder;
    const std::string dir = FreshDir(folder);
    if (dir.empty() || !CreateShop(dir + "/shop.db").ok() ||
        !ImportCustomersCsv(dir + "/shop.db", csv).ok()) {
      state.SkipWithError("cannot make a shop");
      return;
    }
    state.ResumeTiming();
    auto n = ImportCustomersCsv(dir + "/shop.db", csv);
    state.PauseTiming();
    if (!n.ok() || static_cast<std::int64_t>(*n) != Customers())
      state.SkipWithError("import failed");
    folder.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Customers());
}

// The reference: the same values through one prepared INSERT in one transaction, WAL and
// synchronous=FULL as the shop has.
void BM_BareSqliteInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<testing_support::TempFolder> folder;
    const std::string dir = FreshDir(folder);
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/bare.db").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE items(number "
                 "INTEGER PRIMARY KEY, description TEXT, category INTEGER, retail_price REAL, "
                 "cost_price REAL, tax_code INTEGER, stock INTEGER, sku1 TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO items VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &s,
                       nullptr);
    state.ResumeTiming();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (std::int64_t i = 1; i <= Rows(); ++i) {
      const std::string description = Description(i);
      const std::string sku = "SKU" + std::to_string(i);
      sqlite3_bind_int64(s, 1, i);
      sqlite3_bind_text(s, 2, description.data(), static_cast<int>(description.size()),
                        SQLITE_TRANSIENT);
      sqlite3_bind_int64(s, 3, i % 18);
      sqlite3_bind_double(s, 4, static_cast<double>(i % 97) + 0.25);
      sqlite3_bind_double(s, 5, static_cast<double>(i % 50) + 0.10);
      sqlite3_bind_int64(s, 6, 1);
      sqlite3_bind_int64(s, 7, i % 500);
      sqlite3_bind_text(s, 8, sku.data(), static_cast<int>(sku.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError("insert failed");
      sqlite3_reset(s);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_finalize(s);
    sqlite3_close(db);
    folder.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Rows());
}

// Wall-clock rates: an import is waited for, whatever the CPU did meanwhile.
BENCHMARK(BM_ImportItemsCsv)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK(BM_ReimportCustomersCsv)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK(BM_BareSqliteInsert)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

}  // namespace
}  // namespace orvo

BENCHMARK_MAIN();
