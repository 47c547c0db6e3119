// Group commit of the writer thread.
#include "service/commit_queue.h"

#include "store/pg_db.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvo {
namespace {
constexpr std::size_t kMaxBatch = 512;
// Batches this small are answered by the writer itself: a hand-over would only add a wake-up.
constexpr std::size_t kAnswerDirectly = 2;
// Batches this small write their stock (and any pending moves) with themselves: the shop is
// quiet, and item_stock is then complete as soon as a sale is answered.
constexpr std::size_t kStockWithBatch = 2;
// No job for this long: the writer has time to write the pending stock.
constexpr std::chrono::milliseconds kIdle{20};
// No job for this long: the shop is quiet, and the writer gives back its memory.
constexpr std::chrono::milliseconds kQuiet{1000};
// The longest a busy writer waits for the tills it has just answered to send their next job:
// without the wait the tills fall into two groups, each committing while the other is
// answered, and every commit (its sync to disk) carries half of them.
constexpr std::chrono::microseconds kMaxGather{1000};
// Runs of a batch that another server's transaction made fail.
constexpr int kRetries = 8;
}  // namespace

CommitQueue::CommitQueue(std::unique_ptr<Connection> writer, BatchHooks hooks)
    : writer_(std::move(writer)),
      hooks_(std::move(hooks)),
      pg_(dynamic_cast<const PgDb*>(&writer_->db())),
      answerThread_([this] { answerLoop(); }),
      thread_([this] { loop(); }) {}

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  fold();
  {
    std::lock_guard lock(answerMu_);
    answerStopping_ = true;
  }
  answerWake_.notify_all();
  answerThread_.join();
}

std::int64_t CommitQueue::run(Job job, std::int64_t failure, Status* why,
                              std::shared_ptr<const SaleForecast> forecast) {
  std::future<Reply> answer;
  {
    std::lock_guard lock(mu_);
    if (stopping_) {
      if (why) *why = Status::IoError("the server is stopping");
      return failure;
    }
    queue_.push_back(Pending{std::move(job), failure, {}, std::move(forecast)});
    answer = queue_.back().answer.get_future();
  }
  wake_.notify_one();
  Reply reply = answer.get();
  if (why) *why = std::move(reply.why);
  return reply.value;
}

void CommitQueue::loop() {
  for (;;) {
    std::deque<Pending> batch;
    {
      std::unique_lock lock(mu_);
      if (!ledger_.empty()) {
        // Pending stock is written once the tills leave the writer a moment, or when it is
        // due. (Right after a batch the queue is often empty only because its tills are
        // still being answered.)
        const bool idle =
            !wake_.wait_for(lock, kIdle, [this] { return stopping_ || !queue_.empty(); });
        if (idle || ledger_.due()) {
          lock.unlock();
          fold();
          lock.lock();
        }
      }
      if (!released_ &&
          !wake_.wait_for(lock, kQuiet, [this] { return stopping_ || !queue_.empty(); })) {
        lock.unlock();
        release();
        lock.lock();
      }
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.size() < expected_) {
        // Most of them, not all: a till slow to send its next sale does not hold the rest.
        const std::size_t enough = expected_ - expected_ / 8;
        wake_.wait_for(lock, gather_, [&] { return stopping_ || queue_.size() >= enough; });
      }
      if (queue_.empty()) return;  // stopping and drained
      while (!queue_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    if (batch.size() > largest_) largest_ = batch.size();
    released_ = false;
    const std::size_t size = batch.size();
    const auto began = std::chrono::steady_clock::now();
    runBatch(batch);
    // Waiting pays only while it costs a fraction of a commit; a quiet shop does not wait.
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - began);
    std::lock_guard lock(mu_);
    expected_ = size > kAnswerDirectly ? std::min(kMaxBatch, size + queue_.size()) : 0;
    gather_ = std::min(kMaxGather, took / 2);
  }
}

