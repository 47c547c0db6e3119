// The small shared dialogs: their templates and procedures.
#include "shell/small_dialogs.h"

#include "platform/base/utf8_text.h"
#include "platform/ui/prompt_proc.h"
#include "platform/ui/ui.h"

namespace orvo {
namespace {

// Builds the templates of the small shared dialogs, runs them modally and hands back what the
// operator entered. A box function that takes input creates a procedure object on its stack,
// passes it to `runModal` with the template, and copies the result to the caller only when the run
// returned 1. The input procedures defined here read the controls on OK before they call `end`,
// and keep the values in their own members, which outlive the dialog. Control ids tie template and
// procedure together, so an id changed on one side must change on the other.
DialogTemplate Tpl(std::string name, std::string title, int w, int h) {
  DialogTemplate t;
  t.name = std::move(name);
  t.title = std::move(title);
  t.w = w;
  t.h = h;
  return t;
}

// "editbox" and "edit2box": one edit in a group box, OK and Cancel; they differ in the group's
// id (the prompt box writes its prompt into it, the titled box its label).
DialogTemplate MakePromptBox(const char* name, int groupId) {
  // The title is empty because TitledPromptProc sets one when its dialog opens. `groupId` must be
  // the id the procedure writes to, or the group caption stays blank.
  DialogTemplate t = Tpl(name, "", 200, 66);
  t.controls = {
      Ctl(ControlKind::kPicture, -1, "107", 8, 10, 20, 20),
      Ctl(ControlKind::kGroupBox, groupId, "", 34, 4, 158, 34),
      Ctl(ControlKind::kEdit, dlg::kEdit, "", 42, 16, 142, 14),
      Ctl(ControlKind::kDefaultButton, dlg::kOk, "OK", 86, 46, 50, 14),
      Ctl(ControlKind::kPushButton, dlg::kCancel, "Cancel", 142, 46, 50, 14),
  };
  return t;
}

DialogTemplate MakeNoteBox() {
  DialogTemplate t = Tpl("PESTER", "Add transaction note", 260, 92);
  t.controls = {
      Ctl(ControlKind::kGroupBox, -1, "", 8, 4, 244, 30),
      Ctl(ControlKind::kEdit, dlg::kEdit, "", 14, 14, 232, 14),
      Ctl(ControlKind::kStatic, -1,
          "The note must be added before the payment method is selected. 80 character limit.", 8,
          40, 244, 20),
      Ctl(ControlKind::kDefaultButton, dlg::kOk, "OK", 146, 70, 50, 14),
      Ctl(ControlKind::kPushButton, dlg::kCancel, "Cancel", 202, 70, 50, 14),
  };
  return t;
}

DialogTemplate MakeItemSearch() {
  DialogTemplate t = Tpl("picbox", "Item search", 210, 120);
  // Neither radio button is preset here; ItemSearchProc checks one of them on opening.
  t.controls = {
      Ctl(ControlKind::kEdit, dlg::kEdit, "", 8, 8, 194, 14),
      Ctl(ControlKind::kGroupBox, -1, "Search type", 8, 28, 194, 44),
      Ctl(ControlKind::kRadioButton, dlg::kDescriptionSearch, "Initial description characters", 16,
          40, 178, 12, kStyleGroupStart),
      Ctl(ControlKind::kRadioButton, dlg::kSkuSearch, "Within SKUs", 16, 54, 178, 12),
      Ctl(ControlKind::kCheckBox, dlg::kKeepSearchType, "Keep search type as default", 8, 78, 194,
          12),
      Ctl(ControlKind::kDefaultButton, dlg::kOk, "OK", 96, 98, 50, 14),
      Ctl(ControlKind::kPushButton, dlg::kCancel, "Cancel", 152, 98, 50, 14),
  };
  return t;
}

DialogTemplate MakeCalendar() {
  DialogTemplate t = Tpl("822", "Calendar", 160, 130);
  t.controls = {
      Ctl(ControlKind::kCalendar, dlg::kCalendarControl, "", 8, 8, 144, 96),
      Ctl(ControlKind::kDefaultButton, dlg::kOk, "OK", 55, 110, 50, 14),
  };
  return t;
}

DialogTemplate MakeAbout() {
  DialogTemplate t = Tpl("103", "Orvo Client", 160, 76);
  t.font = "Times New Roman";
  t.controls = {
      Ctl(ControlKind::kPicture, -1, "143", 12, 12, 32, 32),
      Ctl(ControlKind::kStatic, -1, "Release 248.02", 56, 14, 96, 10),
      Ctl(ControlKind::kStatic, -1, "February 2016", 56, 28, 96, 10),
      Ctl(ControlKind::kDefaultButton, dlg::kOk, "OK", 55, 54, 50, 14),
  };
  return t;
}

// Fills in the caller's title and label as the dialog opens and holds the typed key after OK. Both
// texts are copied into strings, so the views passed in need to last only through construction.
// `key` stays empty after Cancel.
class TitledPromptProc : public DialogProc {
 public:
  TitledPromptProc(std::string_view title, std::string_view label) : title_(title), label_(label) {}
  void opened(Dialog& d) override {
    d.setTitle(title_);
    d.setText(dlg::kTitledGroup, label_);
    d.focus(dlg::kEdit);
  }
  void command(Dialog& d, int id) override {
    if (id == dlg::kOk) {
      // Longer input is cut, not refused: of 35 typed characters the first 29 are kept.
      key = FirstChars(d.text(dlg::kEdit), kKeyLimit);
      d.end(1);
    } else if (id == dlg::kCancel) {
      d.end(0);
    }
  }
  std::string key;

