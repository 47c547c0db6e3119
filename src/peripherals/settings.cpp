// The drawer's and the pole display's settings read from and written to the Parameters record.
#include <cstring>

#include "peripherals/drawer.h"
#include "peripherals/pole_display.h"
#include "serverlink/parameters_record.h"

namespace orvo {
namespace {

template <std::size_t N>
void CopyOut(std::array<char, N>& dst, const char* src) {
  dst.fill('\0');
  std::memcpy(dst.data(), src, N - 1);  // the last byte stays the NUL
}

}  // namespace

// The settings are a detached copy: changing them leaves the record as it was until storeInto is
// called.
DrawerSettings DrawerSettings::From(const ParametersRecord& p) {
  DrawerSettings s;
  s.portIndex = p.option(kOptDrawerPort);
  s.openCharacter = p.option(kOptDrawerChar);
  s.repeatCount = p.option(kOptDrawerRepeat);
  s.use = p.option(kOptDrawerUse);
  s.connection = p.optionLong(kOptDrawerConnection);
  // A sequence may fill all 32 bytes: the fields are read up to a NUL or the 32nd byte.
  std::memcpy(s.controlSequence.data(), p.drawerSequence, s.controlSequence.size());
  // The name ends at its first NUL or at the field's full size, so a name that fills the field
  // without a NUL is not read past its end.
  s.printerName.assign(p.receiptPrinter,
                       strnlen(p.receiptPrinter, ParametersRecord::kPrinterNameSize));
  // This sequence has no field of its own: it sits inside receiptPort, starting at
  // kCustomSequenceAt.
  std::memcpy(s.customReceiptSequence.data(), p.receiptPort + ParametersRecord::kCustomSequenceAt,
              s.customReceiptSequence.size());
  s.customReceiptPortIndex = p.optionLong(kOptCustomReceiptPort);
  return s;
}

// Writes back the drawer's own values only. The printer name, the custom receipt sequence and its
// port are read by From but not stored here, so a change to them in the settings does not reach
// the record.
void DrawerSettings::storeInto(ParametersRecord& p) const {
  p.setOption(kOptDrawerPort, portIndex);
  p.setOption(kOptDrawerChar, openCharacter);
  p.setOption(kOptDrawerRepeat, repeatCount);
  p.setOption(kOptDrawerUse, use);
  p.setOptionLong(kOptDrawerConnection, connection);
  // Clearing the field first keeps the tail of a longer old sequence from surviving behind a
  // shorter new one.
  std::memset(p.drawerSequence, 0, 32);
  std::memcpy(p.drawerSequence, controlSequence.data(),
              strnlen(controlSequence.data(), controlSequence.size()));
}

PoleSettings PoleSettings::From(const ParametersRecord& p) {
  PoleSettings s;
  s.inUse = p.optionLong(kOptPoleInUse);
  s.portIndex = p.optionLong(kOptPolePort);
  s.baudIndex = p.optionLong(kOptPoleBaud);
  s.dataBitsIndex = p.optionLong(kOptPoleDataBits);
  s.parityIndex = p.optionLong(kOptPoleParity);
  s.stopBitsIndex = p.optionLong(kOptPoleStopBits);
  s.columns1 = p.optionLong(kOptPoleColumns1);
  s.columns2 = p.optionLong(kOptPoleColumns2);
  // Each slot is copied as 32 raw bytes, with no NUL added if the record's slot has none.
  for (int i = 0; i < 6; ++i) {
    auto& slot = s.texts[static_cast<std::size_t>(i)];
    std::memcpy(slot.data(), p.poleSlot(i), slot.size());
  }
  return s;
}

void PoleSettings::storeInto(ParametersRecord& p) const {
  p.setOptionLong(kOptPoleInUse, inUse);
  p.setOptionLong(kOptPolePort, portIndex);
  p.setOptionLong(kOptPoleBaud, baudIndex);
  p.setOptionLong(kOptPoleDataBits, dataBitsIndex);
  p.setOptionLong(kOptPoleParity, parityIndex);
  p.setOptionLong(kOptPoleStopBits, stopBitsIndex);
  p.setOptionLong(kOptPoleColumns1, columns1);
  p.setOptionLong(kOptPoleColumns2, columns2);
  for (int i = 0; i < 6; ++i) {
    char* slot = p.poleSlot(i);
    std::memset(slot, 0, ParametersRecord::kPoleSlotSize);
    const auto& src = texts[static_cast<std::size_t>(i)];
    // The copy stops at the first NUL or after 31 bytes; what follows the text stays zero from the
    // memset.
    std::memcpy(slot, src.data(), strnlen(src.data(), 31));
  }
}

}  // namespace orvo
