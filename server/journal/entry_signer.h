// Signs a batch's entries on helper threads of its own while the batch goes on: Ed25519 costs
// ~12 us an entry, which the single writer thread would otherwise spend before its COMMIT.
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

  // Queues `e` (its hash known) for a helper to sign; `e` must stay where it is until
  // finish() or cancel() has returned. The first entry of a batch wakes the helpers.
  void add(Entry& e);
  // Ends the batch: signs what no helper has taken yet and waits for the rest, so that every
  // added entry is signed.
  void finish();
  // Ends the batch without its signatures: forgets the queued entries and waits for those
  // being signed.
  void cancel();

 private:
  void work();
  // Takes the first queued entry and signs it with the lock released.
  void signFirst(std::unique_lock<std::mutex>& lock);

  const JournalKey& key_;
  std::mutex mu_;
  std::condition_variable wake_, done_;
  std::deque<Entry*> queue_;
  bool open_ = false;  // a batch is going on: the helpers look for entries
  int signing_ = 0;    // entries being signed now
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvo::journal
