// "Till configuration" (template "ppr2"): the cash-drawer settings.
#pragma once

#include "peripherals/drawer.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"

namespace orvo {

namespace ppr2 {
enum : int {
  kOpenCharacter = 1101,
  kRepeat = 1102,
  kControlSequence = 1103,
  kUse = 2800,
  kDirect = 2600,
  kThroughPrinter = 2601,
  kPort = 4200,
  kModels = 4201,
};
}  // namespace ppr2

const DialogTemplate& TillConfigTemplate();

// Edits `settings` on OK; Cancel leaves it as it was.
class TillConfigDialog final : public DialogProc {
 public:
  explicit TillConfigDialog(DrawerSettings& settings) : s_(settings) {}
  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;

 private:
  DrawerSettings& s_;
};

// Runs the dialog over the Terminal's live record.
void RunTillConfiguration(Terminal& t);

}  // namespace orvo
