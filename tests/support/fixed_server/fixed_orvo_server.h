// An in-process Orvo server for tests: the real RPC server on a loopback port answering the
// eleven operations from records the test fixes, and keeping what the till sent.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rpc/rpc_server.h"
#include "serverlink/button_page.h"
#include "serverlink/catalogue_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/forwarded_sale.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/orvo_server_skeleton.h"
#include "serverlink/parameters_record.h"
#include "serverlink/picture_chunk.h"
#include "serverlink/transaction_record.h"

namespace orvo {

// Fixed answers. Each member is what its operation returns; the `received...` members keep
// the last request of each kind. Guarded by `mu` (calls arrive on server threads).
class FixedOrvoService final : public OrvoService {
 public:
  FixedOrvoService();

  std::mutex mu;
  ItemRecord item{};
  CustomerRecord customer{};
  ParametersRecord parameters{};
  CustomerNumberText customerNumber{};
  Bytes picture;  // the file picture chunks are cut from ("" = no such picture)
  ButtonPage firstPage{}, nextPage{};
  std::int32_t addResult = 0, amendResult = 0, saleResult = 21, refundResult = 21;

  ItemLookupRequest receivedItemRequest{};
  CustomerLookupRequest receivedCustomerRequest{};
  CustomerRecord receivedCustomer{};
  TransactionRecord receivedSale{}, receivedRefund{};
  PictureChunk receivedChunk{};
  ButtonPage receivedPage{};
  std::array<int, 11> calls{};  // calls per opnum
  // Off: forwarded sales answer an operation-range fault, as a server without operation 13.
  bool forwardsSales = false;
  std::int32_t forwardResult = 21;
  ForwardedSale receivedForward{};
  int forwards = 0;

  ORVO_OPERATION_OVERRIDES
};

// The service behind an RpcServer on 127.0.0.1 and a free port.
class FixedOrvoServer {
 public:
  explicit FixedOrvoServer(rpc::RpcServerOptions options = {});
  ~FixedOrvoServer();
  bool listening() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  // The server name a till types to reach it: "127.0.0.1:<port>".
  std::string serverName() const;
  void stop();

  FixedOrvoService service;

 private:
  std::unique_ptr<rpc::RpcServer> server_;
  std::uint16_t port_ = 0;
};

// Records full of distinct bytes, so that a byte out of place shows.
template <typename Record>
void FillPattern(Record& r, std::uint8_t seed) {
  auto* p = reinterpret_cast<std::uint8_t*>(&r);
  for (std::size_t i = 0; i < sizeof(Record); ++i)
    p[i] = static_cast<std::uint8_t>(seed + i * 13 + i / 256);
}

}  // namespace orvo
