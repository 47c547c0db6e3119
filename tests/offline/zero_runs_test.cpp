#include "offline/zero_runs.h"

#include <gtest/gtest.h>

#include <random>

namespace orvo::testing {
namespace {

using B = std::vector<std::uint8_t>;

B Image(std::size_t n, const std::vector<std::pair<std::size_t, std::uint8_t>>& set) {
  B b(n, 0);
  for (auto [at, v] : set) b[at] = v;
  return b;
}

TEST(ZeroRuns, ImagesComeBackByteForByte) {
  B noise(70000);
  std::mt19937 rng(7);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0 : rng());
  const B cases[] = {
      {},
      B(1874, 0),
      B(1874, 0x41),
      B(70000, 0x41),                       // longer than one run can say
      B(70000, 0),                          // likewise of zeros
      Image(1874, {{0, 1}, {1873, 2}}),     // at both ends
      Image(10, {{1, 1}, {3, 1}, {5, 1}}),  // short zero runs inside a literal
      Image(12, {{0, 9}, {11, 9}}),         // a run of ten zeros between
      noise,
  };
  for (const B& image : cases) {
    const B packed = SqueezeZeros(image);
    B back(image.size(), 0xEE);
    ASSERT_TRUE(UnsqueezeZeros(packed, back)) << image.size();
    EXPECT_EQ(back, image);
  }
  EXPECT_LT(SqueezeZeros(Image(1874, {{0, 1}, {900, 2}})).size(), 20u);
}

TEST(ZeroRuns, RefusesWhatIsNotAnImageOfTheSize) {
  const B good = SqueezeZeros(Image(8, {{0, 5}, {7, 6}}));
  B out(8);
  ASSERT_TRUE(UnsqueezeZeros(good, out));
  B shortOut(7), longOut(9);
  EXPECT_FALSE(UnsqueezeZeros(good, shortOut));
  EXPECT_FALSE(UnsqueezeZeros(good, longOut));
  const B bad[] = {
      {1},                 // half a count
      {5, 0, 1, 2},        // literal longer than what follows
      {0, 0},              // no zero count
      {0, 0, 0xFF, 0xFF},  // zeros past the end of the image
      B(good.begin(), good.end() - 1),
  };
  for (const B& p : bad) EXPECT_FALSE(UnsqueezeZeros(p, out)) << p.size();
}

}  // namespace
}  // namespace orvo::testing
