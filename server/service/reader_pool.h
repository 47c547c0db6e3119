// Read connections for the connection threads: each call borrows one, so readers run
// concurrently with each other and with the writer (WAL). The pool holds at most a few
// readers per core the server may run on, each with a small page cache (the operating system
// caches the file for all of them); a call waits while every reader is out. On SQLite a few
// readers, once opened, stay open, their page caches given back when idle, so that tills
// arriving after a quiet spell do not each wait for a connection to be opened and its schema
// read; the readers beyond those are closed when left idle. (None is opened before a call
// asks: a thread opening connections while the process forks could leave the child's
// allocator locked.)
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/connection.h"

namespace orvo {

class ReaderPool {
 public:
  struct Limits {
    std::size_t readers = DefaultReaders();
    int cacheKiB = 2048;                   // page cache of each reader
    std::chrono::milliseconds idle{5000};  // a reader unused this long is closed
    std::size_t warm = DefaultWarm();      // kept open however idle (SQLite)
    // SQLite: sorts and groupings larger than the page cache go to temporary files instead
    // of memory, so that several large reports at once stay within the server's memory.
    bool spillToFiles = false;
  };
  // Two per core of those the process may run on, at least four.
  static std::size_t DefaultReaders();
  // One per core of those the process may run on.
  static std::size_t DefaultWarm();

  explicit ReaderPool(std::string path);
  ReaderPool(std::string path, Limits limits);
  ~ReaderPool();

  class Lease {
   public:
    Lease(ReaderPool* pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
    Lease(Lease&&) = default;
    ~Lease() {
      if (c_) pool_->giveBack(std::move(c_));
    }
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }

   private:
    ReaderPool* pool_;
    std::unique_ptr<Connection> c_;
  };

  Result<Lease> borrow();
  // Readers open now (borrowed or idle), for tests and the benchmark.
  std::size_t open() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Idle {
    std::unique_ptr<Connection> c;
    Clock::time_point since;
    bool released = false;  // its page cache given back since it was last used
  };
  void giveBack(std::unique_ptr<Connection> c);
  Result<std::unique_ptr<Connection>> openReader() const;
  void closeIdle();

  std::string path_;
  Limits limits_;
  mutable std::mutex mu_;
  std::condition_variable freed_;
  std::condition_variable stop_;
  std::vector<Idle> idle_;  // the most recently used last
  std::size_t open_ = 0;
  bool stopping_ = false;
  std::thread closer_;
};

}  // namespace orvo
