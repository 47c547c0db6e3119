// The shop server as the RPC skeleton's OrvoService: each operation answered from ShopServer.
#pragma once

#include "serverlink/orvo_service.h"
#include "service/shop_server.h"

namespace orvo {

class ShopService final : public OrvoService {
 public:
  explicit ShopService(ShopServer& shop) : shop_(shop) {}

  Status itemLookup(const ItemLookupRequest& req, ItemRecord& out) override;
  Status customerLookup(const CustomerLookupRequest& req, CustomerRecord& out) override;
  Status getParameters(ParametersRecord& out) override;
  Status nextCustomerNumber(CustomerNumberText& out) override;
  Status pictureChunk(PictureChunk& io) override;
  Status firstButtonPage(ButtonPage& io) override;
  Status nextButtonPage(ButtonPage& io) override;
  Status addCustomer(const CustomerRecord& rec, std::int32_t& result) override;
  Status amendCustomer(const CustomerRecord& rec, std::int32_t& result) override;
  Status commitSale(const TransactionRecord& rec, std::int32_t& result) override;
  Status commitRefund(const TransactionRecord& rec, std::int32_t& result) override;

 private:
  ShopServer& shop_;
};

}  // namespace orvo
