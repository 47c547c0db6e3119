// The customer pole display: four outputs (passive text, item line, total, tender and
// change), each framed by the printer-off and printer-on port cycles, on a serial port
// that may be shared with a printer.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/ports/ports.h"

namespace orvo {

class Ui;
struct Terminal;
struct ParametersRecord;

// The pole display's settings as the Parameters record holds them.
struct PoleSettings {
  std::int32_t inUse = 0;  // 2 when ticked; callers test non-zero
  std::int32_t portIndex = 0, baudIndex = 0, dataBitsIndex = 0, parityIndex = 0, stopBitsIndex = 0,
               columns1 = 0, columns2 = 0;
  // Slot 0 passive text; 1 printer on; 2 printer off; 3 clear; 4 cursor line 1; 5 line 2.
  std::array<std::array<char, 32>, 6> texts{};

  static PoleSettings From(const ParametersRecord& p);
  void storeInto(ParametersRecord& p) const;
};

enum PoleSlot : int {
  kPolePassive = 0,
  kPolePrinterOn,
  kPolePrinterOff,
  kPoleClear,
  kPoleCursor1,
  kPoleCursor2,
};

// Index tables: list position = index; any other index means the first entry.
LineSettings PoleLine(const PoleSettings& s);

class PoleDisplay {
 public:
  PoleDisplay(Ports& ports, Ui& ui) : ports_(ports), ui_(ui) {}

  void showPassiveText(const PoleSettings& s);
  void showItemLine(const PoleSettings& s, std::string_view description, double lineTotal);
  void showTotal(const PoleSettings& s, double total);
  void showTenderAndChange(const PoleSettings& s, double tendered, double change);
  // The configuration dialog's Preview: a line-setting cycle, then the passive text.
  void preview(const PoleSettings& s);

 private:
  void printerSwitch(const PoleSettings& s, int slot);
  // One output: printer off, the message (or two writes), printer on, and the messages.
  void output(const PoleSettings& s, std::string_view text, const char* openFailCaption,
              const std::string* secondText);
  Bytes frame(const PoleSettings& s, std::string_view text) const;

  Ports& ports_;
  Ui& ui_;
};

// The texts of the outputs.
std::string PoleItemLineText(std::string_view description, double lineTotal);

// The Terminal's calls: they do nothing unless the display is in use.
void PoleShowPassiveText(Terminal& t);
void PoleShowItemLine(Terminal& t, std::string_view description, double lineTotal);
void PoleShowTotal(Terminal& t, double total);
void PoleShowTenderAndChange(Terminal& t);

}  // namespace orvo
