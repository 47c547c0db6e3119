// Group commit of the writer thread.
#include "service/commit_queue.h"

#include <vector>

namespace orvo {
namespace {
constexpr std::size_t kMaxBatch = 512;
}

CommitQueue::CommitQueue(std::unique_ptr<Connection> writer)
    : writer_(std::move(writer)), thread_([this] { loop(); }) {}

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::int64_t CommitQueue::run(Job job, std::int64_t failure) {
  std::future<std::int64_t> answer;
  {
    std::lock_guard lock(mu_);
    if (stopping_) return failure;
    queue_.push_back(Pending{std::move(job), failure, {}});
    answer = queue_.back().answer.get_future();
  }
  wake_.notify_one();
  return answer.get();
}

void CommitQueue::loop() {
  for (;;) {
    std::deque<Pending> batch;
    {
      std::unique_lock lock(mu_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping and drained
      while (!queue_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    if (batch.size() > largest_) largest_ = batch.size();
    runBatch(batch);
  }
}

void CommitQueue::runBatch(std::deque<Pending>& batch) {
  Connection& c = *writer_;
  auto exec = [&c](const char* sql) {
    auto s = c.stmt(sql);
    return s.ok() && (*s)->run().ok();
  };
  std::vector<std::int64_t> answers(batch.size());
  const bool began = exec("BEGIN IMMEDIATE");
  for (std::size_t i = 0; i < batch.size(); ++i) {
    Pending& p = batch[i];
    if (!began || !exec("SAVEPOINT job")) {
      answers[i] = p.failure;
      continue;
    }
    Result<Answer> r = p.job(c, stock_);
    answers[i] = r.ok() ? r->value : p.failure;
    if (!r.ok() || r->undo) exec("ROLLBACK TO job");
    exec("RELEASE job");
  }
  const bool flushed = began && stock_.flush(c).ok();
  stock_.clear();
  if (began && (!flushed || !exec("COMMIT"))) {
    c.db().exec("ROLLBACK");
    for (std::size_t i = 0; i < batch.size(); ++i) answers[i] = batch[i].failure;
  }
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].answer.set_value(answers[i]);
}

}  // namespace orvo
