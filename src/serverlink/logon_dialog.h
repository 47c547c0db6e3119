// The procedure of the logon dialog "pasbo2": operator stepping, the keypad, and what OK
// reads back. Escape is swallowed; the dialog has no cancel.
#pragma once

#include <string>

#include "platform/ui/ui.h"

namespace orvo {

struct ParametersRecord;

class LogonDialog final : public DialogProc {
 public:
  LogonDialog(const ParametersRecord& p, const Ui::Rect& mainWindow) : p_(p), main_(mainWindow) {}

  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;

  // Read back when OK closed the dialog.
  const std::string& password() const { return password_; }
  long number() const { return number_; }

 private:
  void showOperator(Dialog& d);

  const ParametersRecord& p_;
  Ui::Rect main_;
  int selected_ = 1;
  std::string password_;
  long number_ = 0;
};

}  // namespace orvo
