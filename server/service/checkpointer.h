// Copies the write-ahead log back into the database file on a thread of its own, so that the
// writer's commits never wait for a checkpoint (the writer's automatic checkpoints are off).
// When nothing has been written for a while it also hands the process's freed memory back to
// the system.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace orvo {

class Checkpointer {
 public:
  explicit Checkpointer(std::string path);
  ~Checkpointer();  // one last checkpoint, then stops

 private:
  void loop();
  std::string path_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orvo
