// Which tills the server takes: a TLS peer is admitted when its certificate's name is an
// enrolled till that is not revoked and its fingerprint is the one enrolled. The table is read
// again at every admission and, by a watcher, twice a second, so that a till revoked by the
// admin command loses its open connections at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/rpc/rpc_server.h"
#include "store/connection.h"

namespace orvo {

class TillRegistry {
 public:
  static Result<std::unique_ptr<TillRegistry>> Open(const std::string& dbPath);
  ~TillRegistry();  // stops the watcher

  Status admit(const rpc::TlsPeer& peer);
  // Till name -> when it was last admitted (UTC), since this registry started.
  std::map<std::string, std::string> lastSeen();
  // Calls `gone` (on the watcher's thread) with the tills that lost their admission.
  void watch(std::function<void(const std::set<std::string>& gone)> gone,
             std::chrono::milliseconds every = std::chrono::milliseconds(500));
  void stop();

 private:
  explicit TillRegistry(Connection c) : db_(std::move(c)) {}
  Result<std::map<std::string, std::string>> read();

  std::mutex mu_;
  Connection db_;
  std::thread watcher_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, std::string> lastSeen_;
};

}  // namespace orvo
