// The server skeleton of the Orvo interface: a server implements OrvoService (one virtual
// per operation, records in and out) and ServeOrvo registers it with an RpcServer, which
// then unmarshals each call by the operation table, runs it and marshals the reply.
//
// The virtuals run on the connection threads of the RpcServer, several at once when several
// tills call. Records come in zero-filled where the operation has no input. A non-ok Status
// answers the call with a fault (Status::Rpc(code) sends that fault status).
#pragma once

#include <cstdint>

#include "platform/base/status.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/server_api.h"

namespace orvo {

class OrvoService {
 public:
  virtual ~OrvoService() = default;
  virtual Status itemLookup(const ItemLookupRequest& req, ItemRecord& out) = 0;              // 0
  virtual Status customerLookup(const CustomerLookupRequest& req, CustomerRecord& out) = 0;  // 1
  virtual Status getParameters(ParametersRecord& out) = 0;                                   // 2
  virtual Status nextCustomerNumber(CustomerNumberText& out) = 0;                            // 3
  virtual Status pictureChunk(PictureChunk& io) = 0;                                         // 4
  virtual Status firstButtonPage(ButtonPage& io) = 0;                                        // 5
  virtual Status nextButtonPage(ButtonPage& io) = 0;                                         // 6
  virtual Status addCustomer(const CustomerRecord& rec, std::int32_t& result) = 0;           // 7
  virtual Status amendCustomer(const CustomerRecord& rec, std::int32_t& result) = 0;         // 8
  virtual Status commitSale(const TransactionRecord& rec, std::int32_t& result) = 0;         // 9
  virtual Status commitRefund(const TransactionRecord& rec, std::int32_t& result) = 0;       // 10
};

// Adds the Orvo interface to `server` (before it listens); `service` must outlive it.
void ServeOrvo(rpc::RpcServer& server, OrvoService& service);

// The dispatch itself, for tests and fuzzing: one call's [in] stub to its [out] stub.
Status DispatchOrvo(OrvoService& service, std::uint16_t opnum, ByteSpan stubIn, Bytes& stubOut);

}  // namespace orvo
