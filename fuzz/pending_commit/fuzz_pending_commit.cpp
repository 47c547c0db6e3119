// Any bytes as pending.dat: decoding never crashes, and whatever decodes encodes back to the
// same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "payment/pending_commit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvo;
  Result<PendingCommit> c = DecodePendingCommit(ByteSpan(data, size));
  if (!c.ok()) return 0;
  const Bytes again = EncodePendingCommit(*c);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  return 0;
}
