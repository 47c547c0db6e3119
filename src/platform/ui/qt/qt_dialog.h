// A dialog template built as a QDialog: every control is a child widget whose objectName
// is its numeric id, placed at its dialog-unit geometry; Qt signals become the
// procedure's command/changed calls.
#pragma once

#include <QtWidgets/QDialog>
#include <functional>
#include <map>
#include <string>

#include "platform/ui/ui.h"

class QButtonGroup;
class QPainter;

namespace orvo {

// Paints an owner-drawn button: the dialog's template name, the control id, a painter
// over the button, its rectangle, and whether it is held down.
using OwnerDrawPainter =
    std::function<void(const std::string& dialog, int id, QPainter&, const QRect&, bool down)>;

// The largest client area a dialog takes: 800 x 600 less a frame and a title bar.
inline constexpr int kDialogFitWidth = 790;
inline constexpr int kDialogFitHeight = 560;

class QtDialog final : public QDialog, public Dialog {
 public:
  QtDialog(const DialogTemplate& tpl, DialogProc& proc, QWidget* parent, bool modal,
           const OwnerDrawPainter* ownerDraw);
  ~QtDialog() override;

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
  int focused() const override;
  void setTitle(std::string_view title) override;
  void setBackground(int id, Rgb colour) override;
  void setTextColour(int id, Rgb colour) override;
  void selectAll(int id) override;
  void end(int result) override;
  void move(int x, int y) override;
  int width() const override;
  int height() const override;

  QWidget* control(int id) const;
  const std::string& templateName() const { return name_; }
  bool ended() const { return ended_; }
  // Tells the procedure once that the dialog has gone.
  void finish();
  // Stops every call into the procedure (its owner is letting go of it).
  void detach() { detached_ = true; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;
  void showEvent(QShowEvent* e) override;

 private:
  struct Entry {
    ControlKind kind;
    QWidget* widget;
  };
  void build(const DialogTemplate& tpl, const OwnerDrawPainter* ownerDraw);
  QWidget* make(const Control& c, const OwnerDrawPainter* ownerDraw);
  const Entry* find(int id) const;
  void command(int id);
  void changed(int id);
  bool live() const { return !ended_ && !detached_ && !quiet_; }

  DialogProc& proc_;
  std::string name_;
  std::map<int, Entry> controls_;
  std::map<int, QButtonGroup*> radioGroups_;
  int defaultButton_ = 1;
  int wantedFocus_ = -1;
  bool ended_ = false, closedCalled_ = false, detached_ = false;
  bool quiet_ = false;  // set while the procedure itself changes a control
};

}  // namespace orvo
