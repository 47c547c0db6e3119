// A small shop in a temporary folder: items in a few categories, customers, pictures of
// chosen sizes, and the server over it. Records are built here the way a till fills them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "admin/shop_admin.h"
#include "doubles/temp_folder.h"
#include "pg_test_server.h"
#include "serverlink/record_text.h"
#include "service/shop_server.h"
#include "shop/shop_rows.h"

namespace orvo::testing {

// A new shop's database for a test whose files go to `dir`: a file there, or on the
// PostgreSQL backend a new database (its keys and certificates then go to `dir` too).
// Empty when PostgreSQL is not available.
inline std::string ShopDatabase(const std::string& dir) {
  if (!PostgresBackend()) return dir + "/shop.db";
  PgTestServer& pg = PgTestServer::Get();
  if (!pg.up()) return {};
  ::setenv("ORVO_SHOP_FILES", (dir + "/shop.db").c_str(), 1);
  return pg.createDatabase();
}

inline void DropShopDatabase(const std::string& db) {
  if (PostgresBackend() && !db.empty()) PgTestServer::Get().dropDatabase(db);
}

// Items 1-12 are in category 3, 13-20 in category 5; 21 is out of stock; names chosen so that
// description and SKU searches have several matches.
inline const char kItemsCsv[] =
    "number,description,category,retail_price,tax_code,stock,sku1,sku2,order_code,stock_picture,"
    "own_picture\n"
    "1,Apple Juice,3,1.20,1,10,AJ-001,5000001,ORD1,1,0\n"
    "2,apple pie,3,2.50,1,10,AP-002,5000002,ORD2,2,1\n"
    "3,Apricot Jam,3,1.80,0,10,,5000003,ORD3,0,0\n"
    "4,Banana,3,0.20,0,100,BAN,5000004,ORD4,0,0\n"
    "5,Bread,3,1.10,0,10,,5000005,Code-5,0,0\n"
    "6,Butter,3,1.90,0,10,,5000006,ORD6,0,0\n"
    "7,Cheese,3,3.10,0,10,,5000007,ORD7,0,0\n"
    "8,Cream,3,1.00,0,10,,5000008,ORD8,0,0\n"
    "9,Dates,3,2.00,0,10,,5000009,ORD9,0,0\n"
    "10,Eggs,3,2.20,0,10,,5000010,ORD10,0,0\n"
    "11,Figs,3,2.40,0,10,,5000011,ORD11,0,0\n"
    "12,Apple Cider,3,3.00,1,10,AC-012,5000012,ORD12,0,0\n"
    "13,Hammer,5,9.00,1,5,HAM,,,0,0\n"
    "14,Nails,5,1.00,1,500,NAIL,,,0,0\n"
    "15,Saw,5,12.00,1,2,SAW,,,0,0\n"
    "16,Screws,5,1.50,1,300,SCR,,,0,0\n"
    "17,Drill,5,45.00,1,1,DRL,,,0,0\n"
    "18,Glue,5,2.00,1,20,GLU,,,0,0\n"
    "19,Tape,5,1.20,1,20,TAP,,,0,0\n"
    "20,Pliers,5,6.00,1,4,PLI,,,0,0\n"
    "21,Ladder,5,60.00,1,0,LAD,,,0,0\n";

inline const char kCustomersCsv[] =
    "number,name,road,town,credit_limit,balance,terms,tax_code\n"
    "1,SMITH JOHN,1 HIGH ST,MILLTOWN,1000,100.00,2,1\n"
    "2,SMITHERS ANNE,2 LOW ST,MILLTOWN,500,0,1,1\n"
    "3,JONES MARY,3 MID ST,BROOKVILLE,2000,0,3,0\n"
    "5,BLACKSMITH LTD,5 FORGE RD,MILLTOWN,5000,0,4,1\n";

class ShopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<testing_support::TempFolder>();  // a new one each SetUp
    dir_ = folder_->path().string();
    ASSERT_FALSE(dir_.empty());
    db_ = ShopDatabase(dir_);
    if (db_.empty()) GTEST_SKIP() << PgTestServer::Get().why();
    pictures_ = dir_ + "/pictures";
    std::filesystem::create_directory(pictures_);
    ASSERT_TRUE(CreateShop(db_).ok());
    auto items = ImportItemsCsv(db_, kItemsCsv);
    ASSERT_TRUE(items.ok()) << items.status().message();
    auto customers = ImportCustomersCsv(db_, kCustomersCsv);
    ASSERT_TRUE(customers.ok()) << customers.status().message();
    ASSERT_TRUE(SetOperator(db_, OperatorRow{1, "Administrator", "1234", false}).ok());
    ASSERT_TRUE(SetOperator(db_, OperatorRow{3, "Alice", "987654321", false}).ok());
    open();
  }
  void TearDown() override {
    shop_.reset();
    DropShopDatabase(db_);
    folder_.reset();
  }
  void open() {
    shop_.reset();
    ShopServer::Options options{db_, pictures_};
    options.log = [this](const std::string& line) {
      std::lock_guard lock(logMu_);
      log_.push_back(line);
    };
    options.clockMs = [this]() -> std::int64_t {
      if (const std::int64_t set = nowMs_; set != 0) return set;
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
    auto s = ShopServer::open(options);
    ASSERT_TRUE(s.ok()) << s.status().message();
    shop_ = std::move(*s);
  }
  std::vector<std::string> logLines() {
    std::lock_guard lock(logMu_);
    return log_;
  }
  void writePicture(const std::string& name, std::size_t size) {
    std::ofstream out(pictures_ + "/" + name, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 7 + 3));
  }

  std::unique_ptr<testing_support::TempFolder> folder_;
  std::string dir_, db_, pictures_;
  std::unique_ptr<ShopServer> shop_;
  std::atomic<std::int64_t> nowMs_{0};  // the server's clock; 0: the system's
  std::mutex logMu_;
  std::vector<std::string> log_;  // the server's log lines
};

