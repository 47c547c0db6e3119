// The dialog host: dialogs are procedures over templates, addressed by control id, plus
// message boxes, the please-wait box and sounds. Implemented by ui/qt (QtUi) and, for tests,
// by ScriptedUi. Texts crossing this interface are UTF-8; Windows-1252 record text is
// converted by the caller (platform/base/cp1252.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/rgb.h"
#include "platform/ui/dialog_template.h"

namespace orvo {

// What a procedure may do with its open dialog.
class Dialog {
 public:
  virtual ~Dialog() = default;
  virtual std::string text(int id) const = 0;
  virtual void setText(int id, std::string_view text) = 0;
  virtual bool checked(int id) const = 0;
  virtual void setChecked(int id, bool on) = 0;
  virtual void addItem(int id, std::string_view text) = 0;  // list or combo box
  virtual void clearItems(int id) = 0;
  virtual int itemCount(int id) const = 0;
  virtual std::string itemText(int id, int index) const = 0;  // empty when out of range
  virtual int selection(int id) const = 0;                    // -1 when none
  virtual void select(int id, int index) = 0;
  virtual void enable(int id, bool on) = 0;
  virtual void show(int id, bool on) = 0;
  virtual void focus(int id) = 0;
  virtual int focused() const = 0;  // id of the focused control, -1
  virtual void setTitle(std::string_view title) = 0;
  virtual void setBackground(int id, Rgb colour) = 0;  // edit/static background
  virtual void setTextColour(int id, Rgb colour) = 0;
  virtual void selectAll(int id) = 0;  // edit: select its whole text
  virtual void end(int result) = 0;    // closes the dialog
  // Screen geometry of the dialog, for the position rules of modeless dialogs.
  virtual void move(int x, int y) = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// Reacts to the dialog's life. `command` is a button press (or Enter = 1, Esc = 2 as
// Windows sends them; a double click on a list entry sends the list's id); `changed` is
// an edit's text or a list's selection changed by the user (not by the procedure's own
// setText/select, so it may rewrite the control it is told of); `closed` comes once,
// when the dialog has gone.
class DialogProc {
 public:
  virtual ~DialogProc() = default;
  virtual void opened(Dialog&) {}
  virtual void command(Dialog& d, int id) {
    if (id == 1 || id == 2) d.end(id);
  }
  virtual void changed(Dialog&, int /*id*/) {}
  virtual void closed(Dialog&) {}
};

// A modeless dialog stays open until its procedure ends it or the owner closes it.
class Modeless {
 public:
  virtual ~Modeless() = default;
  virtual bool open() const = 0;
  virtual Dialog& dialog() = 0;
  virtual void close() = 0;
};

// The modeless please-wait box; it closes when this object goes.
class PleaseWait {
 public:
  virtual ~PleaseWait() = default;
};

enum class Owner : std::uint8_t { kNone, kMainWindow, kDialog };
enum class Buttons : std::uint8_t { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class Icon : std::uint8_t { kNone, kInformation, kWarning, kError, kQuestion };
enum Answer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// The three wave resources.
enum Wave : int { kWaveRejected = 149, kWaveRemoved = 150, kWaveAdded = 151 };

class Ui {
 public:
  virtual ~Ui() = default;
  // Runs a modal dialog; returns the value passed to Dialog::end.
  virtual int runModal(const DialogTemplate& tpl, DialogProc& proc,
                       Owner owner = Owner::kMainWindow) = 0;
  // Opens a modeless dialog owned by the main window. The procedure must outlive it.
  virtual std::unique_ptr<Modeless> openModeless(const DialogTemplate& tpl, DialogProc& proc) = 0;
  virtual int messageBox(Owner owner, std::string_view text, std::string_view caption,
                         Buttons buttons = Buttons::kOk, Icon icon = Icon::kNone) = 0;
  // Shown and painted before it returns, so a blocking call after it is covered.
  virtual std::unique_ptr<PleaseWait> pleaseWait() = 0;
  virtual void play(Wave wave) = 0;  // asynchronous; silent without an audio device
  // The file-open dialog; returns the chosen path, empty when cancelled. The filter lists
  // the kinds offered: "Bitmaps (*.bmp);;All files (*)".
  virtual std::string chooseFile(std::string_view title, std::string_view filter) = 0;
  // Screen rectangle of the main window (for the position rule of modeless dialogs).
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  virtual Rect mainWindowRect() const = 0;
  // While a long job runs on this thread (a printout), the main window is disabled and the
  // job hands pending input to the open modeless dialog now and then, so it can be cancelled.
  virtual void setMainWindowEnabled(bool on) = 0;
  virtual void processPendingEvents() = 0;
};

}  // namespace orvo
