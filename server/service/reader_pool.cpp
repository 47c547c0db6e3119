// Pool of read connections.
#include "service/reader_pool.h"

namespace orvo {

Result<ReaderPool::Lease> ReaderPool::borrow() {
  {
    std::lock_guard lock(mu_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(this, std::move(c));
    }
  }
  // The writer has already migrated the schema; readers only read.
  auto c = Connection::open(path_, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return c.status();
  return Lease(this, std::make_unique<Connection>(std::move(c).value()));
}

void ReaderPool::giveBack(std::unique_ptr<Connection> c) {
  std::lock_guard lock(mu_);
  if (idle_.size() < 256) idle_.push_back(std::move(c));
}

}  // namespace orvo
