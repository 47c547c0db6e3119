// A shop database of its own in a temporary folder for the link tests, with two items in
// stock, and what the tests read back from it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "admin/shop_admin.h"
#include "doubles/temp_folder.h"
#include "shop/transaction_store.h"
#include "store/connection.h"

namespace orvo::testing {

// A derived SetUp calls this one first and then checks HasFatalFailure(), because a failed ASSERT
// returns only from the function it stands in.
class LinkShop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
    db_ = (dir_ / "shop.db").string();
    ASSERT_TRUE(CreateShop(db_).ok());
    ASSERT_TRUE(ImportItemsCsv(db_,
                               "number,description,category,retail_price,tax_code,stock\n"
                               "201,Tea Towel,3,4.50,0,10\n"
                               "202,Oven Glove,3,6.00,0,10\n")
                    .ok());
  }
  // An existing folder is no error, so asking for the same name again gives a till its earlier
  // files back.
  std::filesystem::path tillFolder(const char* name) {
    const std::filesystem::path f = dir_ / name;
    std::filesystem::create_directories(f);
    return f;
  }
  // Opens a connection per call, so it sees what the server has committed by then. A failed read
  // also comes back as an empty list.
  std::vector<TransactionRow> stored() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto rows = RecentTransactions(*c, 0, true);
    return rows.ok() ? *rows : std::vector<TransactionRow>{};
  }
  // Gives -1 when the item has no stock row, which keeps it apart from an item sold down to 0.
  std::int64_t stock(std::int64_t item) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto q = c->sqlite()->prepare("SELECT stock FROM item_stock WHERE number = ?1");
    q->bind(1, item);
    return q->step() ? q->int64(0) : -1;
  }

  testing_support::TempFolder folder_;
  // Empty until SetUp has run, like db_.
  std::filesystem::path dir_;
  std::string db_;
};

}  // namespace orvo::testing
