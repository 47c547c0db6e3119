// ShopServer behind the OrvoService skeleton. A database failure of a read answers with a
// fault (the till shows its network error); updates answer with their refusal codes.
#include "service/shop_service.h"

namespace orvo {
namespace {

// Splits a Result into a returned status and an out parameter. On failure `out` keeps its old
// value. T is deduced from both arguments, so the shop's answer and the skeleton's parameter must
// be the same type.
template <typename T>
Status Take(Result<T> r, T& out) {
  if (!r.ok()) return r.status();
  out = *r;
  return Status::Ok();
}

}  // namespace

Status ShopService::itemLookup(const ItemLookupRequest& req, ItemRecord& out) {
  return Take(shop_.itemLookup(req), out);
}
Status ShopService::customerLookup(const CustomerLookupRequest& req, CustomerRecord& out) {
  return Take(shop_.customerLookup(req), out);
}
Status ShopService::getParameters(ParametersRecord& out) {
  return Take(shop_.getParameters(), out);
}
Status ShopService::nextCustomerNumber(CustomerNumberText& out) {
  return Take(shop_.nextCustomerNumber(), out);
}
Status ShopService::pictureChunk(PictureChunk& io) { return shop_.pictureChunk(io); }
Status ShopService::firstButtonPage(ButtonPage& io) { return shop_.firstButtonPage(io); }
Status ShopService::nextButtonPage(ButtonPage& io) { return shop_.nextButtonPage(io); }
Status ShopService::addCustomer(const CustomerRecord& rec, std::int32_t& result) {
  result = shop_.addCustomer(rec);
  return Status::Ok();
}
Status ShopService::amendCustomer(const CustomerRecord& rec, std::int32_t& result) {
  result = shop_.amendCustomer(rec);
  return Status::Ok();
}
Status ShopService::commitSale(const TransactionRecord& rec, std::int32_t& result) {
  result = shop_.commitSale(rec, ServedCallOrigin());
  return Status::Ok();
}
Status ShopService::commitRefund(const TransactionRecord& rec, std::int32_t& result) {
  result = shop_.commitRefund(rec, ServedCallOrigin());
  return Status::Ok();
}
Status ShopService::cataloguePage(CataloguePage& io) { return shop_.cataloguePage(io); }
Status ShopService::operatorLogon(OperatorLogon& out) { return Take(shop_.operatorLogon(), out); }
Status ShopService::forwardSale(const ForwardedSale& sale, std::int32_t& result) {
  result = shop_.forwardSale(sale, ServedCallOrigin());
  // A sale that can be stored is never refused for a failure of the moment.
  if (result == answer::kForwardNotStored)
    return Status::IoError("the shop database failed; the till sends the sale again later");
  return Status::Ok();
}

}  // namespace orvo
