// Passive checkpoints twice a second: they never block readers or the writer.
#include "service/checkpointer.h"

#include <chrono>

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

void Checkpointer::loop() {
  auto db = SqliteDb::open(path_, SqliteDb::Mode::kReadWrite);
  if (!db.ok()) return;  // the writer's own checkpoint at close still runs
  std::unique_lock lock(mu_);
  for (;;) {
    const bool stop =
        wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; });
    lock.unlock();
    // Deliberately unchecked: a passive checkpoint that cannot run now (a reader holds the
    // log) runs again half a second later; the commits never wait on it.
    (void)db->exec("PRAGMA wal_checkpoint(PASSIVE)");
    lock.lock();
    if (stop) return;
  }
}

}  // namespace orvo
