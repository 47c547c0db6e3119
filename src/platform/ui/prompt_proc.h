// The prompt box procedure shared by every one-line prompt: the group box caption is the
// prompt, the edit starts with the preset and has the focus, OK (1) hands back at most
// `limit` characters of the answer and ends with 1, Cancel (2) ends with 0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

namespace orvo {

class PromptProc : public DialogProc {
 public:
  PromptProc(int groupId, int editId, std::string_view prompt, std::string_view preset,
             std::size_t limit)
      : group_(groupId), edit_(editId), prompt_(prompt), preset_(preset), limit_(limit) {}
  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;

  std::string answer;  // UTF-8, set by OK

 private:
  int group_, edit_;
  std::string prompt_, preset_;
  std::size_t limit_;
};

}  // namespace orvo
