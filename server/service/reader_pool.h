// Read connections for the connection threads: each call borrows one, so readers run
// concurrently with each other and with the writer (WAL).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/connection.h"

namespace orvo {

class ReaderPool {
 public:
  explicit ReaderPool(std::string path) : path_(std::move(path)) {}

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

 private:
  void giveBack(std::unique_ptr<Connection> c);
  std::string path_;
  std::mutex mu_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace orvo
