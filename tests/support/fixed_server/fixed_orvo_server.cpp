// The in-process test server.
#include "fixed_server/fixed_orvo_server.h"

#include <algorithm>
#include <cstring>

#include "platform/rpc/rpc_status.h"
#include "serverlink/record_text.h"

namespace orvo {

// Each record gets its own seed, so bytes of one record showing up in another stand out: item
// starts 1, 14, 27 and customer starts 2, 15, 28. FillPattern writes every byte of the record, so
// the two numbers have to be set after it.
FixedOrvoService::FixedOrvoService() {
  FillPattern(item, 1);
  item.number = 1001;
  FillPattern(customer, 2);
  customer.number = 42;
  FillPattern(parameters, 3);
  WriteText(customerNumber.data(), customerNumber.size(), "1000");
  FillPattern(firstPage, 4);
  FillPattern(nextPage, 5);
}

Status FixedOrvoService::itemLookup(const ItemLookupRequest& req, ItemRecord& out) {
  // The lock covers the count, the kept request and the answer, so a test holding mu sees the
  // three in step.
  std::lock_guard lock(mu);
  ++calls[0];
  receivedItemRequest = req;
  out = item;
  return Status::Ok();
}

Status FixedOrvoService::customerLookup(const CustomerLookupRequest& req, CustomerRecord& out) {
  std::lock_guard lock(mu);
  ++calls[1];
  receivedCustomerRequest = req;
  out = customer;
  return Status::Ok();
}

Status FixedOrvoService::getParameters(ParametersRecord& out) {
  std::lock_guard lock(mu);
  ++calls[2];
  out = parameters;
  return Status::Ok();
}

Status FixedOrvoService::nextCustomerNumber(CustomerNumberText& out) {
  std::lock_guard lock(mu);
  ++calls[3];
  out = customerNumber;
  return Status::Ok();
}

// First call (offset 0): the file size; later calls: the chunk at the offset, 1 = sent.
Status FixedOrvoService::pictureChunk(PictureChunk& io) {
  std::lock_guard lock(mu);
  ++calls[4];
  // io is request and reply in one, so it is kept before the reply overwrites it.
  receivedChunk = io;
  const std::int32_t offset = io.offsetOrSize;
  // Clears the request's bytes, and leaves zeros after a last chunk that is shorter than the
  // buffer.
  std::memset(io.data, 0, sizeof io.data);
  // An offset equal to the size passes and is answered with 1 and no bytes; beyond it the answer
  // is 0.
  if (picture.empty() || offset < 0 || static_cast<std::size_t>(offset) > picture.size()) {
    io.offsetOrSize = 0;
    return Status::Ok();
  }
  // The check above keeps this subtraction from wrapping. With a picture of kChunkSize + 10 bytes,
  // offset 0 returns the total size together with the first kChunkSize bytes, and offset
  // kChunkSize returns 1 and the last 10.
  const std::size_t n = std::min<std::size_t>(PictureChunk::kChunkSize, picture.size() - offset);
  std::memcpy(io.data, picture.data() + offset, n);
  io.offsetOrSize = offset == 0 ? static_cast<std::int32_t>(picture.size()) : 1;
  return Status::Ok();
}

Status FixedOrvoService::firstButtonPage(ButtonPage& io) {
  std::lock_guard lock(mu);
  ++calls[5];
  receivedPage = io;
  io = firstPage;
  return Status::Ok();
}

Status FixedOrvoService::nextButtonPage(ButtonPage& io) {
  std::lock_guard lock(mu);
  ++calls[6];
  receivedPage = io;
  io = nextPage;
  return Status::Ok();
}

Status FixedOrvoService::addCustomer(const CustomerRecord& rec, std::int32_t& result) {
  std::lock_guard lock(mu);
  ++calls[7];
  receivedCustomer = rec;
  result = addResult;
  return Status::Ok();
}

Status FixedOrvoService::amendCustomer(const CustomerRecord& rec, std::int32_t& result) {
  std::lock_guard lock(mu);
  ++calls[8];
  // addCustomer writes the same member, so only calls[7] and calls[8] tell which operation came.
  receivedCustomer = rec;
  result = amendResult;
  return Status::Ok();
}

Status FixedOrvoService::commitSale(const TransactionRecord& rec, std::int32_t& result) {
  std::lock_guard lock(mu);
  ++calls[9];
  receivedSale = rec;
  result = saleResult;
  return Status::Ok();
}

Status FixedOrvoService::commitRefund(const TransactionRecord& rec, std::int32_t& result) {
  std::lock_guard lock(mu);
  ++calls[10];
  receivedRefund = rec;
  result = refundResult;
  return Status::Ok();
}

// The fixed server answers the eleven operations only, as a server without the offline
// operations does.
Status FixedOrvoService::cataloguePage(CataloguePage&) {
  return Status::Rpc(rpc::kNcaOpRangeError, "no such operation");
}
Status FixedOrvoService::operatorLogon(OperatorLogon&) {
  return Status::Rpc(rpc::kNcaOpRangeError, "no such operation");
}
Status FixedOrvoService::forwardSale(const ForwardedSale& sale, std::int32_t& result) {
  std::lock_guard lock(mu);
  // A refused sale changes neither forwards nor receivedForward. The calls array ends at index 10,
  // hence the separate counter.
  if (!forwardsSales) return Status::Rpc(rpc::kNcaOpRangeError, "no such operation");
  ++forwards;
  receivedForward = sale;
  result = forwardResult;
  return Status::Ok();
}

FixedOrvoServer::FixedOrvoServer(rpc::RpcServerOptions options)
    : server_(std::make_unique<rpc::RpcServer>(rpc::PlainOnLoopback(options))) {
  // Operations are registered before listening starts, so no call can arrive ahead of them. Port 0
  // lets the system pick a free one; if listening fails, port_ stays 0 and listening() returns
  // false.
  ServeOrvo(*server_, service);
  auto port = server_->listen("127.0.0.1", 0);
  if (port.ok()) port_ = *port;
}

// Stops the server while service still exists, since its handlers use it. After an explicit stop()
// this is a second call.
FixedOrvoServer::~FixedOrvoServer() { stop(); }

void FixedOrvoServer::stop() { server_->stop(); }

std::string FixedOrvoServer::serverName() const { return "127.0.0.1:" + std::to_string(port_); }

}  // namespace orvo