 private:
  std::string title_, label_;
};

// There is no check for an empty edit: OK with nothing typed still ends with 1 and gives an empty
// note. Cancel leaves `note` unread, so NoteBox can keep the caller's text as it was.
class NoteProc : public DialogProc {
 public:
  void opened(Dialog& d) override { d.focus(dlg::kEdit); }
  void command(Dialog& d, int id) override {
    if (id == dlg::kOk) {
      note = FirstChars(d.text(dlg::kEdit), kNoteLimit);
      d.end(1);
    } else if (id == dlg::kCancel) {
      d.end(0);
    }
  }
  std::string note;
};

class ItemSearchProc : public DialogProc {
 public:
  explicit ItemSearchProc(int defaultType) : defaultType_(defaultType) {}
  void opened(Dialog& d) override {
    // Any default other than 0 selects the SKU search. Both buttons are set explicitly so that
    // exactly one starts checked.
    const bool sku = defaultType_ != 0;
    d.setChecked(dlg::kSkuSearch, sku);
    d.setChecked(dlg::kDescriptionSearch, !sku);
    d.focus(dlg::kEdit);
  }
  void command(Dialog& d, int id) override {
    if (id == dlg::kOk) {
      choice.text = FirstChars(d.text(dlg::kEdit), kItemSearchLimit);
      // Only the SKU button decides the type, so the result is 2 or 0 whatever number the default
      // had: a default of 1 left unchanged comes back as 2.
      choice.type = d.checked(dlg::kSkuSearch) ? 2 : 0;
      choice.keepAsDefault = d.checked(dlg::kKeepSearchType);
      d.end(1);
    } else if (id == dlg::kCancel) {
      d.end(0);
    }
  }
  ItemSearchChoice choice;

 private:
  int defaultType_;
};

// OK closes with 1, Escape (command 2) with 0.
class CloseProc : public DialogProc {
 public:
  void command(Dialog& d, int id) override {
    if (id == dlg::kOk) d.end(1);
    if (id == dlg::kCancel) d.end(0);
  }
};

}  // namespace

// The template is built on the first call and kept for the rest of the run, so the returned
// reference stays valid. The other template functions below work the same way.
const DialogTemplate& EditBoxTemplate() {
  static const DialogTemplate t = MakePromptBox("editbox", dlg::kPromptGroup);
  return t;
}
const DialogTemplate& Edit2BoxTemplate() {
  static const DialogTemplate t = MakePromptBox("edit2box", dlg::kTitledGroup);
  return t;
}
const DialogTemplate& NoteBoxTemplate() {
  static const DialogTemplate t = MakeNoteBox();
  return t;
}
const DialogTemplate& ItemSearchTemplate() {
  static const DialogTemplate t = MakeItemSearch();
  return t;
}
const DialogTemplate& CalendarTemplate() {
  static const DialogTemplate t = MakeCalendar();
  return t;
}
const DialogTemplate& AboutTemplate() {
  static const DialogTemplate t = MakeAbout();
  return t;
}

int PromptBox(Ui& ui, std::string& promptText, std::string_view preset) {
  PromptProc proc(dlg::kPromptGroup, dlg::kEdit, promptText, preset, kPromptLimit);
  if (ui.runModal(EditBoxTemplate(), proc) != 1) return 0;
  // `promptText` serves as caption and as result, so it is overwritten only once the dialog has
  // closed with OK.
  promptText = proc.answer;
  return 1;
}

int TitledPromptBox(Ui& ui, std::string_view title, std::string_view label, std::string& key,
                    std::string& secondKey) {
  TitledPromptProc proc(title, label);
  if (ui.runModal(Edit2BoxTemplate(), proc) != 1) return 0;
  key = proc.key;
  // Cleared only on the OK path, so that no older second key is left beside the new key.
  secondKey.clear();  // control 1102 is not part of the template
  return 1;
}

int NoteBox(Ui& ui, std::string& note) {
  NoteProc proc;
  if (ui.runModal(NoteBoxTemplate(), proc) != 1) return 0;
  note = proc.note;
  return 1;
}

int ItemSearchBox(Ui& ui, int defaultType, ItemSearchChoice& choice) {
  ItemSearchProc proc(defaultType);
  if (ui.runModal(ItemSearchTemplate(), proc) != 1) return 0;
  // The whole choice is replaced at once. Storing the type as the new default, when
  // `keepAsDefault` is set, is left to the caller.
  choice = proc.choice;
  return 1;
}

int CalendarBox(Ui& ui) {
  CloseProc proc;
  return ui.runModal(CalendarTemplate(), proc) == 1 ? 1 : 0;
}

void AboutBox(Ui& ui) {
  // The result is dropped, since OK and Escape mean the same here.
  CloseProc proc;
  ui.runModal(AboutTemplate(), proc);
}

}  // namespace orvo
