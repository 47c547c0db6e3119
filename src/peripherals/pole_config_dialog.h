// "Pole display configuration" (template "ppr4"): port, line, columns and the six texts,
// with a Preview that stores the texts and lists at once and shows the passive text.
#pragma once

#include "peripherals/pole_display.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"

namespace orvo {

namespace ppr4 {
enum : int {
  kColumns1 = 1101,
  kColumns2 = 1102,
  kPassive = 1103,
  kPrinterOn = 1104,
  kPrinterOff = 1105,
  kClear = 1106,
  kCursor1 = 1107,
  kCursor2 = 1108,
  kPreview = 2400,
  kUse = 2800,
  kPort = 4200,
  kBaud = 4201,
  kParity = 4202,
  kDataBits = 4203,
  kStopBits = 4204,
};
}  // namespace ppr4

const DialogTemplate& PoleConfigTemplate();

class PoleConfigDialog final : public DialogProc {
 public:
  PoleConfigDialog(PoleSettings& settings, PoleDisplay& display)
      : s_(settings), display_(display) {}
  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;

 private:
  void storeTextsAndLists(Dialog& d);
  PoleSettings& s_;
  PoleDisplay& display_;
};

void RunPoleConfiguration(Terminal& t);

}  // namespace orvo