// A sale as a till sends it: one line per unit, totals summed, stamped.
inline std::unique_ptr<TransactionRecord> Sale(std::initializer_list<std::int64_t> items,
                                               const char* computer = "TILL1",
                                               std::int64_t proposed = 1, float price = 1.0f) {
  auto t = std::make_unique<TransactionRecord>();
  std::memset(t.get(), 0, sizeof *t);
  int i = 0;
  for (std::int64_t item : items) {
    t->itemNumbers[i] = item;
    WriteText(t->descriptions[i], "Line " + std::to_string(item));
    t->nonTaxable[i] = price;
    t->lineTotal[i] = price;
    ++i;
  }
  t->count = i;
  t->totalNonTaxable = price * static_cast<float>(i);
  t->subtotal = t->totalNonTaxable;
  t->grandTotal = t->totalNonTaxable;
  t->paidCash = t->grandTotal;
  t->number = proposed;
  t->clerk = 1;
  WriteText(t->time, "10:15");
  WriteText(t->date, "Fri 18 Dec 26");
  WriteText(t->paymentType, "Cash");
  WriteText(t->computerName, computer);
  return t;
}

// A customer record as the new-customer form fills it.
inline CustomerRecord NewCustomerRecord(std::int64_t number, const char* name = "NEW CUSTOMER") {
  CustomerRecord rec;
  std::memset(&rec, 0, sizeof rec);
  rec.number = number;
  WriteText(rec.name, name);
  WriteText(rec.town, "MILLTOWN");
  rec.group = 1;
  rec.terms = 1;
  rec.taxCode = 1;
  rec.creditLimit = 2000;
  rec.balance = 25;
  return rec;
}

inline std::unique_ptr<TransactionRecord> Refund(std::initializer_list<std::int64_t> items,
                                                 int form, int faulty,
                                                 const char* computer = "TILL1",
                                                 std::int64_t proposed = 1) {
  auto t = Sale(items, computer, proposed);
  WriteText(t->paymentType, "Refund");
  t->refundForm = form;
  t->refundFaulty = faulty;
  return t;
}

}  // namespace orvo::testing
