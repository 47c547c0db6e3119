// The dialog host on Qt Widgets: templates become QDialogs (modal with exec(), modeless
// with show() over the main window), message boxes are QMessageBoxes, the please-wait box
// paints before a blocking call, sounds play without waiting.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/qt/qt_dialog.h"
#include "platform/ui/ui.h"

namespace orvo {

class WavePlayer;

class QtUi final : public Ui {
 public:
  QtUi();
  ~QtUi() override;

  // The owner of modeless dialogs, of the please-wait box and of boxes owned by the main
  // window. May be null (before it exists, and in tests).
  void setMainWindow(QWidget* w) { main_ = w; }
  QWidget* mainWindow() const { return main_; }
  void setOwnerDrawPainter(OwnerDrawPainter p) { ownerDraw_ = std::move(p); }

  // Answers the next message box whose text or caption contains `match` without showing
  // it, as a person would have. For automated runs of the real host.
  void presetAnswer(std::string match, int answer);
  struct ShownMessage {
    Owner owner;
    std::string text, caption;
    Buttons buttons;
    int answer;
  };
  // The latest message boxes (at most 100), answered or preset.
  const std::deque<ShownMessage>& messages() const { return messages_; }

  // Ui
  int runModal(const DialogTemplate& tpl, DialogProc& proc, Owner owner) override;
  std::unique_ptr<Modeless> openModeless(const DialogTemplate& tpl, DialogProc& proc) override;
  int messageBox(Owner owner, std::string_view text, std::string_view caption, Buttons buttons,
                 Icon icon) override;
  std::unique_ptr<PleaseWait> pleaseWait() override;
  void play(Wave wave) override;
  std::string chooseFile(std::string_view title, std::string_view filter) override;
  Rect mainWindowRect() const override;
  void setMainWindowEnabled(bool on) override;
  void processPendingEvents() override;

 private:
  QWidget* ownerWidget(Owner owner) const;

  QPointer<QWidget> main_;
  OwnerDrawPainter ownerDraw_;
  std::vector<std::pair<std::string, int>> presets_;
  std::deque<ShownMessage> messages_;
  std::unique_ptr<WavePlayer> waves_;
};

}  // namespace orvo
