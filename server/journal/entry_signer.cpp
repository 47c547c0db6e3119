// During a batch the helpers look for entries every so often instead of being woken for each:
// a wake-up costs the waking thread (the writer) a system call and an interrupt of another
// processor, far more on a virtual machine than the look costs a helper. Between batches they
// sleep until the next one's first entry.
#include "journal/entry_signer.h"

#include <algorithm>
#include <chrono>

namespace orvo::journal {
namespace {
// A helper that found nothing looks again later each time, up to the longest pause: between
// entries coming every 50 us and every few hundred, it wakes about as often as they come.
constexpr std::chrono::microseconds kFirstLook{50}, kLongestLook{400};
}  // namespace

EntrySigner::EntrySigner(const JournalKey& key, int threads) : key_(key) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

EntrySigner::~EntrySigner() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    open_ = false;
    queue_.clear();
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
  if (--signing_ == 0) done_.notify_all();
}

void EntrySigner::work() {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || open_; });
    if (stopping_) return;
    std::chrono::microseconds pause = kFirstLook;
    while (open_) {
      if (!queue_.empty()) {
        signFirst(lock);
        pause = kFirstLook;
        continue;
      }
      lock.unlock();
      std::this_thread::sleep_for(pause);
      lock.lock();
      pause = std::min(pause * 2, kLongestLook);
    }
  }
}

void EntrySigner::add(Entry& e) {
  bool first = false;
  {
    std::lock_guard lock(mu_);
    queue_.push_back(&e);
    first = !open_;
    open_ = true;
  }
  if (first) wake_.notify_all();
}

void EntrySigner::finish() {
  std::unique_lock lock(mu_);
  open_ = false;
  while (!queue_.empty()) signFirst(lock);
  done_.wait(lock, [this] { return signing_ == 0; });
}

void EntrySigner::cancel() {
  std::unique_lock lock(mu_);
  open_ = false;
  queue_.clear();
  done_.wait(lock, [this] { return signing_ == 0; });
}

}  // namespace orvo::journal
