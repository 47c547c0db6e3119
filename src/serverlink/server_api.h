// The eleven remote operations of the Orvo server as the terminal calls them, plus bind.
// The RPC client (RpcServerApi) implements this over the network; tests use fakes or a real
// server on loopback. A failed call returns Status::Rpc with the Windows RPC status code;
// a refusal by the server is not a failure (the int32 result carries it).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/base/status.h"

namespace orvo {

struct ItemLookupRequest;
struct ItemRecord;
struct CustomerLookupRequest;
struct CustomerRecord;
struct ParametersRecord;
struct PictureChunk;
struct ButtonPage;
struct TransactionRecord;

using CustomerNumberText = std::array<char, 40>;

class ServerApi {
 public:
  virtual ~ServerApi() = default;

  // Compose the string binding for `serverName` and make the binding handle. Failures carry
  // "Unable to form bind." or "Unable to bind." as their message. No connection is made here.
  virtual Status bind(std::string_view serverName) = 0;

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

}  // namespace orvo
