// The back office: HTTPS pages for the shop's owner beside the tills' RPC listener, on the same
// shop database, with the server's certificate from the shop's CA.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/base/status.h"

namespace orvo {
class ShopServer;
}  // namespace orvo

namespace orvo::web {

struct BackOfficeOptions {
  std::string database;
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0 picks a free port
  // Till name -> when it last connected (UTC), from the running server.
  std::function<std::map<std::string, std::string>()> tillsLastSeen;
  // The tills connected now, from the running server.
  std::function<std::set<std::string>()> tillsConnected;
  std::function<void(const std::string&)> log;  // one line per change and sign-in
  // The running server, whose single writer takes the payments on account.
  ShopServer* shop = nullptr;
};

class BackOffice {
 public:
  static Result<std::unique_ptr<BackOffice>> Start(const BackOfficeOptions& options);
  ~BackOffice();  // stops serving
  std::uint16_t port() const;
  void stop();

  struct Impl;

 private:
  explicit BackOffice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvo::web
