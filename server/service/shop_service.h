// The shop's implementation of the operations, behind the server skeleton (ServeOrvo): each
// answered from ShopServer.
#pragma once

#include "serverlink/orvo_server_skeleton.h"
#include "service/shop_server.h"

namespace orvo {

class ShopService final : public OrvoService {
 public:
  explicit ShopService(ShopServer& shop) : shop_(shop) {}

  ORVO_OPERATION_OVERRIDES

 private:
  ShopServer& shop_;
};

}  // namespace orvo
