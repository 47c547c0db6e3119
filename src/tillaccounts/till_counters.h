// The ten till counters of the day, kept as doubles and saved in orvc.cfg.
#pragma once

#include <array>

namespace orvo {

struct TillCounters {
  enum Index : int {
    kCashSales = 0,
    kChequeSales,
    kEftSales,
    kCashRefunds,
    kChequeRefunds,
    kEftRefunds,
    kAccount1,
    kAccount2,
    kAccount3,
    kPettyCash,
  };
  std::array<double, 10> value{};
  double& operator[](int i) { return value[static_cast<std::size_t>(i)]; }
  double operator[](int i) const { return value[static_cast<std::size_t>(i)]; }
};

}  // namespace orvo
