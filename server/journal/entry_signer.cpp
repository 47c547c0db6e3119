// The writer signs too at the flush, so a batch never waits for a helper that is not running.
#include "journal/entry_signer.h"

namespace orvo::journal {

EntrySigner::EntrySigner(const JournalKey& key, int threads) : key_(key) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

EntrySigner::~EntrySigner() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool EntrySigner::signNext(std::unique_lock<std::mutex>& lock) {
  if (next_ >= slots_.size()) return false;
  Slot& slot = slots_[next_++];
  lock.unlock();
  slot.signature = key_.sign(slot.hash);
  lock.lock();
  if (++signed_ == slots_.size()) done_.notify_all();
  return true;
}

void EntrySigner::work() {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || next_ < slots_.size(); });
    if (stopping_) return;
    while (signNext(lock)) {
    }
  }
}

void EntrySigner::begin() {
  std::unique_lock lock(mu_);
  done_.wait(lock, [&] { return signed_ == next_; });
  slots_.clear();
  next_ = signed_ = 0;
}

void EntrySigner::add(const Hash& hash) {
  {
    std::lock_guard lock(mu_);
    slots_.push_back({hash, {}});
  }
  wake_.notify_one();
}

std::vector<Signature> EntrySigner::finish() {
  std::unique_lock lock(mu_);
  while (signNext(lock)) {
  }
  done_.wait(lock, [&] { return signed_ == slots_.size(); });
  std::vector<Signature> out;
  out.reserve(slots_.size());
  for (const Slot& s : slots_) out.push_back(s.signature);
  slots_.clear();
  next_ = signed_ = 0;
  return out;
}

}  // namespace orvo::journal
