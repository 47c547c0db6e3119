// Pool of read connections.
#include "service/reader_pool.h"

#include <sched.h>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "store/pg_db.h"

namespace orvo {

namespace {

// The cores this process may run on (a service pinned to some has only those).
std::size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<std::size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// PostgreSQL connections are the database server's to limit: none are held idle.
ReaderPool::Limits Kept(ReaderPool::Limits limits, const std::string& path) {
  if (IsPostgresTarget(path)) limits.warm = 0;
  return limits;
}

}  // namespace

std::size_t ReaderPool::DefaultReaders() { return std::max<std::size_t>(4, 2 * UsableCores()); }

std::size_t ReaderPool::DefaultWarm() { return UsableCores(); }

ReaderPool::ReaderPool(std::string path) : ReaderPool(std::move(path), Limits{}) {}

ReaderPool::ReaderPool(std::string path, Limits limits)
    : path_(std::move(path)), limits_(Kept(limits, path_)), closer_([this] { closeIdle(); }) {}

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
      auto c = std::move(idle_.back().c);
      idle_.pop_back();
      return Lease(this, std::move(c));
    }
    ++open_;
  }
  auto c = openReader();
  if (!c.ok()) {
    {
      std::lock_guard lock(mu_);
      --open_;
    }
    freed_.notify_one();
    return c.status();
  }
  return Lease(this, std::move(c).value());
}

Result<std::unique_ptr<Connection>> ReaderPool::openReader() const {
  // The writer has already migrated the schema; readers only read.
  auto c = Connection::open(path_, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return c.status();
  if (Status s = c->db().setCacheKiB(limits_.cacheKiB); !s.ok()) return s;
  // SQLite reads the schema now, not in the first call that borrows the reader.
  if (c->sqlite() != nullptr) {
    if (Status s = c->db().exec("SELECT 1 FROM sqlite_schema LIMIT 1"); !s.ok()) return s;
    if (limits_.spillToFiles) {
      if (Status s = c->db().exec("PRAGMA temp_store=FILE"); !s.ok()) return s;
    }
  }
  return std::make_unique<Connection>(std::move(c).value());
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
  const auto tick = std::max(std::chrono::milliseconds(50), limits_.idle / 4);
  std::unique_lock lock(mu_);
  while (!stopping_) {
    stop_.wait_for(lock, tick, [this] { return stopping_; });
    std::vector<Idle> closing;
    const auto cutoff = Clock::now() - limits_.idle;
    // The least recently used are at the front; the warm readers stay.
    auto stale = std::find_if(idle_.begin(), idle_.end(),
                              [cutoff](const Idle& i) { return i.since > cutoff; });
    const std::size_t keep = std::min(limits_.warm, idle_.size());
    const auto closable = static_cast<std::ptrdiff_t>(std::min<std::size_t>(
        static_cast<std::size_t>(stale - idle_.begin()), idle_.size() - keep));
    std::move(idle_.begin(), idle_.begin() + closable, std::back_inserter(closing));
    idle_.erase(idle_.begin(), idle_.begin() + closable);
    open_ -= closing.size();
    // Warm readers left idle keep their connection and statements, not their pages.
    bool released = false;
    for (auto it = idle_.begin(); it != idle_.end() && it->since <= cutoff; ++it) {
      if (it->released) continue;
      if (const SqliteDb* db = it->c->sqlite()) db->releaseMemory();
      it->released = released = true;
    }
    if (closing.empty() && !released) continue;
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
