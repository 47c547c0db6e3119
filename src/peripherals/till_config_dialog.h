// "Till configuration" (template "ppr2"): the cash-drawer settings and this till's choice of
// selling while the server is away.
#pragma once

#include <cstdint>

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
  kSellOffline = 4202,  // as the shop, on at this till, off at this till
};
}  // namespace ppr2

const DialogTemplate& TillConfigTemplate();

// Edits `settings` and `offlineChoice` (a TillOfflineChoice) on OK; Cancel leaves them as
// they were.
class TillConfigDialog final : public DialogProc {
 public:
  explicit TillConfigDialog(DrawerSettings& settings) : s_(settings), offline_(ownChoice_) {}
  TillConfigDialog(DrawerSettings& settings, std::int32_t& offlineChoice)
      : s_(settings), offline_(offlineChoice) {}
  void opened(Dialog& d) override;
  void command(Dialog& d, int id) override;

 private:
  DrawerSettings& s_;
  std::int32_t ownChoice_ = 0;
  std::int32_t& offline_;
};

// Runs the dialog over the Terminal's live record.
void RunTillConfiguration(Terminal& t);

}  // namespace orvo
