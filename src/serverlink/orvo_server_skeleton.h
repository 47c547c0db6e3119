// The server skeleton of the Orvo interface: a server implements OrvoService (the
// operations of serverlink/operations.h) and ServeOrvo registers it with an RpcServer, which
// then unmarshals each call by the operation table, runs it and marshals the reply.
//
// The virtuals run on the connection threads of the RpcServer, several at once when several
// tills call. Records come in zero-filled where the operation has no input. A non-ok Status
// answers the call with a fault (Status::Rpc(code) sends that fault status).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/base/status.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/operations.h"

namespace orvo {

// What a server implements: the operations, records in and out.
using OrvoService = OrvoOperations;

// Told of every call once it is answered (its outcome and [out] stub), on the call's thread.
using OrvoCallObserver =
    std::function<void(const rpc::RpcCall& call, const Status& outcome, ByteSpan stubOut)>;

// Who sent a call: the enrolled till's name on an authenticated link (empty on a plain one)
// and the peer's "address:port".
struct CallOrigin {
  std::string_view tillName;
  std::string_view peer;
};

// The origin of the call this thread is serving, for the operations that tell tills apart
// (the commits); empty outside a call. Valid while the operation's method runs.
const CallOrigin& ServedCallOrigin();

// Adds the Orvo interface to `server` (before it listens); `service` must outlive it.
void ServeOrvo(rpc::RpcServer& server, OrvoService& service, OrvoCallObserver observer = {});

// The dispatch itself, for tests and fuzzing: one call's [in] stub to its [out] stub.
Status DispatchOrvo(OrvoService& service, std::uint16_t opnum, ByteSpan stubIn, Bytes& stubOut,
                    const CallOrigin& from = {});

}  // namespace orvo
