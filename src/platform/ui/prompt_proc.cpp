/*
 * Fills and focuses the prompt box on opening, then stores the answer before ending, so closing
 * code finds it.
 */
#include "platform/ui/prompt_proc.h"

#include "platform/base/utf8_text.h"

namespace orvo {

void PromptProc::opened(Dialog& d) {
  d.setText(group_, prompt_);
  d.setText(edit_, preset_);
  d.focus(edit_);
}

void PromptProc::command(Dialog& d, int id) {
  if (id == 1) {
    answer = FirstChars(d.text(edit_), limit_);
    d.end(1);
  } else if (id == 2) {
    d.end(0);
  }
}

}  // namespace orvo
