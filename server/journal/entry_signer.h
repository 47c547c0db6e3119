// Signs a batch's entries on a few threads of its own as soon as each entry's hash is known:
// Ed25519 costs ~12 us an entry, which the single writer thread would otherwise spend between
// a batch's last job and its COMMIT.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "journal/journal_entry.h"
#include "journal/journal_key.h"

namespace orvo::journal {

class EntrySigner {
 public:
  EntrySigner(const JournalKey& key, int threads);
  ~EntrySigner();
  EntrySigner(const EntrySigner&) = delete;
  EntrySigner& operator=(const EntrySigner&) = delete;

  // Forgets the batch before (waiting for a helper still signing one of its hashes).
  void begin();
  // Queues one hash of the batch; a helper starts on it at once.
  void add(const Hash& hash);
  // The signatures of every hash added since begin(), in order; the caller signs those no
  // helper has taken yet.
  std::vector<Signature> finish();

 private:
  struct Slot {
    Hash hash;
    Signature signature;
  };
  void work();
  // Signs the next untaken slot; false when none is left. Called and returns with mu_ held.
  bool signNext(std::unique_lock<std::mutex>& lock);

  const JournalKey& key_;
  std::mutex mu_;
  std::condition_variable wake_, done_;
  std::deque<Slot> slots_;  // references stay valid while more are added
  std::size_t next_ = 0, signed_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvo::journal
