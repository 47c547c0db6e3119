// Dispatch of Orvo calls to an OrvoService, by the operation table.
#include "serverlink/orvo_server_skeleton.h"

#include <memory>

#include "platform/rpc/rpc_status.h"
#include "serverlink/button_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/operations.h"
#include "serverlink/parameters_record.h"
#include "serverlink/picture_chunk.h"
#include "serverlink/transaction_record.h"

namespace orvo {
namespace {

// Operations with an [in] record and an [out] record (distinct, or the same one).
// Records that decoding fills whole are not zeroed first; [out]-only ones are.
template <typename In, typename Out, Status (OrvoService::*Fn)(const In&, Out&)>
Status InOut(OrvoService& s, const Operation& op, ByteSpan stubIn, Bytes& stubOut) {
  auto in = std::make_unique_for_overwrite<In>();
  auto out = std::make_unique<Out>();
  Status st = DecodeRequestStub(op, stubIn, ImageOf(*in));
  if (!st.ok()) return st;
  st = (s.*Fn)(*in, *out);
  if (!st.ok()) return st;
  stubOut = EncodeReplyStub(op, ImageOf(*out), 0);
  return Status::Ok();
}

template <typename Out, Status (OrvoService::*Fn)(Out&)>
Status OutOnly(OrvoService& s, const Operation& op, ByteSpan stubIn, Bytes& stubOut) {
  auto out = std::make_unique<Out>();
  Status st = DecodeRequestStub(op, stubIn, {});
  if (!st.ok()) return st;
  st = (s.*Fn)(*out);
  if (!st.ok()) return st;
  stubOut = EncodeReplyStub(op, ImageOf(*out), 0);
  return Status::Ok();
}

template <typename Io, Status (OrvoService::*Fn)(Io&)>
Status Both(OrvoService& s, const Operation& op, ByteSpan stubIn, Bytes& stubOut) {
  auto io = std::make_unique_for_overwrite<Io>();
  Status st = DecodeRequestStub(op, stubIn, ImageOf(*io));
  if (!st.ok()) return st;
  st = (s.*Fn)(*io);
  if (!st.ok()) return st;
  stubOut = EncodeReplyStub(op, ImageOf(*io), 0);
  return Status::Ok();
}

template <typename In, Status (OrvoService::*Fn)(const In&, std::int32_t&)>
Status Returns(OrvoService& s, const Operation& op, ByteSpan stubIn, Bytes& stubOut) {
  auto in = std::make_unique_for_overwrite<In>();
  Status st = DecodeRequestStub(op, stubIn, ImageOf(*in));
  if (!st.ok()) return st;
  std::int32_t result = 0;
  st = (s.*Fn)(*in, result);
  if (!st.ok()) return st;
  stubOut = EncodeReplyStub(op, {}, result);
  return Status::Ok();
}

using Serve = Status (*)(OrvoService&, const Operation&, ByteSpan, Bytes&);

// By opnum, in the order of the operation list.
#define ORVO_SERVE_Out(method, Request, Reply) OutOnly<Reply, &OrvoService::method>
#define ORVO_SERVE_InOut(method, Request, Reply) InOut<Request, Reply, &OrvoService::method>
#define ORVO_SERVE_Both(method, Request, Reply) Both<Reply, &OrvoService::method>
#define ORVO_SERVE_Returns(method, Request, Reply) Returns<Request, &OrvoService::method>
#define ORVO_SERVE(n, e, method, form, Request, Reply, name, wait) \
  ORVO_SERVE_##form(method, Request, Reply),
constexpr Serve kServe[kOperationCount] = {ORVO_OPERATIONS(ORVO_SERVE)};
#undef ORVO_SERVE

// Each connection thread serves one call at a time.
thread_local const CallOrigin* served = nullptr;

}  // namespace

const CallOrigin& ServedCallOrigin() {
  static const CallOrigin kNone;
  return served != nullptr ? *served : kNone;
}

Status DispatchOrvo(OrvoService& service, std::uint16_t opnum, ByteSpan stubIn, Bytes& stubOut,
                    const CallOrigin& from) {
  if (opnum >= kOperationCount) return Status::Rpc(rpc::kNcaOpRangeError, "no such operation");
  struct Serving {
    explicit Serving(const CallOrigin& from) : before(served) { served = &from; }
    ~Serving() { served = before; }
    const CallOrigin* before;
  } serving(from);
  return kServe[opnum](service, Operations()[opnum], stubIn, stubOut);
}

void ServeOrvo(rpc::RpcServer& server, OrvoService& service, OrvoCallObserver observer) {
  server.addInterface(
      {kOrvoInterface, kOperationCount,
       [&service, observer = std::move(observer)](const rpc::RpcCall& call, Bytes& stubOut) {
         Status s =
             DispatchOrvo(service, call.opnum, call.stub, stubOut, {call.tillName, call.peer});
         if (observer) observer(call, s, stubOut);
         return s;
       }});
}

}  // namespace orvo