void CommitQueue::answerLoop() {
  std::unique_lock lock(answerMu_);
  for (;;) {
    answerWake_.wait(lock, [this] { return answerStopping_ || !answered_.empty(); });
    if (answered_.empty()) return;  // stopping and drained
    Answered done = std::move(answered_.front());
    answered_.pop_front();
    lock.unlock();
    for (std::size_t i = 0; i < done.batch.size(); ++i)
      done.batch[i].answer.set_value(std::move(done.answers[i]));
    lock.lock();
  }
}

void CommitQueue::runBatch(std::deque<Pending>& batch) {
  std::vector<Reply> answers(batch.size());
  // Savepoints cost a copy of every page a job touches; they are needed only when a job
  // has to be undone, which is rare, so the batch first runs without them. A batch that
  // lost to another server's transaction (a serialisation failure or deadlock) runs again:
  // its tills never hear of it.
  for (int attempt = 0;; ++attempt) {
    if (!tryBatch(batch, false, answers)) tryBatch(batch, true, answers);
    if (!writer_->retryable() || attempt >= kRetries) break;
  }
  noteItemChanges();
  if (batch.size() <= kAnswerDirectly) {
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i].answer.set_value(std::move(answers[i]));
    return;
  }
  {
    std::lock_guard lock(answerMu_);
    answered_.push_back(Answered{std::move(batch), std::move(answers)});
  }
  answerWake_.notify_one();
}

bool CommitQueue::tryBatch(std::deque<Pending>& batch, bool savepoints,
                           std::vector<Reply>& answers) {
  Connection& c = *writer_;
  // The first failure of the batch: what every till answered for the batch is told of.
  Status first;
  auto keep = [&first](Status s) {
    if (!s.ok() && first.ok()) first = std::move(s);
    return s.ok();
  };
  auto exec = [&c, &keep](const char* sql) {
    auto s = c.stmt(sql);
    if (!s.ok()) return keep(s.status());
    return keep((*s)->run());
  };
  auto failAll = [&] {
    for (std::size_t k = 0; k < batch.size(); ++k) answers[k] = Reply{batch[k].failure, first};
  };
  bool began = exec("BEGIN IMMEDIATE");
  if (began && !keep(stock_.begin(c))) {
    (void)c.db().exec("ROLLBACK");  // every job is told it failed, as for a failed BEGIN
    began = false;
  }
  // Whatever way the batch ends, the next one starts with nothing deferred or read ahead.
  struct EndSetBased {
    const PgDb* pg;
    BatchReads& reads;
    ~EndSetBased() {
      if (pg) pg->deferWrites(false);
      reads.clear();
    }
  } endSetBased{pg_, reads_};
  const bool setBased = began && !savepoints && pg_;
  if (setBased && !beginSetBased(c, batch).ok()) {
    // As for a job that failed: the batch runs again, job by job.
    (void)c.db().exec("ROLLBACK");
    stock_.clear();
    return false;
  }
  if (began && !savepoints && hooks_.begin) hooks_.begin();
  auto rolledBack = [this] {
    if (hooks_.rolledBack) hooks_.rolledBack();
  };
  for (std::size_t i = 0; i < batch.size(); ++i) {
    Pending& p = batch[i];
    if (!began || (savepoints && !exec("SAVEPOINT job"))) {
      answers[i] = Reply{p.failure, first};
      continue;
    }
    Result<Answer> r = p.job(c, stock_);
    const bool undo = !r.ok() || r->undo;
    if (undo && !savepoints) {
      (void)c.db().exec("ROLLBACK");  // as below: nothing of the batch is committed either way
      stock_.clear();
      rolledBack();
      return false;
    }
    answers[i] = r.ok() ? Reply{r->value, {}} : Reply{p.failure, r.status()};
    // A job whose writes cannot be undone (or whose savepoint is gone) must not ride along
    // into the commit: the whole batch is rolled back and every till told it failed.
    if ((undo && !exec("ROLLBACK TO job")) || (savepoints && !exec("RELEASE job"))) {
      // Deliberately unchecked: a rollback that fails leaves nothing committed either, and
      // the next batch's BEGIN reports the broken connection.
      (void)c.db().exec("ROLLBACK");
      stock_.clear();
      rolledBack();
      failAll();
      return true;
    }
  }
  // The jobs' deferred writes: a failure among them is a failed job's (the batch runs again,
  // job by job, and finds which).
  if (setBased && !pg_->flushWrites().ok()) {
    (void)c.db().exec("ROLLBACK");
    stock_.clear();
    rolledBack();
    return false;
  }
  bool committed = false;
  if (began && hooks_.beforeCommit && !keep(hooks_.beforeCommit(c))) {
    // Nothing commits: the ROLLBACK below fails every job of the batch.
  } else if (began) {
    const StockLedger::Moves moves = stock_.moves();
    // On PostgreSQL other servers move the same stock: it is written in every commit.
    if (batch.size() <= kStockWithBatch || c.postgres()) {
      committed = keep(ledger_.writeAll(c, moves)) && keep(ledger_.commitFolded(c));
    } else {
      committed = exec("COMMIT");
      if (committed) ledger_.add(moves);  // before anyone is answered
    }
    if (!committed && first.ok()) first = Status::IoError("database: the commit failed");
  }
  stock_.clear();
  if (began && !committed) {
    (void)c.db().exec("ROLLBACK");  // as above
    rolledBack();
    failAll();
  } else if (committed && setBased && batchSession_ != 0) {
    // Committed without waiting for the disk (the shop's lock is free for the other servers
    // meanwhile); its tills are answered once it is durable.
    Status durable = waitDurable(c);
    if (!durable.ok()) {
      first = std::move(durable);
      failAll();
    }
  }
  return true;
}

