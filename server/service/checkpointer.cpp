// Passive checkpoints twice a second: they never block readers or the writer; a log grown
// long is restarted, and a quiet server gives its freed memory back.
#include "service/checkpointer.h"

#include <chrono>
#include <cstdint>

#include "store/pg_db.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "store/sqlite_db.h"

namespace orvo {

Checkpointer::Checkpointer(std::string path)
    : path_(std::move(path)), thread_([this] { loop(); }) {}

Checkpointer::~Checkpointer() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

namespace {

// A log this long is copied back even if the writer has to wait for it: under steady sales a
// passive checkpoint never catches up, and the log (and its index in shared memory) would grow
// without end.
constexpr std::int64_t kRestartFrames = 16384;

struct Progress {
  std::int64_t logFrames = -1, checkpointed = -1;
};

Progress Checkpoint(const SqliteDb& db, const char* sql) {
  Progress p;
  auto s = db.prepare(sql);
  if (s.ok() && s->step()) {
    p.logFrames = s->int64(1);
    p.checkpointed = s->int64(2);
  }
  return p;
}

}  // namespace

void Checkpointer::loop() {
  if (IsPostgresTarget(path_)) return;  // PostgreSQL checkpoints by itself
  auto db = SqliteDb::open(path_, SqliteDb::Mode::kReadWrite);
  if (!db.ok()) return;        // the writer's own checkpoint at close still runs
  (void)db->setCacheKiB(256);  // it copies pages, it does not read tables
  std::int64_t lastLog = -1;
  bool trimmed = false;
  std::unique_lock lock(mu_);
  for (;;) {
    const bool stop =
        wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; });
    lock.unlock();
    Progress p = Checkpoint(*db, "PRAGMA wal_checkpoint(PASSIVE)");
    if (p.logFrames >= kRestartFrames) p = Checkpoint(*db, "PRAGMA wal_checkpoint(RESTART)");
    // Nothing written since the last look: a quiet moment to give freed memory back.
    const bool quiet = p.logFrames == lastLog && p.logFrames == p.checkpointed;
    if (!quiet) trimmed = false;
    if (quiet && !trimmed) {
#if defined(__GLIBC__)
      malloc_trim(0);
#endif
      trimmed = true;
    }
    lastLog = p.logFrames;
    lock.lock();
    if (stop) return;
  }
}

}  // namespace orvo
