// Dispatch of Orvo calls to an OrvoService, by the operation table.
#include "serverlink/orvo_server_skeleton.h"

#include <memory>

#include "platform/rpc/ndr.h"
#include "platform/rpc/rpc_server.h"
#include "platform/rpc/rpc_status.h"
#include "serverlink/button_page.h"
#include "serverlink/catalogue_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/forwarded_sale.h"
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
  // Zeroed, so that a member the method leaves unset goes out as zero and not as old heap
  // contents.
  auto out = std::make_unique<Out>();
  Status st = DecodeRequestStub(op, stubIn, ImageOf(*in));
  // A stub that does not decode returns here, before the method can see the partly filled record.
  if (!st.ok()) return st;
  st = (s.*Fn)(*in, *out);
  if (!st.ok()) return st;
  // The 0 only fills the parameter: these operations return no long, so it is not written.
  stubOut = EncodeReplyStub(op, ImageOf(*out), 0);
  return Status::Ok();
}

template <typename Out, Status (OrvoService::*Fn)(Out&)>
Status OutOnly(OrvoService& s, const Operation& op, ByteSpan stubIn, Bytes& stubOut) {
  auto out = std::make_unique<Out>();
  // The request span is empty, but decoding still matters: it refuses a stub that carries any
  // bytes.
  Status st = DecodeRequestStub(op, stubIn, {});
  if (!st.ok()) return st;
  st = (s.*Fn)(*out);
  if (!st.ok()) return st;
  stubOut = EncodeReplyStub(op, ImageOf(*out), 0);
  return Status::Ok();
}

template <typename Io, Status (OrvoService::*Fn)(Io&)>
Status Both(OrvoService& s, const Operation& op, ByteSpan stubIn, Bytes& stubOut) {
  // One record serves both ways, so what the method leaves untouched goes back to the caller as it
  // came.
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
  // Two outcomes are kept apart: a refusal comes back in `result` with an ok status and is encoded
  // as a reply, while a non-ok status leaves stubOut without one.
  st = (s.*Fn)(*in, result);
  if (!st.ok()) return st;
  stubOut = EncodeReplyStub(op, {}, result);
  return Status::Ok();
}

using Serve = Status (*)(OrvoService&, const Operation&, ByteSpan, Bytes&);

// By opnum, in the order of the operation list.
#define ORVO_SERVE_Out(method, Request, Reply) OutOnly<Reply, &OrvoService::method>
#define ORVO_SERVE_InOut(method, Request, Reply) InOut<Request, Reply, &OrvoService::method>
// Request and Reply are the same record in these rows, so one of them is enough.
#define ORVO_SERVE_Both(method, Request, Reply) Both<Reply, &OrvoService::method>
#define ORVO_SERVE_Returns(method, Request, Reply) Returns<Request, &OrvoService::method>
#define ORVO_SERVE(n, e, method, form, Request, Reply, name, wait) \
  ORVO_SERVE_##form(method, Request, Reply),
// Each row adds one handler at the position of its opnum, so this table and Operations() can be
// indexed with the same number.
constexpr Serve kServe[kOperationCount] = {ORVO_OPERATIONS(ORVO_SERVE)};
#undef ORVO_SERVE

// Each connection thread serves one call at a time.
thread_local const CallOrigin* served = nullptr;

// What ServedCallOrigin() answers while an operation's method runs.
struct Serving {
  // Keeps the address only, so `from` must outlive this object. The earlier pointer is put back on
  // every way out of the scope, which also keeps a nested dispatch on the same thread correct.
  explicit Serving(const CallOrigin& from) : before(served) { served = &from; }
  ~Serving() { served = before; }
  const CallOrigin* before;
};

// Operations 7 to 10 whose record arrives in fragments: decoded from each fragment as it
// comes, straight into the record.
template <typename In, Status (OrvoService::*Fn)(const In&, std::int32_t&)>
class ReturnsIncoming final : public rpc::RpcIncomingCall {
 public:
  // The reader writes into *in_, so in_ has to exist first. Members are initialized in the order
  // of their declaration, so in_ must stay declared above reader_.
  ReturnsIncoming(OrvoService& s, const Operation& op, const OrvoCallObserver& observer)
      : service_(s),
        op_(op),
        observer_(observer),
        in_(std::make_unique_for_overwrite<In>()),
        reader_(op.request, ImageOf(*in_)) {}
  bool add(ByteSpan piece) override { return reader_.add(piece); }
  // The observer is told of every outcome, a record that arrived incomplete included. It runs
  // after run() has returned, when ServedCallOrigin() no longer gives this call's origin.
  Status finish(const rpc::RpcCall& call, Bytes& stubOut) override {
    const CallOrigin from{call.tillName, call.peer};
    Status st = run(from, stubOut);
    if (observer_) observer_(call, st, stubOut);
    return st;
  }

