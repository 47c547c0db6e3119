// The pick list's template and procedure.
#include "lookup/pick_list.h"

#include "basket/entry_text.h"
#include "platform/base/cp1252.h"
#include "platform/ui/ui.h"
#include "serverlink/remote_call.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

using K = ControlKind;

DialogTemplate MakePickList() {
  return DialogTemplate{
      "818",
      "Please select:",
      260,
      150,
      {
          {K::kListBox, picklist::kList, "", 8, 8, 244, 112, kStyleVScroll},
          {K::kDefaultButton, 1, "OK", 146, 128, 50, 14},
          {K::kPushButton, 2, "Cancel", 202, 128, 50, 14},
      },
  };
}

// Collects all the matches in opened, before the operator can choose, and reads the number back
// out of the chosen line in command. It keeps no list of numbers, so each line a step supplies
// must begin with its own.
class PickListProc : public DialogProc {
 public:
  PickListProc(Terminal& t, const PickStep& step, const char* caption)
      : t_(t), step_(step), caption_(caption) {}

  void opened(Dialog& d) override {
    d.setTitle("Please select:");
    int lines = 0;
    Status failed;
    {
      // The inner block ends the please-wait box before the failure or "No match found" message is
      // shown.
      std::unique_ptr<PleaseWait> wait = t_.sys.ui->pleaseWait();
      for (;;) {
        // Reset on each pass, so a step that leaves it alone ends the walk instead of repeating
        // the last match.
        std::int64_t found = 0;
        std::string line;
        failed = step_(found, line);
        if (!failed.ok() || found == 0) break;
        d.addItem(picklist::kList, Cp1252ToUtf8(line));
        ++lines;
      }
    }
    // The lines collected before a failure are still offered.
    if (!failed.ok()) ShowCallFailure(*t_.sys.ui, CallFailure::kNetworkError, failed);
    // A failure on the very first call brings up both messages, the failure and then "No match
    // found", and the list closes with 0.
    if (lines == 0) {
      t_.sys.ui->messageBox(Owner::kMainWindow, "No match found", caption_);
      d.end(0);
      return;
    }
    d.select(picklist::kList, 0);
    d.focus(picklist::kList);
  }

  void command(Dialog& d, int id) override {
    if (id == 1 || id == picklist::kList) {
      const int i = d.selection(picklist::kList);
      // With no line selected the dialog simply stays open.
      if (i < 0) return;
      // The line was converted to UTF-8 for the list, so it is converted back before parsing; a
      // line starting "1234 " gives 1234.
      picked = ParseEntryNumber(Utf8ToCp1252(d.itemText(picklist::kList, i)));
      d.end(1);
    } else if (id == 2) {
      d.end(0);
    }
  }

  std::int64_t picked = 0;

 private:
  Terminal& t_;
  const PickStep& step_;
  const char* caption_;
};

}  // namespace

const DialogTemplate& PickListTemplate() {
  static const DialogTemplate t = MakePickList();
  return t;
}

std::int64_t RunPickList(Terminal& t, const PickStep& step, const char* noMatchCaption) {
  PickListProc proc(t, step, noMatchCaption);
  // Only a result of 1 means that picked was set; any other way out gives 0.
  if (t.sys.ui->runModal(PickListTemplate(), proc) != 1) return 0;
  return proc.picked;
}

}  // namespace orvo
