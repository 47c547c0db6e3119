// The caller signs too; helpers join in for batches large enough to share.
#include "journal/entry_signer.h"

namespace orvo::journal {
namespace {
// Fewer entries than this are signed by the caller alone: waking helpers costs more.
constexpr std::size_t kShareFrom = 8;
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

void EntrySigner::signFrom(std::vector<Entry>& entries) {
  std::size_t signedHere = 0;
  for (std::size_t i; (i = next_.fetch_add(1)) < entries.size(); ++signedHere) {
    Entry& e = entries[i];
    Hash h{};
    std::copy(e.hash.begin(), e.hash.end(), h.begin());
    const Signature sig = key_.sign(h);
    e.signature.assign(sig.begin(), sig.end());
  }
  std::lock_guard lock(mu_);
  finished_ += signedHere;
  if (finished_ == entries.size()) done_.notify_all();
}

void EntrySigner::work() {
  std::uint64_t seen = 0;
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    std::vector<Entry>* job = job_;
    if (!job) continue;  // woke after the caller had signed everything itself
    ++busy_;
    lock.unlock();
    signFrom(*job);
    lock.lock();
    if (--busy_ == 0) done_.notify_all();
  }
}

void EntrySigner::signAll(std::vector<Entry>& entries) {
  if (entries.empty()) return;
  next_ = 0;
  if (entries.size() < kShareFrom || threads_.empty()) {
    finished_ = 0;
    signFrom(entries);
    return;
  }
  {
    std::lock_guard lock(mu_);
    job_ = &entries;
    finished_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  signFrom(entries);
  std::unique_lock lock(mu_);
  // Every entry signed, and no helper still holding the job.
  done_.wait(lock, [&] { return finished_ == entries.size() && busy_ == 0; });
  job_ = nullptr;
}

}  // namespace orvo::journal
