// The one writer: jobs from many connection threads are run by a single thread, grouped into
// one SQLite transaction per batch, and each caller is answered only after its batch is
// durable (COMMIT with synchronous=FULL).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "service/batch_stock.h"
#include "service/pg_batch_commit.h"
#include "store/connection.h"

namespace orvo {

class PgDb;

class CommitQueue {
 public:
  // A job runs inside the batch's transaction. It returns its answer (with `undo` when it
  // refused after changing something), or a failed Status when the database failed it;
  // either way its changes are undone, and on failure the caller gets the job's failure
  // answer. A job may run more than once (the batch is run again, each job under its own
  // savepoint, when one of its jobs failed or asked for undo), so it must depend only on
  // the database and its own inputs.
  struct Answer {
    std::int64_t value = 0;
    bool undo = false;
  };
  // Stock goes through the batch's ledger (`stock`); a job moves stock only once nothing
  // after it can fail, since the ledger is not undone with the job's savepoint.
  using Job = std::function<Result<Answer>(Connection&, BatchStock& stock)>;

  // What rides along with every batch (the shop's journal): told when a batch begins without
  // savepoints, asked just before it commits (a failure rolls the batch back and fails its
  // jobs), and told when a batch is rolled back.
  struct BatchHooks {
    std::function<void()> begin;
    std::function<Status(Connection&)> beforeCommit;
    std::function<void()> rolledBack;
  };
  explicit CommitQueue(std::unique_ptr<Connection> writer, BatchHooks hooks = {});
  ~CommitQueue();  // finishes the queued jobs, then stops the thread

  // Runs `job` and waits until its batch is committed; `failure` is the answer when the
  // job or its batch could not be stored, and `why` (when given) then receives the first
  // failed Status that made it so. A sale or refund tells what it will read (`forecast`): on
  // PostgreSQL a batch of only such jobs reads it for all of them at once (see reads()).
  std::int64_t run(Job job, std::int64_t failure, Status* why = nullptr,
                   std::shared_ptr<const SaleForecast> forecast = nullptr);
  // What the running batch read ahead for its jobs (the writer thread's only).
  BatchReads& reads() { return reads_; }

  // Largest number of jobs committed together so far (for the benchmark report).
  std::size_t largestBatch() const { return largest_; }
  // Moves of committed sales not yet in item_stock: readers add them to what they read.
  const StockLedger& ledger() const { return ledger_; }
  // Transactions of the writer that changed a row of items or item_stock, counted once
  // each has ended (committed or not).
  std::uint64_t itemChanges() const { return itemChanges_.load(std::memory_order_acquire); }

 private:
  struct Reply {
    std::int64_t value = 0;
    Status why;  // failed only when value is the job's failure answer for a database fault
  };
  struct Pending {
    Job job;
    std::int64_t failure;
    std::promise<Reply> answer;
    std::shared_ptr<const SaleForecast> forecast;
  };
  void loop();
  void runBatch(std::deque<Pending>& batch);
  // Runs the batch in one transaction; false (with everything rolled back) when a job
  // failed or asked for undo and `savepoints` was off. A job answered with its failure
  // gets the first failed Status of its own run or of the batch in `answers`.
  bool tryBatch(std::deque<Pending>& batch, bool savepoints, std::vector<Reply>& answers);
  // PostgreSQL, a batch without savepoints: reads ahead for its jobs and defers their writes.
  Status beginSetBased(Connection& c, const std::deque<Pending>& batch);
  // After a set-based batch committed: waits until it is durable.
  Status waitDurable(Connection& c);
  void answerLoop();
  // Writes the pending stock moves in a transaction of their own.
  void fold();
  // The shop is quiet: gives back the memory a busy spell took (page cache, kept stock).
  void release();
  void noteItemChanges();

  // Answered batches: the answering thread wakes their callers, so that the writer can go
  // on with the next batch at once.
  struct Answered {
    std::deque<Pending> batch;
    std::vector<Reply> answers;
  };

  std::unique_ptr<Connection> writer_;
  BatchHooks hooks_;
  StockLedger ledger_;
  BatchStock stock_{ledger_, *writer_};
  const PgDb* pg_;  // the writer on PostgreSQL, else null
  // The session a set-based batch that commits without waiting for the disk began on; 0 when
  // the batch commits as usual.
  std::uint64_t batchSession_ = 0;
  BatchReads reads_;
  bool released_ = true;  // nothing held since the last release()
  std::atomic<std::uint64_t> itemChanges_{0};
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::size_t largest_ = 0;
  // The jobs expected in the next batch (the last batch's callers, who are being answered,
  // and those that queued while it ran), and how long to wait for them.
  std::size_t expected_ = 0;
  std::chrono::microseconds gather_{0};
  std::mutex answerMu_;
  std::condition_variable answerWake_;
  std::deque<Answered> answered_;
  bool answerStopping_ = false;
  std::thread answerThread_;
  std::thread thread_;
};

}  // namespace orvo
