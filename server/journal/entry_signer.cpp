// Helpers are woken once a few entries wait, not for each one: a wake-up costs the writer a
// system call, and a helper signs what has gathered in one go.
#include "journal/entry_signer.h"

#include <algorithm>

namespace orvo::journal {
namespace {
constexpr std::size_t kWakeAt = 4;
}  // namespace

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

void EntrySigner::signFirst(std::unique_lock<std::mutex>& lock) {
  Entry* e = queue_.front();
  queue_.pop_front();
  ++signing_;
  lock.unlock();
  Hash h{};
  std::copy_n(e->hash.begin(), std::min(e->hash.size(), h.size()), h.begin());
  const Signature sig = key_.sign(h);
  e->signature.assign(sig.begin(), sig.end());
  lock.lock();
  if (--signing_ == 0 && queue_.empty()) done_.notify_all();
}

void EntrySigner::work() {
  std::unique_lock lock(mu_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping
    while (!queue_.empty()) signFirst(lock);
  }
}

void EntrySigner::add(Entry& e) {
  bool wake = false;
  {
    std::lock_guard lock(mu_);
    queue_.push_back(&e);
    wake = idle_ > 0 && queue_.size() >= kWakeAt;
  }
  if (wake) wake_.notify_one();
}

void EntrySigner::finish() {
  std::unique_lock lock(mu_);
  if (queue_.size() > 1 && idle_ > 0) wake_.notify_all();
  while (!queue_.empty()) signFirst(lock);
  done_.wait(lock, [this] { return signing_ == 0; });
}

void EntrySigner::cancel() {
  std::unique_lock lock(mu_);
  queue_.clear();
  done_.wait(lock, [this] { return signing_ == 0; });
}

}  // namespace orvo::journal
