// Any bytes as a sale of the offline queue: decoding never crashes, and whatever decodes
// encodes back to the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "offline/offline_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvo;
  Result<OfflineSale> s = DecodeOfflineSale(ByteSpan(data, size));
  if (!s.ok()) return 0;
  const Bytes again = EncodeOfflineSale(*s);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  return 0;
}
