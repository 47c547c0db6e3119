// The shop the commit benches sell from (apart from bench_support.h, which benches without
// the server's libraries include too).
#pragma once

#include <cstdint>
#include <string>

#include "admin/shop_admin.h"

namespace orvo {

// A new shop at `db` (a file or a PostgreSQL address) with items 1..`count`, "Bench item N"
// in category N % 18 at 1.25, each with `stock` in stock: what BenchSale20 sells.
inline Status MakeBenchShop(const std::string& db, int count, std::int64_t stock) {
  if (Status s = CreateShop(db); !s.ok()) return Status::Invalid("init: " + s.message());
  std::string csv = "number,description,category,retail_price,stock\n";
  for (int i = 1; i <= count; ++i)
    csv += std::to_string(i) + ",Bench item " + std::to_string(i) + "," + std::to_string(i % 18) +
           ",1.25," + std::to_string(stock) + "\n";
  if (auto n = ImportItemsCsv(db, csv); !n.ok())
    return Status::Invalid("import: " + n.status().message());
  return Status::Ok();
}

}  // namespace orvo
