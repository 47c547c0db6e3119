// Signs many entries at once on a few threads of its own: Ed25519 costs ~12 us an entry, which
// the single writer thread would otherwise spend between a batch's last job and its COMMIT.
#pragma once

#include <atomic>
#include <condition_variable>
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

  // Fills in every entry's signature of its hash; returns when all are signed.
  void signAll(std::vector<Entry>& entries);

 private:
  void work();
  void signFrom(std::vector<Entry>& entries);

  const JournalKey& key_;
  std::mutex mu_;
  std::condition_variable wake_, done_;
  std::vector<Entry>* job_ = nullptr;
  std::atomic<std::size_t> next_{0};
  std::size_t finished_ = 0;
  std::uint64_t generation_ = 0;
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvo::journal
