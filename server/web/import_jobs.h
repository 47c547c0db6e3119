// CSV imports of items run on a thread of their own, so that the page can show their progress.
// Each import is all or nothing: one transaction over every row.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvo::web {

struct ImportProgress {
  std::size_t total = 0, done = 0;
  bool finished = false, failed = false;
  std::string message;
  std::string user;  // who started it: only they see it
};

class ImportJobs {
 public:
  ~ImportJobs();
  // Starts importing `csv` into the database; the change is recorded as made by `user`. The
  // file sets only the columns it has; known items keep their stock unless `setStock`.
  std::string start(const std::string& dbPath, std::string csv, const std::string& user,
                    std::function<void(const std::string& line)> log, bool setStock = false);
  std::optional<ImportProgress> get(const std::string& id);

 private:
  std::mutex mu_;
  std::map<std::string, ImportProgress> jobs_;
  std::vector<std::thread> threads_;
};

}  // namespace orvo::web
