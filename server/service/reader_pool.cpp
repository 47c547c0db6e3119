// Pool of read connections.
#include "service/reader_pool.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvo {

// hardware_concurrency may return 0 when the count is unknown; that is taken as one core and gives
// 4. Eight cores give 16.
std::size_t ReaderPool::DefaultReaders() {
  return std::max<std::size_t>(4, 2 * std::max(1u, std::thread::hardware_concurrency()));
}

ReaderPool::ReaderPool(std::string path) : ReaderPool(std::move(path), Limits{}) {}

// The closing thread starts last because `closer_` is the last member declared; closeIdle uses the
// others at once.
ReaderPool::ReaderPool(std::string path, Limits limits)
    : path_(std::move(path)), limits_(limits), closer_([this] { closeIdle(); }) {}

ReaderPool::~ReaderPool() {
  {
    // Set under the lock, so the closing thread cannot miss it between its test and its wait.
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  stop_.notify_all();
  closer_.join();
}

Result<ReaderPool::Lease> ReaderPool::borrow() {
  {
    std::unique_lock lock(mu_);
    freed_.wait(lock, [this] { return !idle_.empty() || open_ < limits_.readers; });
    if (!idle_.empty()) {
      // Takes the most recently used reader, so that surplus ones age and get closed.
      auto c = std::move(idle_.back().c);
      idle_.pop_back();
      return Lease(this, std::move(c));
    }
    // Reserves the place before the slow open, which runs without the lock; a failure returns it
    // below.
    ++open_;
  }
  // The writer has already migrated the schema; readers only read.
  auto c = Connection::open(path_, SqliteDb::Mode::kReadWrite);
  if (c.ok()) {
    if (Status s = c->db().setCacheKiB(limits_.cacheKiB); !s.ok()) c = s;
  }
  if (!c.ok()) {
    {
      std::lock_guard lock(mu_);
      --open_;
    }
    freed_.notify_one();
    return c.status();
  }
  return Lease(this, std::make_unique<Connection>(std::move(c).value()));
}

std::size_t ReaderPool::open() const {
  std::lock_guard lock(mu_);
  return open_;
}

void ReaderPool::giveBack(std::unique_ptr<Connection> c) {
  {
    std::lock_guard lock(mu_);
    // The time is taken under the lock, which keeps idle_ sorted by age as closeIdle expects.
    idle_.push_back(Idle{std::move(c), Clock::now()});
  }
  freed_.notify_one();
}

void ReaderPool::closeIdle() {
  // With 5000 ms idle it looks every 1250 ms.
  const auto tick = std::max(std::chrono::milliseconds(50), limits_.idle / 4);
  std::unique_lock lock(mu_);
  while (!stopping_) {
    stop_.wait_for(lock, tick, [this] { return stopping_; });
    std::vector<Idle> closing;
    const auto cutoff = Clock::now() - limits_.idle;
    // The least recently used are at the front.
    auto stale = std::find_if(idle_.begin(), idle_.end(),
                              [cutoff](const Idle& i) { return i.since > cutoff; });
    std::move(idle_.begin(), stale, std::back_inserter(closing));
    idle_.erase(idle_.begin(), stale);
    open_ -= closing.size();
    if (closing.empty()) continue;
    // Closing happens unlocked, so borrowers need not wait for it.
    lock.unlock();
    closing.clear();
#if defined(__GLIBC__)
    // Give the closed readers' memory back to the system, not only to the allocator.
    malloc_trim(0);
#endif
    freed_.notify_all();
    lock.lock();
  }
}

}  // namespace orvo
