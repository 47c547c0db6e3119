// Pole display outputs and their port cycles.
#include "peripherals/pole_display.h"

#include <cstdio>
#include <cstring>

#include "peripherals/byte_list.h"
#include "platform/base/number_text.h"
#include "platform/ui/ui.h"

namespace orvo {
namespace {

// Indexed by the row numbers the configuration dialog stores, so the order here must match its
// lists.
constexpr int kBauds[] = {9600,  300,   600,   1200,   2400,   4800,  14400,
                          19200, 38400, 57600, 115200, 128000, 256000};
constexpr int kDataBits[] = {8, 4, 5, 6, 7};
constexpr Parity kParities[] = {Parity::kNone, Parity::kEven, Parity::kOdd};
constexpr StopBits kStopBits[] = {StopBits::kOne, StopBits::kOneAndHalf, StopBits::kTwo};

// An index outside the table, negative or too large, gives the first entry: a baud index of 13 or
// -1 means 9600.
template <typename T, std::size_t N>
T Pick(const T (&table)[N], std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : table[0];
}

// The slot as plain characters, for the passive text; SlotBytes reads a slot as a byte list
// instead. The view points into `s` and must not outlive it.
std::string_view SlotText(const PoleSettings& s, int slot) {
  const auto& f = s.texts[static_cast<std::size_t>(slot)];
  return {f.data(), strnlen(f.data(), f.size())};
}

bool SlotEmpty(const PoleSettings& s, int slot) {
  return s.texts[static_cast<std::size_t>(slot)][0] == 0;
}

Bytes SlotBytes(const PoleSettings& s, int slot) {
  const auto& f = s.texts[static_cast<std::size_t>(slot)];
  return ParseByteListField(f.data(), f.size());
}

void Append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

LineSettings PoleLine(const PoleSettings& s) {
  return LineSettings{Pick(kBauds, s.baudIndex), Pick(kDataBits, s.dataBitsIndex),
                      Pick(kParities, s.parityIndex), Pick(kStopBits, s.stopBitsIndex)};
}

std::string PoleItemLineText(std::string_view description, double lineTotal) {
  // The precision bounds the read, since a string_view need not end in a NUL. "Tea" at 2.5 gives
  // "Tea 2.50".
  if (description.size() <= 12)
    return CFormat("%.*s %.2f", static_cast<int>(description.size()), description.data(),
                   lineTotal);
  // A longer description is cut to 12 characters and the amount, with its two leading spaces, to
  // 10, so this form never exceeds 22. "Orange juice 1L" at 3.2 gives "Orange juice  3.20".
  std::string amount = CFormat("  %.2f", lineTotal);
  if (amount.size() > 10) amount.resize(10);
  return std::string(description.substr(0, 12)) + amount;
}

// Opens and releases the port itself, so a caller must not be holding the same port. An empty slot
// means there is nothing to switch.
void PoleDisplay::printerSwitch(const PoleSettings& s, int slot) {
  if (SlotEmpty(s, slot)) return;
  auto port = ports_.open(PolePortName(s.portIndex));
  if (!port.ok()) {
    ui_.messageBox(Owner::kNone, "Unable to open port", "Problem");
    return;
  }
  (void)(*port)->setLine(PoleLine(s));  // deliberately unchecked: a failed write says it
  if (!(*port)->write(SlotBytes(s, slot)).ok())
    ui_.messageBox(Owner::kNone, "Unable write to port", "Problem");
}

Bytes PoleDisplay::frame(const PoleSettings& s, std::string_view text) const {
  Bytes msg = SlotBytes(s, kPoleClear);  // always parsed: an empty list is one 0
  // Skipped when empty, because the parse would add a stray 0. With "27,64" to clear and "11" for
  // the cursor, the frame is 27, 64, 11 and then the text.
  if (!SlotEmpty(s, kPoleCursor1)) {
    Bytes cursor = SlotBytes(s, kPoleCursor1);
    msg.insert(msg.end(), cursor.begin(), cursor.end());
  }
  Append(msg, text);
  return msg;
}

// One full cycle: printer off, text to the display, printer on. `secondText` may be null; when
// given, it goes out as a second write on the same open port.
void PoleDisplay::output(const PoleSettings& s, std::string_view text, const char* openFailCaption,
                         const std::string* secondText) {
  printerSwitch(s, kPolePrinterOff);
  bool writeFailed = false;
  {
    auto port = ports_.open(PolePortName(s.portIndex));
    if (!port.ok()) {
      // The printer was switched off above, so it is switched on again before this early return
      // too.
      printerSwitch(s, kPolePrinterOn);
      ui_.messageBox(Owner::kNone, "Unable to open port", openFailCaption);
      return;
    }
    (void)(*port)->setLine(PoleLine(s));  // as above: the write that follows reports
    writeFailed = !(*port)->write(frame(s, text)).ok();
    if (secondText) {
      Bytes second = SlotBytes(s, kPoleCursor2);
      Append(second, *secondText);
      // Only the last write counts: a failed first write is forgiven when the second works.
      writeFailed = !(*port)->write(second).ok();
    }
  }
  // The block above has ended and released the port, which printerSwitch opens again. The write
  // error is held back until after this, so the printer is not left off while the message waits.
  printerSwitch(s, kPolePrinterOn);
  if (writeFailed) ui_.messageBox(Owner::kNone, "Unable write to port", "Problem");
}

void PoleDisplay::showPassiveText(const PoleSettings& s) {
  output(s, SlotText(s, kPolePassive), "Pole display", nullptr);
}

void PoleDisplay::showItemLine(const PoleSettings& s, std::string_view description,
                               double lineTotal) {
  output(s, PoleItemLineText(description, lineTotal), "Problem", nullptr);
}

void PoleDisplay::showTotal(const PoleSettings& s, double total) {
  output(s, CFormat("Total: %.2f", total), "Problem", nullptr);
}

void PoleDisplay::showTenderAndChange(const PoleSettings& s, double tendered, double change) {
  // A named local, because output() takes its address and reads it during the call.
  const std::string second = CFormat("Change: %.2f", change);
  output(s, CFormat("Tender: %.2f", tendered), "Problem", &second);
}

void PoleDisplay::preview(const PoleSettings& s) {
  {
    // The port is opened, set to the chosen line settings and released again before the cycle
    // starts, because printerSwitch opens it anew.
    auto port = ports_.open(PolePortName(s.portIndex));
    if (port.ok()) (void)(*port)->setLine(PoleLine(s));  // nothing is written: nothing to tell
  }
  printerSwitch(s, kPolePrinterOff);
  bool writeFailed = false;
  {
    auto port = ports_.open(PolePortName(s.portIndex));
    if (!port.ok()) {
      ui_.messageBox(Owner::kNone, "Unable to open port", "Problem");
      return;
    }
    (void)(*port)->setLine(PoleLine(s));  // as above: the write that follows reports
    // The same frame as showPassiveText sends, so the preview shows what the display will show in
    // use.
    writeFailed = !(*port)->write(frame(s, SlotText(s, kPolePassive))).ok();
  }
  printerSwitch(s, kPolePrinterOn);
  if (writeFailed) ui_.messageBox(Owner::kNone, "Unable write to port", "Problem");
}

}  // namespace orvo
