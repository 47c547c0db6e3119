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

#include "platform/base/status.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/operations.h"

namespace orvo {

// What a server implements: the operations, records in and out.
using OrvoService = OrvoOperations;

// Told of every call once it is answered (its outcome and [out] stub), on the call's thread.
using OrvoCallObserver =
    std::function<void(const rpc::RpcCall& call, const Status& outcome, ByteSpan stubOut)>;

// Adds the Orvo interface to `server` (before it listens); `service` must outlive it.
void ServeOrvo(rpc::RpcServer& server, OrvoService& service, OrvoCallObserver observer = {});

// The dispatch itself, for tests and fuzzing: one call's [in] stub to its [out] stub.
Status DispatchOrvo(OrvoService& service, std::uint16_t opnum, ByteSpan stubIn, Bytes& stubOut);

}  // namespace orvo
