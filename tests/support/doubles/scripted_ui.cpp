// The scripted dialog host of the tests (see scripted_ui.h).
#include "doubles/scripted_ui.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace orvo {
namespace {

// Runs dialog procedures against control state held in memory instead of real windows. A
// ScriptedDialog builds that state from its template; simulated user actions check that the
// control is usable, update the state and then notify the DialogProc. ScriptedUi creates the
// dialogs, hands each modal one to its queued script, and answers message boxes and file choices
// from queues. Problems go through fail() to the handler or into a kept list, and the destructor
// reports modal scripts and message answers that were not used.
bool Focusable(ControlKind k) {
  return k != ControlKind::kStatic && k != ControlKind::kGroupBox && k != ControlKind::kPicture;
}
bool IsEdit(ControlKind k) { return k == ControlKind::kEdit || k == ControlKind::kMultiEdit; }
bool IsList(ControlKind k) { return k == ControlKind::kComboBox || k == ControlKind::kListBox; }
// Sorted lists order their entries without regard to case.
bool NoCaseLess(const std::string& a, const std::string& b) {
  // The casts matter because tolower() is undefined for negative values, which a plain char above
  // 127 can have.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}
std::string Name(const std::string& dialog, int id) {
  return "dialog \"" + dialog + "\" control " + std::to_string(id);
}

}  // namespace

// ---- ScriptedDialog -------------------------------------------------------------------

ScriptedDialog::ScriptedDialog(const DialogTemplate& tpl, DialogProc& proc, FailureSink fail)
    : name_(tpl.name), title_(tpl.title), proc_(proc), fail_(std::move(fail)) {
  // 8-point dialog font: 6 x 13 pixel base units.
  width_ = tpl.w * 6 / 4;
  // Integer division drops the fraction: a template height of 100 gives 1300 / 8 = 162 pixels.
  height_ = tpl.h * 13 / 8;
  int group = -1;
  bool prevRadio = false;
  for (const Control& c : tpl.controls) {
    bool radio = c.kind == ControlKind::kRadioButton;
    // A group is an unbroken run of radio buttons, split further by kStyleGroupStart. Radio,
    // radio, edit, radio gives groups 0, 0 and 1.
    if (radio && (!prevRadio || (c.style & kStyleGroupStart))) ++group;
    prevRadio = radio;
    // Skipped only after the group count, so a label without an id still separates two runs of
    // radio buttons.
    if (c.id < 0) continue;
    State s;
    s.kind = c.kind;
    s.style = c.style;
    s.limit = c.limit;
    s.group = radio ? group : -1;
    // Lists start empty and with nothing selected; their template text is not taken over.
    if (!IsList(c.kind)) s.text = c.text;
    s.enabled = !(c.style & kStyleDisabled);
    s.shown = !(c.style & kStyleHidden);
    controls_[c.id] = std::move(s);
    if (c.kind == ControlKind::kDefaultButton) defaultButton_ = c.id;
    // Initial focus goes to the first control that can take it and is enabled and visible, or
    // stays -1 when there is none.
    if (focus_ < 0 && Focusable(c.kind) && !(c.style & (kStyleDisabled | kStyleHidden)))
      focus_ = c.id;
  }
}

// Null for an unknown id. Controls are added only in the constructor and map nodes do not move, so
// the pointer stays good for the dialog's life.
ScriptedDialog::State* ScriptedDialog::find(int id) {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}
const ScriptedDialog::State* ScriptedDialog::find(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

// Reads of a control the template lacks give nothing and writes are ignored, as the
// platform's dialog calls do; a procedure may read an id its template does not carry.
std::string ScriptedDialog::text(int id) const {
  const State* s = find(id);
  if (!s) return {};
  // A selected entry takes precedence over the combo box's own text.
  if (s->kind == ControlKind::kComboBox && s->selection >= 0) return s->items[s->selection];
  return s->text;
}
void ScriptedDialog::setText(int id, std::string_view text) {
  if (State* s = find(id)) {
    s->text = text;
    s->allSelected = false;
  }
}
bool ScriptedDialog::checked(int id) const {
  const State* s = find(id);
  return s && s->checked;
}
void ScriptedDialog::setChecked(int id, bool on) {
  State* s = find(id);
  if (!s) return;
  // Clears the whole group, this button included, before the line below sets it. Switching a
  // button off leaves the others alone.
  if (on && s->kind == ControlKind::kRadioButton)
    for (auto& [other, st] : controls_)
      if (st.kind == ControlKind::kRadioButton && st.group == s->group) st.checked = false;
  s->checked = on;
}
void ScriptedDialog::addItem(int id, std::string_view text) {
  State* s = find(id);
  if (!s) return;
  if (s->style & kStyleSorted) {
    // upper_bound puts equal entries after those already there: "b" added to "a", "B", "c" goes
    // between "B" and "c".
    auto at = std::upper_bound(s->items.begin(), s->items.end(), std::string(text), NoCaseLess);
    s->items.insert(at, std::string(text));
  } else {
    s->items.emplace_back(text);
  }
}
void ScriptedDialog::clearItems(int id) {
  if (State* s = find(id)) {
    s->items.clear();
    // The old index would point past the emptied list, and text() uses it without a range check.
    s->selection = -1;
  }
}
int ScriptedDialog::itemCount(int id) const {
  const State* s = find(id);
  return s ? static_cast<int>(s->items.size()) : 0;
}
std::string ScriptedDialog::itemText(int id, int index) const {
  const State* s = find(id);
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return {};
  return s->items[index];
}
int ScriptedDialog::selection(int id) const {
  const State* s = find(id);
  return s ? s->selection : -1;
}
void ScriptedDialog::select(int id, int index) {
  State* s = find(id);
  if (!s) return;
  // Any index outside the list clears the selection. Unlike choose(), this does not call the
  // procedure.
  s->selection = index >= 0 && index < static_cast<int>(s->items.size()) ? index : -1;
}
void ScriptedDialog::enable(int id, bool on) {
  if (State* s = find(id)) s->enabled = on;
}
void ScriptedDialog::show(int id, bool on) {
  if (State* s = find(id)) s->shown = on;
}
void ScriptedDialog::focus(int id) {
  if (find(id)) focus_ = id;
}
void ScriptedDialog::setBackground(int id, Rgb colour) {
  if (State* s = find(id)) s->background = colour;
}
void ScriptedDialog::setTextColour(int id, Rgb colour) {
  if (State* s = find(id)) s->textColour = colour;
}
void ScriptedDialog::selectAll(int id) {
  if (State* s = find(id)) s->allSelected = true;
}
void ScriptedDialog::end(int result) {
  // The first result wins; later calls change nothing and do not run onEnd_ again.
  if (ended_) return;
  ended_ = true;
  result_ = result;
  if (onEnd_) onEnd_();
}

// Gatekeeper for user actions: reports the first obstacle found and returns false. A control both
// disabled and hidden is reported as disabled.
bool ScriptedDialog::usable(int id, const char* what) {
  if (ended_) {
    fail_(std::string(what) + " on " + Name(name_, id) + " after the dialog was closed");
    return false;
  }
  const State* s = find(id);
  if (!s) {
    fail_(std::string(what) + " on " + Name(name_, id) + ", which the template lacks");
    return false;
  }
  if (!s->enabled || !s->shown) {
    fail_(std::string(what) + " on " + Name(name_, id) + ", which is " +
          (s->enabled ? "hidden" : "disabled"));
    return false;
  }
  return true;
}

void ScriptedDialog::press(int id) {
  // OK and Cancel reach the procedure even without such buttons (Enter and Esc).
  bool key = (id == 1 || id == 2) && !find(id);
  // usable() would reject an id the template lacks, so this path makes its own check that the
  // dialog is still open.
  if (key && ended_) {
    fail_("press on " + Name(name_, id) + " after the dialog was closed");
    return;
  }
  if (!key && !usable(id, "press")) return;
  if (State* s = find(id)) {
    // State and focus change before command() runs, so the procedure reads the new values and may
    // move the focus itself.
    if (s->kind == ControlKind::kCheckBox) s->checked = !s->checked;
    if (s->kind == ControlKind::kRadioButton) setChecked(id, true);
    focus_ = id;
  }
  proc_.command(*this, id);
}
// Goes through press(), so a disabled or hidden default button is reported as a failure.
void ScriptedDialog::enter() { press(defaultButton_); }
void ScriptedDialog::escape() { press(2); }

// Replaces the whole text instead of appending to it, and calls changed() even when the result is
// the same as before.
void ScriptedDialog::type(int id, std::string_view text) {
  if (!usable(id, "type")) return;
  // usable() has just established that the id exists, so find() cannot return null here.
  State& s = *find(id);
  if (!IsEdit(s.kind)) {
    fail_("type on " + Name(name_, id) + ", which is no edit");
    return;
  }
  if (s.style & kStyleReadOnly) {
    fail_("type on " + Name(name_, id) + ", which is read-only");
    return;
  }
  std::string kept;
  for (char c : text)
    if (!(s.style & kStyleNumber) || (c >= '0' && c <= '9')) kept += c;
  // Digits are filtered first, then the length is cut, counted in bytes: "12a45" in a number edit
  // with limit 3 becomes "1245", then "124". A limit of 0 means none.
  if (s.limit > 0 && static_cast<int>(kept.size()) > s.limit) kept.resize(s.limit);
  s.text = kept;
  s.allSelected = false;
  focus_ = id;
  proc_.changed(*this, id);
}

void ScriptedDialog::choose(int id, int index) {
  if (!usable(id, "choose")) return;
  State& s = *find(id);
  // A control that is no list is reported here too, with its entry count of 0.
  if (!IsList(s.kind) || index < 0 || index >= static_cast<int>(s.items.size())) {
    fail_("choose entry " + std::to_string(index) + " of " + Name(name_, id) + ", which has " +
          std::to_string(s.items.size()) + " entries");
    return;
  }
  s.selection = index;
  focus_ = id;
  proc_.changed(*this, id);
}

bool ScriptedDialog::enabled(int id) const {
  const State* s = find(id);
  return s && s->enabled;
}
bool ScriptedDialog::shown(int id) const {
  const State* s = find(id);
  return s && s->shown;
}
bool ScriptedDialog::allSelected(int id) const {
  const State* s = find(id);
  return s && s->allSelected;
}
// Empty both when no colour was set and when the control does not exist.
std::optional<Rgb> ScriptedDialog::background(int id) const {
  const State* s = find(id);
  return s ? s->background : std::nullopt;
}
std::optional<Rgb> ScriptedDialog::textColour(int id) const {
  const State* s = find(id);
  return s ? s->textColour : std::nullopt;
}
std::vector<std::string> ScriptedDialog::items(int id) const {
  const State* s = find(id);
  return s ? s->items : std::vector<std::string>{};
}

void ScriptedDialog::open() { proc_.opened(*this); }
void ScriptedDialog::finish() {
  if (closedCalled_) return;
  // Set before closed() runs, so a procedure that closes the dialog again from there does not get
  // a second call. The result stays as end() left it, or 0 if end() was not called.
  closedCalled_ = true;
  ended_ = true;
  proc_.closed(*this);
}

// ---- ScriptedUi -----------------------------------------------------------------------

class ScriptedUi::ModelessHandle final : public Modeless {
 public:
  explicit ModelessHandle(std::shared_ptr<ScriptedDialog> d) : d_(std::move(d)) {}
  // Dropping the handle closes the dialog. finish() runs closed() once, so a dialog that has
  // already ended is not closed twice.
  ~ModelessHandle() override { close(); }
  bool open() const override { return !d_->ended(); }
  Dialog& dialog() override { return *d_; }
  void close() override { d_->finish(); }

 private:
  std::shared_ptr<ScriptedDialog> d_;
};

class ScriptedUi::WaitBox final : public PleaseWait {
 public:
  // A shared count rather than a flag, so overlapping boxes keep pleaseWaitOpen() true until the
  // last one is gone.
  explicit WaitBox(std::shared_ptr<int> open) : open_(std::move(open)) { ++*open_; }
  ~WaitBox() override { --*open_; }

 private:
  std::shared_ptr<int> open_;
};

ScriptedUi::ScriptedUi(FailureHandler onFailure) : handler_(std::move(onFailure)) {}

ScriptedUi::~ScriptedUi() {
  // Leftovers are reported first, so without a handler they join the kept failures and lead to the
  // abort below, even if takeFailures() was called earlier.
  for (auto& [name, script] : modalScripts_)
    fail("scripted modal dialog \"" + name + "\" never opened");
  for (auto& [match, ans] : answers_) fail("scripted answer for \"" + match + "\" never used");
  if (!handler_ && !failures_.empty()) {
    for (const std::string& f : failures_) std::fprintf(stderr, "ScriptedUi: %s\n", f.c_str());
    std::abort();
  }
}

void ScriptedUi::fail(const std::string& what) {
  if (handler_)
    handler_(what);
  else
    failures_.push_back(what);
}

std::vector<std::string> ScriptedUi::takeFailures() { return std::exchange(failures_, {}); }

void ScriptedUi::onModal(std::string templateName, ModalScript script) {
  modalScripts_.emplace_back(std::move(templateName), std::move(script));
}
void ScriptedUi::answer(std::string match, int answer) {
  answers_.emplace_back(std::move(match), answer);
}
void ScriptedUi::chooseFileAnswer(std::string path) { fileAnswers_.push_back(std::move(path)); }

int ScriptedUi::runModal(const DialogTemplate& tpl, DialogProc& proc, Owner owner) {
  // Recorded before anything runs, so dialogs opened from within this one follow it in the list.
  dialogs_.push_back({tpl.name, owner, true});
  auto sink = [this](const std::string& m) { fail(m); };
  ScriptedDialog d(tpl, proc, sink);
  // Takes the oldest script for this template name; scripts queued for other templates stay where
  // they are.
  auto it = std::find_if(modalScripts_.begin(), modalScripts_.end(),
                         [&](const auto& s) { return s.first == tpl.name; });
  ModalScript script;
  if (it != modalScripts_.end()) {
    // Moved out and erased before it runs, because the script may open further dialogs or queue
    // scripts, which would invalidate the iterator.
    script = std::move(it->second);
    modalScripts_.erase(it);
  } else {
    fail("unexpected modal dialog \"" + tpl.name + "\"");
  }
  d.open();
  // opened() may already have ended the dialog; its script then counts as used but does not run.
  if (!d.ended()) {
    if (script) script(d);
    if (!d.ended()) {
      if (script) fail("modal dialog \"" + tpl.name + "\" left open by its script");
      // Escape gives the procedure a chance to cancel in its own way. If it keeps the dialog open,
      // end(2) forces it shut so that runModal() can return.
      d.escape();
      if (!d.ended()) d.end(2);
    }
  }
  // The dialog is a local object, so closed() must run before it goes away. Scripts must not keep
  // a reference to it.
  d.finish();
  return d.result();
}

std::unique_ptr<Modeless> ScriptedUi::openModeless(const DialogTemplate& tpl, DialogProc& proc) {
  dialogs_.push_back({tpl.name, Owner::kMainWindow, false});
  // Ended dialogs are dropped only here. A handle still held by a caller keeps its own dialog
  // alive through the shared pointer.
  std::erase_if(modeless_, [](const auto& d) { return d->ended(); });
  auto d = std::make_shared<ScriptedDialog>(tpl, proc, [this](const std::string& m) { fail(m); });
  ScriptedDialog* raw = d.get();
  // Ending a modeless dialog calls closed() at once, as no modal loop does it later. The raw
  // pointer avoids a cycle: a shared one stored in the dialog's own callback would keep it alive
  // forever.
  d->setOnEnd([raw] { raw->finish(); });
  // Listed before opened() runs, so modeless() can find the dialog from inside that call.
  modeless_.push_back(d);
  d->open();
  return std::make_unique<ModelessHandle>(std::move(d));
}

ScriptedDialog* ScriptedUi::modeless(std::string_view templateName) {
  for (auto& d : modeless_)
    if (!d->ended() && d->name() == templateName) return d.get();
  return nullptr;
}

int ScriptedUi::messageBox(Owner owner, std::string_view text, std::string_view caption,
                           Buttons buttons, Icon icon) {
  int result =
      buttons == Buttons::kYesNo || buttons == Buttons::kYesNoCancel ? kAnswerYes : kAnswerOk;
  // Takes the first queued answer that fits, passing over those meant for other boxes. An empty
  // match fits every box.
  auto it = std::find_if(answers_.begin(), answers_.end(), [&](const auto& a) {
    return text.find(a.first) != std::string_view::npos ||
           caption.find(a.first) != std::string_view::npos;
  });
  if (it != answers_.end()) {
    int a = it->second;
    // Accepts only a button the box really has. Cancel for a Yes/No box is a failure, and the
    // result stays Yes.
    bool offered = a == kAnswerOk ? buttons == Buttons::kOk || buttons == Buttons::kOkCancel
                   : a == kAnswerCancel
                       ? buttons == Buttons::kOkCancel || buttons == Buttons::kYesNoCancel
                   : a == kAnswerYes || a == kAnswerNo
                       ? buttons == Buttons::kYesNo || buttons == Buttons::kYesNoCancel
                       : false;
    if (offered)
      result = a;
    else
      fail("scripted answer " + std::to_string(a) + " is not a button of \"" + std::string(text) +
           "\"");
    // Used up even when it was refused, so it cannot fail again on a later box.
    answers_.erase(it);
  }
  // Records the answer actually returned, not a refused one.
  messages_.push_back({owner, std::string(text), std::string(caption), buttons, icon, result});
  return result;
}

std::unique_ptr<PleaseWait> ScriptedUi::pleaseWait() {
  // Total ever shown; it does not drop when a box closes, unlike the shared open count.
  ++pleaseWaitShown_;
  return std::make_unique<WaitBox>(waitOpen_);
}

std::string ScriptedUi::chooseFile(std::string_view title, std::string_view /*filter*/) {
  // The title is recorded even when no answer is queued and the choice counts as cancelled.
  fileTitles_.emplace_back(title);
  if (fileAnswers_.empty()) return {};
  std::string path = std::move(fileAnswers_.front());
  fileAnswers_.erase(fileAnswers_.begin());
  return path;
}

}  // namespace orvo
