// The entry box: a multi-line edit that takes Enter, with the key filter of the shell's key
// table in front of its ordinary editing and its change notification handed to the shell.
#pragma once

#include <QPlainTextEdit>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

struct Shell;
enum class Key : std::uint8_t;

// The shell's name for a key, kOther for every key the table does not list.
Key EntryKeyOf(int qtKey);

class EntryEdit : public QPlainTextEdit {
 public:
  explicit EntryEdit(QWidget* parent);
  void attach(Shell* shell) { shell_ = shell; }

  // Record text (Windows-1252), line breaks as CR LF.
  std::string recordText() const;
  // Sets the text without a change notification and puts the caret at the end.
  void setRecordText(std::string_view cp1252);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void changed();
  Shell* shell_ = nullptr;
  bool quiet_ = false;
  // Ctrl as it was for the key being typed, which is what the change notification asks.
  bool inKey_ = false, keyCtrl_ = false;
};

}  // namespace orvo
