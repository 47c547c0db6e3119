// The till program: the real services, the main window, the splash, the message loop and
// the shutdown. main() only makes the QApplication and runs this.
#pragma once

#include <memory>

namespace orvo {

class TillProgram {
 public:
  TillProgram();
  ~TillProgram();
  // Returns the exit code: 0 on every early exit, else the quit message's code.
  int run();

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

}  // namespace orvo
