// The small shared dialogs: prompt box "editbox", titled prompt "edit2box", note box
// "PESTER", item search box "picbox", calendar 822 and About box 103. Each returns what the
// operator chose; the caller applies it. Texts are UTF-8 as the dialog host speaks; the
// limits count characters.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/dialog_template.h"

namespace orvo {

class Ui;

namespace dlg {
inline constexpr int kOk = 1, kCancel = 2;
inline constexpr int kEdit = 1101;
inline constexpr int kSecondKey = 1102;          // read by edit2box; the template has none
inline constexpr int kTitledGroup = 1103;        // edit2box label
inline constexpr int kPromptGroup = 1600;        // editbox prompt
inline constexpr int kDescriptionSearch = 2600;  // picbox radio "Initial description characters"
inline constexpr int kSkuSearch = 2601;          // picbox radio "Within SKUs"
inline constexpr int kKeepSearchType = 2800;     // picbox check box
inline constexpr int kCalendarControl = 2409;
}  // namespace dlg

inline constexpr int kPromptLimit = 34;
inline constexpr int kKeyLimit = 29;
inline constexpr int kSecondKeyLimit = 7;
inline constexpr int kNoteLimit = 78;
inline constexpr int kItemSearchLimit = 38;

const DialogTemplate& EditBoxTemplate();
const DialogTemplate& Edit2BoxTemplate();
const DialogTemplate& NoteBoxTemplate();
const DialogTemplate& ItemSearchTemplate();
const DialogTemplate& CalendarTemplate();
const DialogTemplate& AboutTemplate();

// Prompt box: the group caption is `promptText`, the edit starts with `preset`. OK puts the
// answer (at most 34 characters) into `promptText` and returns 1; Cancel returns 0 and leaves
// `promptText` as it was.
int PromptBox(Ui& ui, std::string& promptText, std::string_view preset);

// Titled prompt box: the window title is `title`, the group caption `label`. OK returns 1
// with the key (at most 29 characters) and the second key (at most 7, always empty here);
// Cancel returns 0 and leaves both as they were.
int TitledPromptBox(Ui& ui, std::string_view title, std::string_view label, std::string& key,
                    std::string& secondKey);

// Note box "Add transaction note": OK returns 1 with the note (at most 78 characters).
int NoteBox(Ui& ui, std::string& note);

// Item search box. `defaultType` is the stored default (Parameters long 40758).
struct ItemSearchChoice {
  std::string text;            // at most 38 characters
  int type = 0;                // 0 initial description characters, 2 within SKUs
  bool keepAsDefault = false;  // store `type` as the default search type
};
int ItemSearchBox(Ui& ui, int defaultType, ItemSearchChoice& choice);

// Calendar: OK returns 1, Escape 0. Nothing is read from it.
int CalendarBox(Ui& ui);

// About box "Orvo Client": icon 143, "Release 248.02", "February 2016", OK.
void AboutBox(Ui& ui);

}  // namespace orvo
