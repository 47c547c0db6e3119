// The demo shop: items in all 18 categories with pictures, customers, operators and the
// shop's settings, made in a new folder.
#pragma once

#include <string>
#include <vector>

#include "platform/base/status.h"
#include "shop/shop_rows.h"

namespace orvo {

struct DemoShop {
  std::string database;                // DIR/shop.db
  std::string pictureFolder;           // DIR/pictures
  std::vector<OperatorRow> operators;  // with their freshly drawn PINs
  std::size_t items = 0, customers = 0, pictures = 0;
};

// Makes DIR (it must not hold a shop yet) with the database, its key file and the pictures.
Result<DemoShop> MakeDemoShop(const std::string& dir);

}  // namespace orvo
