// Any bytes as the records a till sends: the first byte picks the operation, the rest fills
// the record. Lookups, pictures and pages run against a small shop; sales, refunds and
// customers go through the checks and the replay fingerprint, forwarded sales through the checks
// of a forward (none stored, to keep runs fast).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "admin/shop_admin.h"
#include "service/forwarded_sales.h"
#include "service/record_convert.h"
#include "service/shop_server.h"

namespace {

// Sends each input to one shop server call or record conversion, picked by its first byte. The
// shop is built on the first run in a fresh temporary directory and kept for the whole process, so
// later runs share its database and pictures; a setup step that reports failure aborts. The
// remaining bytes are laid over a zeroed record of the chosen type before the call.
orvo::ShopServer* Shop() {
  static std::unique_ptr<orvo::ShopServer> shop = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "orvo-fuzz-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    const std::string db = dir + "/shop.db";
    if (!orvo::CreateShop(db).ok()) std::abort();
    std::string csv = "number,description,category,stock,sku1,order_code,own_picture\n";
    for (int i = 1; i <= 30; ++i) {
      // Item 19 becomes "19,Item 19,1,5,SKU19,C19,1": the category wraps at 18 and odd numbers get
      // own_picture 1.
      csv += std::to_string(i) + ",Item " + std::to_string(i) + "," + std::to_string(i % 18) +
             ",5,SKU" + std::to_string(i) + ",C" + std::to_string(i) + "," + std::to_string(i % 2) +
             "\n";
    }
    if (!orvo::ImportItemsCsv(db, csv).ok()) std::abort();
    if (!orvo::ImportCustomersCsv(db, "number,name\n1,SMITH JOHN\n2,JONES MARY\n").ok())
      std::abort();
    std::filesystem::create_directory(dir + "/pictures");
    std::ofstream(dir + "/pictures/m1.bmp") << std::string(4321, 'x');
    auto s = orvo::ShopServer::open({db, dir + "/pictures"});
    if (!s.ok()) std::abort();
    return std::move(*s);
  }();
  return shop.get();
}

// The zeroing makes a short input repeatable: 10 bytes set the first 10 and the rest stay zero.
// Input beyond sizeof(Record) is dropped.
template <typename Record>
std::unique_ptr<Record> Fill(const std::uint8_t* data, std::size_t size) {
  auto r = std::make_unique<Record>();
  std::memset(r.get(), 0, sizeof(Record));
  std::memcpy(r.get(), data, std::min(size, sizeof(Record)));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  orvo::ShopServer* shop = Shop();
  const std::uint8_t op = data[0] % 9;
  ++data;
  --size;
  switch (op) {
    case 0:
      (void)shop->itemLookup(*Fill<orvo::ItemLookupRequest>(data, size));
      break;
    case 1:
      (void)shop->customerLookup(*Fill<orvo::CustomerLookupRequest>(data, size));
      break;
    case 2:
      (void)shop->pictureChunk(*Fill<orvo::PictureChunk>(data, size));
      break;
    case 3:
      (void)shop->firstButtonPage(*Fill<orvo::ButtonPage>(data, size));
      break;
    case 4:
      (void)shop->nextButtonPage(*Fill<orvo::ButtonPage>(data, size));
      break;
    case 5:
    case 6: {
      auto rec = Fill<orvo::TransactionRecord>(data, size);
      orvo::TransactionRow row;
      if (orvo::FromTransactionRecord(*rec, op == 6, row) &&
          row.lines.size() != static_cast<std::size_t>(rec->lineCount())) {
        std::abort();
      }
      (void)orvo::TransactionFingerprint(*rec);
      break;
    }
    case 8: {
      auto rec = Fill<orvo::ForwardedSale>(data, size);
      orvo::TransactionRow row;
      if (orvo::FromTransactionRecord(rec->transaction, rec->refund == 1, row)) {
        // What a forward refuses is refused whatever the server holds; a sale it takes has a
        // time of sale that can be written.
        if (!orvo::RefusalOfForward(*rec, row) && !orvo::UtcSecondsText(rec->soldAt)) std::abort();
      }
      break;
    }
    default: {
      orvo::CustomerRow row;
      (void)orvo::FromCustomerRecord(*Fill<orvo::CustomerRecord>(data, size), row);
      break;
    }
  }
  return 0;
}