 private:
  Status run(const CallOrigin& from, Bytes& stubOut) {
    // The record was never zeroed, so the method must not run until the reader has filled all of
    // it.
    if (!reader_.complete()) return Status::Rpc(rpc::kFaultBadStubData, "bad request stub");
    Serving serving(from);
    std::int32_t result = 0;
    Status st = (service_.*Fn)(*in_, result);
    if (!st.ok()) return st;
    stubOut = EncodeReplyStub(op_, {}, result);
    return Status::Ok();
  }

  // These three are references: the service comes from the caller of ServeOrvo, the operation from
  // the static table, and the observer from the shared copy the interface holds.
  OrvoService& service_;
  const Operation& op_;
  const OrvoCallObserver& observer_;
  std::unique_ptr<In> in_;
  rpc::NdrStreamReader reader_;
};

// Gives every record type the same plain function signature, so that the constructors can sit in
// one table.
template <typename In, Status (OrvoService::*Fn)(const In&, std::int32_t&)>
std::unique_ptr<rpc::RpcIncomingCall> TakeReturns(OrvoService& s, const Operation& op,
                                                  const OrvoCallObserver& observer) {
  return std::make_unique<ReturnsIncoming<In, Fn>>(s, op, observer);
}

using Take = std::unique_ptr<rpc::RpcIncomingCall> (*)(OrvoService&, const Operation&,
                                                       const OrvoCallObserver&);

// Records in by value are taken from their fragments; the other requests are small and
// joined.
#define ORVO_TAKE_Out(method, Request, Reply) nullptr
#define ORVO_TAKE_InOut(method, Request, Reply) nullptr
#define ORVO_TAKE_Both(method, Request, Reply) nullptr
#define ORVO_TAKE_Returns(method, Request, Reply) TakeReturns<Request, &OrvoService::method>
#define ORVO_TAKE(n, e, method, form, Request, Reply, name, wait) \
  ORVO_TAKE_##form(method, Request, Reply),
// Non-null for the Returns rows only, which are opnums 7 to 10 and 13; callers must test an entry
// before calling it.
constexpr Take kTake[kOperationCount] = {ORVO_OPERATIONS(ORVO_TAKE)};
#undef ORVO_TAKE

}  // namespace

const CallOrigin& ServedCallOrigin() {
  // Static, so that the reference handed out between calls stays valid.
  static const CallOrigin kNone;
  return served != nullptr ? *served : kNone;
}

Status DispatchOrvo(OrvoService& service, std::uint16_t opnum, ByteSpan stubIn, Bytes& stubOut,
                    const CallOrigin& from) {
  // Guards the index into both tables. With 14 rows the last valid opnum is 13, and 14 is answered
  // with the range error.
  if (opnum >= kOperationCount) return Status::Rpc(rpc::kNcaOpRangeError, "no such operation");
  // Set before the handler runs and undone on return, so the origin is available to the method but
  // not to the observer called later.
  Serving serving(from);
  return kServe[opnum](service, Operations()[opnum], stubIn, stubOut);
}

void ServeOrvo(rpc::RpcServer& server, OrvoService& service, OrvoCallObserver observer) {
  // Shared by both ways in; lives as long as the interface.
  auto told = std::make_shared<const OrvoCallObserver>(std::move(observer));
  // Registers two ways in: the first takes a call whose stub is already whole, the second offers
  // an object that decodes the record fragment by fragment. Both report to the same observer, each
  // after its own path has produced the outcome.
  server.addInterface(
      {kOrvoInterface, kOperationCount,
       [&service, told](const rpc::RpcCall& call, Bytes& stubOut) {
         Status s =
             DispatchOrvo(service, call.opnum, call.stub, stubOut, {call.tillName, call.peer});
         // The observer is optional, and calling an empty std::function would throw.
         if (*told) (*told)(call, s, stubOut);
         return s;
       },
       [&service, told](std::uint16_t opnum) -> std::unique_ptr<rpc::RpcIncomingCall> {
         // The range test comes first because it protects the table access. Null is also the
         // answer for the forms that have no fragment decoder.
         if (opnum >= kOperationCount || !kTake[opnum]) return nullptr;
         return kTake[opnum](service, Operations()[opnum], *told);
       }});
}

}  // namespace orvo
