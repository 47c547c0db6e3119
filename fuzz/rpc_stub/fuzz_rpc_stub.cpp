// Fuzzes stub decoding of every operation's request and reply: byte 0 picks the operation,
// byte 1 the direction, the rest is the stub. A stub that decodes must re-encode to the same
// length with the same bytes, except padding, which is written as zeros; gathered in pieces
// from the record, the same bytes as when joined; decoded from pieces as fragments bring
// them, the same record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rpc/ndr.h"
#include "platform/rpc/ndr_layout.h"
#include "serverlink/operations.h"

using namespace orvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Operation& op = Operations()[data[0] % kOperationCount];
  const bool reply = data[1] & 1;
  ByteSpan stub(data + 2, size - 2);
  std::vector<std::uint8_t> image(PackedSize(reply ? op.reply : op.request));
  std::int32_t result = 0;
  Status s = reply ? DecodeReplyStub(op, stub, image, result) : DecodeRequestStub(op, stub, image);
  if (!reply && !op.request.empty()) {
    // Taken in pieces as fragments bring them (cut by byte 1), the same record, or the same
    // refusal.
    std::vector<std::uint8_t> streamed(image.size());
    rpc::NdrStreamReader r(op.request, streamed);
    const std::size_t cut = 1 + data[1] * 37u;
    bool fits = true;
    for (std::size_t at = 0; fits && at < stub.size(); at += cut)
      fits = r.add(stub.subspan(at, std::min(cut, stub.size() - at)));
    if (fits && r.complete() != s.ok()) __builtin_trap();
    if (!fits && s.ok()) __builtin_trap();
    if (s.ok() && streamed != image) __builtin_trap();
  }
  if (!s.ok()) return 0;
  const Bytes again = reply ? EncodeReplyStub(op, image, result) : EncodeRequestStub(op, image);
  if (again.size() != stub.size()) __builtin_trap();
  if (!reply && !op.request.empty()) {  // the gathered form is the same bytes
    std::vector<ByteSpan> pieces;
    if (!rpc::NdrPieces(op.request, image, pieces)) __builtin_trap();
    Bytes joined;
    for (ByteSpan p : pieces) joined.insert(joined.end(), p.begin(), p.end());
    if (joined != again) __builtin_trap();
  }
  for (std::size_t i = 0; i < again.size(); ++i)
    if (again[i] != stub[i] && again[i] != 0) __builtin_trap();
  std::vector<std::uint8_t> back(image.size());
  std::int32_t result2 = 0;
  Status s2 =
      reply ? DecodeReplyStub(op, again, back, result2) : DecodeRequestStub(op, again, back);
  if (!s2.ok() || back != image || result2 != result) __builtin_trap();
  return 0;
}
