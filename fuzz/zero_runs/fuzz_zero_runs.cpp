// Squeezed item records come back from the till's local catalogue file, which anything may
// have changed: any bytes must be refused or give exactly a record, and a record squeezed
// and unsqueezed again must come back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "offline/zero_runs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> in(data, size);
  std::vector<std::uint8_t> record(1874);
  (void)orvo::UnsqueezeZeros(in, record);  // refused or filled: either is fine

  std::vector<std::uint8_t> back(size, 0xEE);
  if (!orvo::UnsqueezeZeros(orvo::SqueezeZeros(in), back)) std::abort();
  if (size && std::memcmp(back.data(), data, size) != 0) std::abort();
  return 0;
}
