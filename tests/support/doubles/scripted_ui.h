// The dialog host of the tests: modal dialogs are answered by scripted callbacks, message
// boxes by scripted answers, modeless dialogs stay open for the test to drive, and
// everything shown (messages, sounds, please-wait boxes, file choices) is recorded.
//
// A modal dialog nobody scripted, a control pressed while disabled, a script left unused
// or a scripted modal that its callback did not close is a failure: it goes to the
// handler given to the constructor (tests pass one that calls ADD_FAILURE); without a
// handler the failures are kept and, unless taken with takeFailures(), abort the test
// when the ScriptedUi goes away, so no failure passes unseen.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

namespace orvo {

// An open dialog of the scripted host, with the state of every control of its template.
class ScriptedDialog final : public Dialog {
 public:
  using FailureSink = std::function<void(const std::string&)>;
  ScriptedDialog(const DialogTemplate& tpl, DialogProc& proc, FailureSink fail);

  // Dialog
  std::string text(int id) const override;
  void setText(int id, std::string_view text) override;
  bool checked(int id) const override;
  void setChecked(int id, bool on) override;
  void addItem(int id, std::string_view text) override;
  void clearItems(int id) override;
  int itemCount(int id) const override;
  std::string itemText(int id, int index) const override;
  int selection(int id) const override;
  void select(int id, int index) override;
  void enable(int id, bool on) override;
  void show(int id, bool on) override;
  void focus(int id) override;
  int focused() const override { return focus_; }
  void setTitle(std::string_view title) override { title_ = title; }
  void setBackground(int id, Rgb colour) override;
  void setTextColour(int id, Rgb colour) override;
  void selectAll(int id) override;
  void end(int result) override;
  void move(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  int width() const override { return width_; }
  int height() const override { return height_; }

  // What the user does. press() ticks a check box or picks a radio button first, as the
  // automatic buttons do; type() keeps what an edit accepts (digits only, limit) and
  // reports the change; choose() selects a list entry and reports the change.
  void press(int id);
  void enter();   // the default button, else 1
  void escape();  // 2
  void type(int id, std::string_view text);
  void choose(int id, int index);

  // What the test looks at.
  const std::string& name() const { return name_; }
  const std::string& title() const { return title_; }
  bool has(int id) const { return controls_.count(id) != 0; }
  bool enabled(int id) const;
  bool shown(int id) const;
  bool allSelected(int id) const;
  std::optional<Rgb> background(int id) const;
  std::optional<Rgb> textColour(int id) const;
  std::vector<std::string> items(int id) const;
  bool ended() const { return ended_; }
  int result() const { return result_; }
  int x() const { return x_; }
  int y() const { return y_; }

  // The host's side: the procedure's opened() and closed() calls.
  void open();
  void finish();  // calls closed() once
  void setOnEnd(std::function<void()> f) { onEnd_ = std::move(f); }

 private:
  struct State {
    ControlKind kind = ControlKind::kStatic;
    std::uint32_t style = 0;
    int limit = 0;
    int group = -1;  // radio group number
    std::string text;
    bool checked = false;
    std::vector<std::string> items;
    int selection = -1;
    bool enabled = true;
    bool shown = true;
    bool allSelected = false;
    std::optional<Rgb> background, textColour;
  };
  State* find(int id);
  const State* find(int id) const;
  bool usable(int id, const char* what);

  std::string name_, title_;
  DialogProc& proc_;
  FailureSink fail_;
  std::map<int, State> controls_;
  int defaultButton_ = 1;
  int focus_ = -1;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  bool ended_ = false, closedCalled_ = false;
  int result_ = 0;
  std::function<void()> onEnd_;
};

class ScriptedUi final : public Ui {
 public:
  using FailureHandler = std::function<void(const std::string&)>;
  using ModalScript = std::function<void(ScriptedDialog&)>;

  struct ShownMessage {
    Owner owner;
    std::string text, caption;
    Buttons buttons;
    Icon icon;
    int answer;
  };
  struct OpenedDialog {
    std::string name;
    Owner owner;
    bool modal;
  };

  explicit ScriptedUi(FailureHandler onFailure = nullptr);
  ~ScriptedUi() override;
  ScriptedUi(const ScriptedUi&) = delete;
  ScriptedUi& operator=(const ScriptedUi&) = delete;

  // Scripts, used in the order given. The next modal dialog of that template name runs
  // `script` after its procedure's opened(); the script must end it (press 1 or 2).
  void onModal(std::string templateName, ModalScript script);
  // The next message box whose text or caption contains `match` is answered with `answer`.
  // Boxes nobody answered get their first button: OK, or Yes for the Yes/No kinds.
  void answer(std::string match, int answer);
  // The next file-open dialog returns `path` (empty = cancelled, also when unscripted).
  void chooseFileAnswer(std::string path);
  void setMainWindowRect(Rect r) { mainRect_ = r; }
  // Runs at every processPendingEvents(), as the user's input that arrived meanwhile.
  void onPendingEvents(std::function<void()> f) { pending_ = std::move(f); }

  // Records.
  const std::vector<ShownMessage>& messages() const { return messages_; }
  const std::vector<OpenedDialog>& dialogs() const { return dialogs_; }
  const std::vector<Wave>& sounds() const { return sounds_; }
  const std::vector<std::string>& fileDialogs() const { return fileTitles_; }
  int pleaseWaitCount() const { return pleaseWaitShown_; }
  bool pleaseWaitOpen() const { return *waitOpen_ > 0; }
  bool mainWindowEnabled() const { return mainEnabled_; }
  int pendingEventRuns() const { return pendingRuns_; }
  // The open modeless dialog of that template name, null when none is open.
  ScriptedDialog* modeless(std::string_view templateName);
  // Failures kept since the last call (only without a handler); taking them clears them.
  std::vector<std::string> takeFailures();

  // Ui
  int runModal(const DialogTemplate& tpl, DialogProc& proc, Owner owner) override;
  std::unique_ptr<Modeless> openModeless(const DialogTemplate& tpl, DialogProc& proc) override;
  int messageBox(Owner owner, std::string_view text, std::string_view caption, Buttons buttons,
                 Icon icon) override;
  std::unique_ptr<PleaseWait> pleaseWait() override;
  void play(Wave wave) override { sounds_.push_back(wave); }
  std::string chooseFile(std::string_view title, std::string_view filter) override;
  Rect mainWindowRect() const override { return mainRect_; }
  void setMainWindowEnabled(bool on) override { mainEnabled_ = on; }
  void processPendingEvents() override {
    ++pendingRuns_;
    if (pending_) pending_();
  }

 private:
  class ModelessHandle;
  class WaitBox;
  void fail(const std::string& what);

  FailureHandler handler_;
  std::vector<std::string> failures_;
  std::vector<std::pair<std::string, ModalScript>> modalScripts_;
  std::vector<std::pair<std::string, int>> answers_;
  std::vector<std::string> fileAnswers_;
  std::vector<ShownMessage> messages_;
  std::vector<OpenedDialog> dialogs_;
  std::vector<Wave> sounds_;
  std::vector<std::string> fileTitles_;
  std::vector<std::shared_ptr<ScriptedDialog>> modeless_;
  std::shared_ptr<int> waitOpen_ = std::make_shared<int>(0);  // outlives us in open boxes
  int pleaseWaitShown_ = 0;
  Rect mainRect_{0, 0, 1024, 712};
  bool mainEnabled_ = true;
  std::function<void()> pending_;
  int pendingRuns_ = 0;
};

}  // namespace orvo
