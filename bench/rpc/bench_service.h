// What the plain and TLS RPC benches share: a service that answers the two measured
// operations (0 and 9) as a server would and does nothing else, so the figures are the
// runtime's; every other operation is refused, made from the operation list (a new operation
// needs nothing here); and the stub and wire sizes of an operation.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/status.h"
#include "platform/rpc/fragments.h"
#include "platform/rpc/pdu.h"
#include "serverlink/item_record.h"
#include "serverlink/operations.h"
#include "serverlink/orvo_server_skeleton.h"

namespace orvo {

class UnmeasuredService : public OrvoService {
 public:
  static Status Unused() { return Status::Invalid("not measured"); }
#define ORVO_BENCH_UNUSED_Out (void)out;
#define ORVO_BENCH_UNUSED_InOut (void)req, (void)out;
#define ORVO_BENCH_UNUSED_Both (void)io;
#define ORVO_BENCH_UNUSED_Returns (void)rec, (void)result;
#define ORVO_BENCH_UNUSED(n, e, method, form, Request, Reply, name, wait) \
  ORVO_SIGNATURE(form, method, Request, Reply) override {                 \
    ORVO_BENCH_UNUSED_##form return Unused();                             \
  }
  ORVO_OPERATIONS(ORVO_BENCH_UNUSED)
#undef ORVO_BENCH_UNUSED
};

class BenchService final : public UnmeasuredService {
 public:
  BenchService() { std::memset(&item_, 0x41, sizeof item_); }
  Status itemLookup(const ItemLookupRequest&, ItemRecord& out) override {
    out = item_;
    return Status::Ok();
  }
  Status commitSale(const TransactionRecord&, std::int32_t& result) override {
    result = 21;
    return Status::Ok();
  }

 private:
  ItemRecord item_;
};

// The bytes on the wire of a stub of `stub` bytes: its fragments' headers included.
inline std::size_t WireBytes(std::size_t stub) {
  const std::size_t per = rpc::StubPerFragment(rpc::kTcpFragment);
  const std::size_t frags = stub == 0 ? 1 : (stub + per - 1) / per;
  return stub + frags * rpc::kCallHeaderSize;
}

// The size of operation `op`'s request (or reply) stub.
inline std::size_t StubOf(Op op, bool reply) {
  const Operation& o = OperationOf(op);
  std::vector<std::uint8_t> img(PackedSize(reply ? o.reply : o.request));
  return reply ? EncodeReplyStub(o, img, 0).size() : EncodeRequestStub(o, img).size();
}

}  // namespace orvo