Status CommitQueue::waitDurable(Connection& c) {
  // A transaction of its own that writes to the log (a message that nobody reads) and commits
  // as the session commits (synchronous, and to a synchronous standby where there is one):
  // once it is durable, so is everything logged before it, the batch among it. Only on the
  // session that committed the batch: a session opened again (after a failover, say) would
  // say nothing of it.
  pg_->deferWrites(false);
  auto s = c.stmt("VALUES (pg_logical_emit_message(true, 'orvo', ''))");
  Status durable = s.ok() ? (*s)->run() : s.status();
  if (durable.ok() && pg_->session() != batchSession_)
    durable = Status::IoError("database connection lost before the commit was known durable");
  return durable;
}

Status CommitQueue::beginSetBased(Connection& c, const std::deque<Pending>& batch) {
  std::vector<const SaleForecast*> sales;
  for (const Pending& p : batch) {
    if (!p.forecast) break;
    sales.push_back(p.forecast.get());
  }
  // A batch with other jobs is read job by job: they may change what the sales read.
  if (sales.size() == batch.size()) {
    if (Status s = reads_.readAhead(c, stock_, sales); !s.ok()) return s;
  }
  // The COMMIT does not wait for the disk while it holds the shop's lock: waitDurable() waits
  // after it, before anyone is answered. (Not for a sale or two: the shop is quiet, and the
  // extra round trips would only add to their wait.)
  batchSession_ = 0;
  if (batch.size() > kAnswerDirectly) {
    if (Status s = c.db().exec("SET LOCAL synchronous_commit = off"); !s.ok()) return s;
    batchSession_ = pg_->session();
  }
  pg_->deferWrites(true);
  return Status::Ok();
}

void CommitQueue::release() {
  stock_.forgetStored();
  if (const SqliteDb* db = writer_->sqlite()) db->releaseMemory();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  released_ = true;
}

void CommitQueue::fold() {
  if (ledger_.empty()) return;
  Connection& c = *writer_;
  if (!c.db().exec("BEGIN IMMEDIATE").ok()) return;
  // A failed fold leaves the moves pending; the next one tries again.
  if (!ledger_.writeAll(c, {}).ok() || !ledger_.commitFolded(c).ok()) (void)c.db().exec("ROLLBACK");
  noteItemChanges();
}

void CommitQueue::noteItemChanges() {
  // After the transaction has ended: a reader that saw the count before its statement began
  // then knows its rows may be older than the table.
  if (stock_.takeItemsChanged()) itemChanges_.fetch_add(1, std::memory_order_release);
}

}  // namespace orvo
