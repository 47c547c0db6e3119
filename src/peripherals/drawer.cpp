// Opening the cash drawer and the custom-receipt port sequence.
#include "peripherals/drawer.h"

#include <cstring>

#include "peripherals/byte_list.h"
#include "platform/base/cp1252.h"
#include "platform/ports/ports.h"
#include "platform/print/printers.h"
#include "platform/ui/ui.h"

namespace orvo {
namespace {

// Callers test this before BytesOf, because an empty field would parse to a single 0 byte and not
// to nothing.
bool Empty(const std::array<char, 32>& f) { return f[0] == '\0'; }
Bytes BytesOf(const std::array<char, 32>& f) { return ParseByteListField(f.data(), f.size()); }

}  // namespace

// Only `connection` decides the way. `use` is not looked at here, so whether a sale opens the
// drawer at all is for the caller to settle.
void Drawer::open(const DrawerSettings& s) {
  if (s.connection != 0)
    openThroughPrinter(s);
  else
    openDirect(s);
}

void Drawer::openThroughPrinter(const DrawerSettings& s) {
  // No sequence means no print job and no message.
  if (Empty(s.controlSequence)) return;
  const std::string printer = Cp1252ToUtf8(s.printerName);  // record text; printers are UTF-8
  const Status st = printers_.rawJob(printer, "Orvo", BytesOf(s.controlSequence));
  // Only a printer that cannot be opened is reported; the later steps fail silently.
  if (st.code() == Status::Code::kNotFound)
    ui_.messageBox(Owner::kNone, "Unable to open till drawer printer", printer);
}

void Drawer::openDirect(const DrawerSettings& s) {
  const std::string name = DrawerPortName(s.portIndex);
  auto port = ports_.open(name);
  if (!port.ok()) {
    if (!Empty(s.controlSequence)) {
      // One more attempt, with the control sequence instead of the open character.
      auto again = ports_.open(name);
      if (!again.ok())
        ui_.messageBox(Owner::kNone, "Unable to open port", "Problem");
      else if (!(*again)->write(BytesOf(s.controlSequence)).ok())
        ui_.messageBox(Owner::kNone, "Unable write to port", "Problem");
    }
    ui_.messageBox(Owner::kNone, "Unable to open port", "Till drawer");
    return;
  }
  // Clamped to 0-255 before the unsigned conversion below, where a negative count would turn into
  // a huge size: -3 becomes 0 and 300 becomes 255.
  const std::int64_t repeat = s.repeatCount < 0 ? 0 : (s.repeatCount > 255 ? 255 : s.repeatCount);
  // Parentheses, not braces: this is a count and a fill value. A count of 3 and a character of 7
  // give the bytes 7, 7, 7.
  const Bytes pulse(static_cast<std::size_t>(repeat),
                    static_cast<std::uint8_t>(s.openCharacter & 0xff));
  if (!(*port)->write(pulse).ok()) ui_.messageBox(Owner::kNone, "Unable write to port", "Problem");
}

void Drawer::sendCustomReceiptSequence(const DrawerSettings& s) {
  if (Empty(s.customReceiptSequence)) return;
  // This port has its own index, apart from the drawer's portIndex, though both go through the
  // same name lookup.
  auto port = ports_.open(DrawerPortName(s.customReceiptPortIndex));
  if (!port.ok()) {
    ui_.messageBox(Owner::kNone, "Unable to open port", "Problem");
    return;
  }
  // The whole sequence goes out in one write, and a failure is only reported, so the caller
  // carries on either way.
  if (!(*port)->write(BytesOf(s.customReceiptSequence)).ok())
    ui_.messageBox(Owner::kNone, "Unable write to port", "Problem");
}

}  // namespace orvo
