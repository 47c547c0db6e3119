// Admission of enrolled tills.
#include "service/till_registry.h"

#include <ctime>

#include "shop/till_store.h"
#include "store/utc_stamp.h"

namespace orvo {

Result<std::unique_ptr<TillRegistry>> TillRegistry::Open(const std::string& dbPath) {
  auto c = Connection::open(dbPath, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return c.status();
  return std::unique_ptr<TillRegistry>(new TillRegistry(std::move(c).value()));
}

TillRegistry::~TillRegistry() { stop(); }

Result<std::map<std::string, std::string>> TillRegistry::read() {
  std::lock_guard lock(mu_);
  return ActiveTills(db_);
}

// The name and fingerprint are compared with a fresh read of the table, so a revocation counts
// from the next admission on. A table that cannot be read admits nobody.
Status TillRegistry::admit(const rpc::TlsPeer& peer) {
  auto active = read();
  if (!active.ok())
    return Status::IoError("cannot read the enrolled tills: " + active.status().message());
  auto it = active->find(std::string(peer.commonName));
  if (it == active->end()) return Status::Refused("not an enrolled till (or revoked)");
  if (it->second != peer.fingerprint)
    return Status::Refused("not the certificate the till was enrolled with");
  const std::string stamp = UtcStamp();
  // read() has already released mu_, which is not recursive, so it is taken again here. `it`
  // points into the local copy and stays valid.
  std::lock_guard lock(mu_);
  lastSeen_[it->first] = stamp;
  return Status::Ok();
}

std::map<std::string, std::string> TillRegistry::lastSeen() {
  std::lock_guard lock(mu_);
  return lastSeen_;
}

void TillRegistry::watch(std::function<void(const std::set<std::string>& gone)> gone,
                         std::chrono::milliseconds every) {
  watcher_ = std::thread([this, gone = std::move(gone), every] {
    auto seen = read();
    std::unique_lock lock(mu_);
    while (!stopping_) {
      wake_.wait_for(lock, every);
      if (stopping_) break;
      lock.unlock();
      auto now = read();
      // A failed read is not compared, or a moment's database error would make every till look
      // revoked.
      if (now.ok() && seen.ok()) {
        std::set<std::string> lost;
        for (const auto& [name, fingerprint] : *seen) {
          auto it = now->find(name);
          if (it == now->end() || it->second != fingerprint) lost.insert(name);
        }
        // Called with mu_ released, so the callback may use admit() or lastSeen(). It must not
        // call stop(), which would join its own thread.
        if (!lost.empty()) gone(lost);
      }
      // After a failed read the last good list stays the baseline, so a till revoked meanwhile is
      // still reported.
      if (now.ok()) seen = std::move(now);
      lock.lock();
    }
  });
}

void TillRegistry::stop() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

}  // namespace orvo
