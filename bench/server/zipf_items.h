// A Zipf pick of item numbers (rank k drawn with weight 1 / k^s), the hot items spread over
// the whole table; plain C++ only, so the lean SQLite reference picks the same items.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace orvo {

class ZipfItems {
 public:
  explicit ZipfItems(std::int64_t items, double s = 0.99) : items_(items), cdf_(items) {
    double sum = 0;
    for (std::int64_t k = 0; k < items; ++k)
      cdf_[k] = sum += 1.0 / std::pow(static_cast<double>(k + 1), s);
    for (double& c : cdf_) c /= sum;
  }
  std::int64_t pick(std::mt19937_64& rng) const {
    const double u = std::uniform_real_distribution<double>(0, 1)(rng);
    const auto rank =
        static_cast<std::uint64_t>(std::lower_bound(cdf_.begin(), cdf_.end(), u) - cdf_.begin());
    return static_cast<std::int64_t>((rank * 2654435761ull) % static_cast<std::uint64_t>(items_)) +
           1;
  }

 private:
  std::int64_t items_;
  std::vector<double> cdf_;
};

}  // namespace orvo
