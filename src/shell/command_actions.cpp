// The commands the shell carries out itself: menu toggles, the picture panel, the keypad,
// the small dialogs, exit and help.
#include "shell/command_actions.h"

#include "platform/system/help.h"
#include "platform/ui/ui.h"
#include "serverlink/logon.h"
#include "serverlink/terminal.h"
#include "shell/category_buttons.h"
#include "shell/command_ids.h"
#include "shell/entry_box.h"
#include "shell/main_menu.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"
#include "shell/small_dialogs.h"

namespace orvo {

std::string readEntryText(const Shell& s) {
  constexpr std::size_t kEntryLimit = 37;
  const std::string raw = s.view.entryText();
  std::string text;
  text.reserve(raw.size() + 2);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A lone "\n" is a line break as well.
    if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) text.push_back('\r');
    text.push_back(raw[i]);
  }
  if (text.size() > kEntryLimit) text.resize(kEntryLimit);
  return text;
}

void logonUntilDone(Shell& s) {
  if (s.hooks.logon) {
    while (!s.hooks.logon(s.t)) {
    }
    return;
  }
  LogonWindow w;
  w.setCaption = [&s](std::string_view caption) { s.view.setCaption(caption); };
  w.refreshMenu = [&s] {
    for (int id : kCheckedMenuItems) s.view.setMenuChecked(id, menuItemChecked(s.t.live, id));
  };
  w.focusEntry = [&s] { s.view.focusEntry(); };
  LogonUntilLoggedOn(s.t, w);
}

namespace act {

void about(Shell& s, int) { aboutBox(*s.t.sys.ui); }

void exitProgram(Shell& s, int) { s.view.closeWindow(); }

void logOff(Shell& s, int) {
  s.view.setCaption("Orvo Retail");
  logonUntilDone(s);
}

void togglePictures(Shell& s, int) {
  const bool on = s.t.live.option(kOptTransferPictures) == 0;
  s.t.live.setOption(kOptTransferPictures, on ? 1 : 0);
  s.view.setMenuChecked(cmd::kTransferPictures, on);
}

void toggleTendered(Shell& s, int) {
  const bool wasOne = s.t.live.option(kOptSkipSummary) == 1;
  s.t.live.setOption(kOptSkipSummary, wasOne ? 0 : 1);
  s.view.setMenuChecked(cmd::kTendered, wasOne);  // checked while the value is not 1
}

void keypad(Shell& s, int id) { keypadCommand(s, id); }

void addItemButton(Shell& s, int) {
  const std::string text = readEntryText(s);
  s.view.setEntryText("");
  if (text.empty()) {
    itemSearchForSale(s);
  } else {
    addItemFromText(s, text);
  }
}

void itemButton(Shell& s, int id) {
  const std::int64_t number = s.t.pageItems[static_cast<std::size_t>(id - cmd::kItemButton0)];
  if (number != 0) addItemByNumber(s, number);
}

void scrollPage(Shell& s, int id) {
  otherPage(s,
            id == cmd::kScrollBack ? ButtonPage::kDirectionPrevious : ButtonPage::kDirectionNext);
}

void stepCategory(Shell& s, int id) {
  const int current = s.t.live.optionLong(kOptCategory);
  changeCategory(s, id == cmd::kNextCategory ? categoryAfter(current) : categoryBefore(current));
}

void category(Shell& s, int id) { changeCategory(s, id - cmd::kCategory0); }

void help(Shell& s, int) {
  const Status st = OpenHelp(s.t.sys.folder);
  if (st.ok()) return;
  s.t.sys.ui->messageBox(Owner::kMainWindow,
                         st.code() == Status::Code::kNotFound
                             ? "The help file orvh.chm is not in the till's folder."
                             : "No viewer could be started for the help file orvh.chm.",
                         "Problem");
}

void calendar(Shell& s, int) { calendarBox(*s.t.sys.ui); }

}  // namespace act
}  // namespace orvo
