// The sale commands that run one of the small shared dialogs: the transaction note and
// "Select by Sku".

#include "platform/base/cp1252.h"
#include "platform/ui/ui.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/shell.h"
#include "shell/small_dialogs.h"

namespace orvo::act {

void AddNote(Shell& s, int) {
  Terminal& t = s.t;
  std::string note;
  if (NoteBox(*t.sys.ui, note) != 1) return;  // an earlier note stays
  WriteText(t.basket.note, Utf8ToCp1252(note));
  t.sys.ui->messageBox(Owner::kMainWindow, "Added", "Transaction note");
}

void SelectBySku(Shell& s, int) {
  Terminal& t = s.t;
  std::string prompt = "Find in SKUs:";
  if (PromptBox(*t.sys.ui, prompt, "") != 1 || prompt.empty()) {
    t.item.number = 0;
    return;
  }
  const std::string text = UpperCaseUtf8ToCp1252(prompt);
  const std::int64_t number = SearchItemToSell(s, text, 2);
  if (number != 0) AddItemByNumber(s, number);
}

}  // namespace orvo::act
