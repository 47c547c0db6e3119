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

std::string ReadEntryText(const Shell& s) {
  constexpr std::size_t kEntryLimit = 37;
  const std::string raw = s.view.entryText();
  std::string text;
  text.reserve(raw.size() + 2);
  // "ab\ncd" becomes "ab\r\ncd", while a "\n" that already follows "\r" is copied as it is.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A lone "\n" is a line break as well.
    if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) text.push_back('\r');
    text.push_back(raw[i]);
  }
  // The cut comes after the line breaks are widened, so an added "\r" counts towards the limit: 36
  // characters and a lone "\n" make 38, and the last one goes.
  if (text.size() > kEntryLimit) text.resize(kEntryLimit);
  return text;
}

// The hooks hold `s` by reference and live in a local, so they serve only for the length of this
// call. They are how the logon reaches the window without knowing the shell.
void LogonUntilDone(Shell& s) {
  LogonWindow w;
  w.setCaption = [&s](std::string_view caption) { s.view.setCaption(caption); };
  w.refreshMenu = [&s] {
    // Each tick is worked out anew from the live record, which the logon may have changed.
    for (int id : kCheckedMenuItems) s.view.setMenuChecked(id, MenuItemChecked(s.t.live, id));
  };
  w.focusEntry = [&s] { s.view.focusEntry(); };
  w.reconnect = [&s] { return ReconnectAndRefresh(s); };
  w.serverDialog = [&s] { return ServerDialogAndRefresh(s); };
  w.exit = [&s] { s.view.closeWindow(); };
  LogonUntilLoggedOn(s.t, w);
}

namespace act {

void About(Shell& s, int) { AboutBox(*s.t.sys.ui); }

void ExitProgram(Shell& s, int) { s.view.closeWindow(); }

void LogOff(Shell& s, int) {
  s.view.setCaption("Orvo Retail");
  LogonUntilDone(s);
}

void TogglePictures(Shell& s, int) {
  // Any value but 0 counts as on and goes back to 0.
  const bool on = s.t.live.option(kOptTransferPictures) == 0;
  s.t.live.setOption(kOptTransferPictures, on ? 1 : 0);
  s.view.setMenuChecked(cmd::kTransferPictures, on);
}

void ToggleTendered(Shell& s, int) {
  // Only exactly 1 counts: 0 or 2 becomes 1 and the tick goes, 1 becomes 0 and the tick returns.
  const bool wasOne = s.t.live.option(kOptSkipSummary) == 1;
  s.t.live.setOption(kOptSkipSummary, wasOne ? 0 : 1);
  s.view.setMenuChecked(cmd::kTendered, wasOne);  // checked while the value is not 1
}

void Keypad(Shell& s, int id) { KeypadCommand(s, id); }

void AddItemButton(Shell& s, int) {
  const std::string text = ReadEntryText(s);
  // Emptied only after the text is taken, and on both paths, so the next entry starts from a blank
  // box.
  s.view.setEntryText("");
  if (text.empty()) {
    ItemSearchForSale(s);
  } else {
    AddItemFromText(s, text);
  }
}

void ItemButton(Shell& s, int id) {
  // The table row for this action spans kItemButton0 to kItemButton7, which keeps the index inside
  // pageItems. A button without an item holds 0 and does nothing.
  const std::int64_t number = s.t.pageItems[static_cast<std::size_t>(id - cmd::kItemButton0)];
  if (number != 0) AddItemByNumber(s, number);
}

void ScrollPage(Shell& s, int id) {
  OtherPage(s,
            id == cmd::kScrollBack ? ButtonPage::kDirectionPrevious : ButtonPage::kDirectionNext);
}

void StepCategory(Shell& s, int id) {
  const int current = s.t.live.optionLong(kOptCategory);
  ChangeCategory(s, id == cmd::kNextCategory ? CategoryAfter(current) : CategoryBefore(current));
}

// The category ids follow one another in category order, so the distance from the first is the
// category.
void Category(Shell& s, int id) { ChangeCategory(s, id - cmd::kCategory0); }

void Help(Shell& s, int) {
  const Status st = OpenHelp(s.t.sys.folder);
  if (st.ok()) return;
  s.t.sys.ui->messageBox(Owner::kMainWindow,
                         st.code() == Status::Code::kNotFound
                             ? "The help file orvh.chm is not in the till's folder."
                             : "No viewer could be started for the help file orvh.chm.",
                         "Problem");
}

void Calendar(Shell& s, int) { CalendarBox(*s.t.sys.ui); }

}  // namespace act
}  // namespace orvo
