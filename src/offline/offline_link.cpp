// The calls passed on to the server, and what each does when the server is away.
#include "offline/offline_link.h"

#include <cstring>

#include "platform/base/number_text.h"
#include "platform/rpc/rpc_status.h"
#include "serverlink/button_page.h"
#include "serverlink/catalogue_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/forwarded_sale.h"
#include "serverlink/parameters_record.h"
#include "serverlink/picture_chunk.h"
#include "serverlink/remote_call.h"

namespace orvo {

bool IsUnreachable(const Status& s) {
  if (s.code() != Status::Code::kRpc) return s.code() == Status::Code::kIoError;
  return s.rpcStatus() == rpc::kServerUnavailable || s.rpcStatus() == rpc::kCallFailed;
}

OfflineLink::OfflineLink(ServerApi& server, const LocalCatalogue& catalogue, OfflineQueue& queue)
    : server_(server), catalogue_(catalogue), queue_(queue) {}

Status OfflineLink::bind(std::string_view serverName) { return server_.bind(serverName); }

std::string OfflineLink::sign() const {
  const QueueCounts c = queue_.counts();
  if (!offline() && c.waiting == 0) {
    // Kept at the till for the shop to see to: shown as long as they are there.
    if (c.refused == 0) return {};
    return CFormat("%d sale%s refused by the server", c.refused, c.refused == 1 ? "" : "s");
  }
  std::string text =
      CFormat("Offline \x97 %d sale%s waiting", c.waiting, c.waiting == 1 ? "" : "s");
  if (c.refused > 0) text += CFormat(", %d refused by the server", c.refused);
  return text;
}

Status OfflineLink::itemLookup(const ItemLookupRequest& req, ItemRecord& out) {
  if (!offline()) {
    const Status s = server_.itemLookup(req, out);
    if (!IsUnreachable(s)) return s;
    wentOffline();
  }
  Result<ItemRecord> local = catalogue_.lookup(req);
  if (!local.ok()) return local.status();
  out = *local;
  return Status::Ok();
}

// The category buttons: the server's pages while it answers, the copy's once it is away.
// The page goes out and comes back in the same record, so the local answer starts from what
// the till sent, not from what a failed call may have left in it.
template <typename Server, typename Local>
Status OfflineLink::buttonPage(ButtonPage& io, Server&& server, Local&& local) {
  if (!offline()) {
    const ButtonPage sent = io;
    const Status s = server();
    if (!IsUnreachable(s)) return s;
    wentOffline();
    io = sent;
  }
  return local();
}

Status OfflineLink::firstButtonPage(ButtonPage& io) {
  return buttonPage(
      io, [&] { return server_.firstButtonPage(io); },
      [&] { return catalogue_.firstButtonPage(io); });
}
Status OfflineLink::nextButtonPage(ButtonPage& io) {
  return buttonPage(
      io, [&] { return server_.nextButtonPage(io); },
      [&] { return catalogue_.nextButtonPage(io); });
}

template <typename Call>
Status OfflineLink::customerCall(Call&& call) {
  if (!offline()) {
    const Status s = call();
    if (!IsUnreachable(s)) return s;
    wentOffline();
  }
  return OfflineRefusal(kCustomersNeedServer);
}

Status OfflineLink::customerLookup(const CustomerLookupRequest& req, CustomerRecord& out) {
  return customerCall([&] { return server_.customerLookup(req, out); });
}
Status OfflineLink::nextCustomerNumber(CustomerNumberText& out) {
  return customerCall([&] { return server_.nextCustomerNumber(out); });
}
Status OfflineLink::addCustomer(const CustomerRecord& rec, std::int32_t& result) {
  return customerCall([&] { return server_.addCustomer(rec, result); });
}
Status OfflineLink::amendCustomer(const CustomerRecord& rec, std::int32_t& result) {
  return customerCall([&] { return server_.amendCustomer(rec, result); });
}

// The others go to the server as they are.
Status OfflineLink::getParameters(ParametersRecord& out) { return server_.getParameters(out); }
// A button page answered from the copy names pictures the till fetches when it is set to:
// while the server is away the first chunk answers "none to be had", which leaves the file
// the till has as it is (no "Network error" for every page turned).
Status OfflineLink::pictureChunk(PictureChunk& io) {
  const bool first = io.offsetOrSize == 0;
  if (!offline() || !first) {
    const Status s = server_.pictureChunk(io);
    if (!IsUnreachable(s)) return s;
    wentOffline();
    if (!first) return s;  // cut off mid-way: told, and the part written is dropped
  }
  std::memset(io.data, 0, sizeof io.data);
  io.offsetOrSize = 0;
  return Status::Ok();
}
// A commit that cannot reach the server makes the till offline; the commit path then keeps
// the sale in the queue.
Status OfflineLink::commitSale(const TransactionRecord& rec, std::int32_t& result) {
  const Status s = server_.commitSale(rec, result);
  if (IsUnreachable(s)) wentOffline();
  return s;
}
Status OfflineLink::commitRefund(const TransactionRecord& rec, std::int32_t& result) {
  const Status s = server_.commitRefund(rec, result);
  if (IsUnreachable(s)) wentOffline();
  return s;
}
Status OfflineLink::cataloguePage(CataloguePage& io) { return server_.cataloguePage(io); }
Status OfflineLink::operatorLogon(OperatorLogon& out) { return server_.operatorLogon(out); }
Status OfflineLink::forwardSale(const ForwardedSale& sale, std::int32_t& result) {
  return server_.forwardSale(sale, result);
}

}  // namespace orvo
