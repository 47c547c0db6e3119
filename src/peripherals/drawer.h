// The cash drawer: opened straight on a port or through the receipt printer, and the
// control sequence sent to a port after every custom receipt.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orvo {

class Ui;
class Ports;
class Printers;
struct Terminal;
struct ParametersRecord;

struct DrawerSettings {
  std::int64_t portIndex = 0;      // 0-7 COM1-COM8, 8 LPT1, 9 LPT2, else COM1
  std::int64_t openCharacter = 0;  // its low byte is sent
  std::int64_t repeatCount = 1;    // 1-10
  std::int64_t use = 0;            // open after every sale when above 0
  std::int32_t connection = 0;     // 0 direct, else through the receipt printer
  // First 32 bytes of their fields; a NUL ends a shorter sequence, a full one has none.
  std::array<char, 32> controlSequence{};
  std::string printerName;  // the receipt printer
  std::array<char, 32> customReceiptSequence{};
  std::int32_t customReceiptPortIndex = 0;

  static DrawerSettings From(const ParametersRecord& p);
  void storeInto(ParametersRecord& p) const;  // the settings the till configuration edits
};

class Drawer {
 public:
  Drawer(Ports& ports, Printers& printers, Ui& ui) : ports_(ports), printers_(printers), ui_(ui) {}
  void open(const DrawerSettings& s);
  void sendCustomReceiptSequence(const DrawerSettings& s);

 private:
  void openThroughPrinter(const DrawerSettings& s);
  void openDirect(const DrawerSettings& s);

  Ports& ports_;
  Printers& printers_;
  Ui& ui_;
};

// The Terminal's calls.
void OpenDrawer(Terminal& t);
void SendCustomReceiptSequence(Terminal& t);

}  // namespace orvo
