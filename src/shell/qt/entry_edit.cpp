// The entry box's key filter and change notification.
#include "shell/qt/entry_edit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTextCursor>

#include "platform/base/cp1252.h"
#include "serverlink/terminal.h"
#include "shell/entry_box.h"
#include "shell/entry_keys.h"
#include "shell/shell.h"

namespace orvo {
namespace {

// Tells the shell about each keystroke twice: the box filters its own events, so EntryKeyDown runs
// before the text changes, and EntryChanged runs after it through textChanged. EntryKeyOf finds
// the shell's name for a Qt key in the table below. recordText and setRecordText convert between
// the box's Unicode text and the shell's Windows-1252 text. Nothing reaches the shell before
// attach has set shell_, and quiet_ keeps text set by the program from being reported as typing.
struct KeyName {
  int qt;
  Key key;
};
constexpr KeyName kKeys[] = {
    {Qt::Key_Left, Key::kLeft}, {Qt::Key_Up, Key::kUp},   {Qt::Key_Right, Key::kRight},
    {Qt::Key_Down, Key::kDown}, {Qt::Key_F1, Key::kF1},   {Qt::Key_F2, Key::kF2},
    {Qt::Key_F3, Key::kF3},     {Qt::Key_F4, Key::kF4},   {Qt::Key_F5, Key::kF5},
    {Qt::Key_F6, Key::kF6},     {Qt::Key_F7, Key::kF7},   {Qt::Key_F8, Key::kF8},
    {Qt::Key_F9, Key::kF9},     {Qt::Key_F10, Key::kF10}, {Qt::Key_F11, Key::kF11},
    {Qt::Key_F12, Key::kF12},   {Qt::Key_A, Key::kA},     {Qt::Key_B, Key::kB},
    {Qt::Key_L, Key::kL},       {Qt::Key_R, Key::kR},     {Qt::Key_T, Key::kT},
    {Qt::Key_W, Key::kW},       {Qt::Key_X, Key::kX},
};

}  // namespace

Key EntryKeyOf(int qtKey) {
  for (const KeyName& k : kKeys)
    if (k.qt == qtKey) return k.key;
  return Key::kOther;
}

EntryEdit::EntryEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("entry"));
  setTabChangesFocus(false);
  // One visible line: a long code scrolls sideways so that its end, where the caret is,
  // is seen, instead of wrapping onto a hidden second line.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // scrolls with the caret
  installEventFilter(this);
  connect(this, &QPlainTextEdit::textChanged, this, [this] { changed(); });
}

std::string EntryEdit::recordText() const {
  std::string text = Utf8ToCp1252(toPlainText().toStdString());
  std::string out;
  out.reserve(text.size() + 4);
  for (char ch : text) {
    // The box gives each line break as a bare LF, so the CR is put in front: 12 LF 34, five
    // characters, comes out as six bytes.
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

void EntryEdit::setRecordText(std::string_view cp1252) {
  std::string utf8 = Cp1252ToUtf8(cp1252);
  std::erase(utf8, '\r');
  quiet_ = true;
  setPlainText(QString::fromStdString(utf8));
  quiet_ = false;
  moveCursor(QTextCursor::End);
}

bool EntryEdit::eventFilter(QObject* watched, QEvent* event) {
  // While paymentDialogFlag is 2 only EntryKeyDown is skipped: the key still edits the text, and
  // the change is still reported.
  if (watched == this && event->type() == QEvent::KeyPress && shell_ != nullptr &&
      shell_->t.paymentDialogFlag != 2) {
    const auto* key = static_cast<QKeyEvent*>(event);
    EntryKeyDown(*shell_, EntryKeyOf(key->key()), key->modifiers().testFlag(Qt::ControlModifier));
  }
  return QPlainTextEdit::eventFilter(watched, event);  // then the ordinary editing
}

void EntryEdit::keyPressEvent(QKeyEvent* e) {
  // textChanged fires inside the calls below, so changed() finds keyCtrl_ valid while inKey_ is
  // set. Clearing inKey_ any earlier would lose the key's own Ctrl state.
  inKey_ = true;
  keyCtrl_ = e->modifiers().testFlag(Qt::ControlModifier);
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && keyCtrl_) {
    insertPlainText(QStringLiteral("\n"));  // Ctrl+Enter breaks the line as Enter does
    e->accept();
  } else {
    QPlainTextEdit::keyPressEvent(e);
  }
  inKey_ = false;
}

void EntryEdit::changed() {
  if (quiet_ || shell_ == nullptr) return;
  const bool ctrl =
      inKey_ ? keyCtrl_ : QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
  EntryChanged(*shell_, ctrl);
}

}  // namespace orvo
