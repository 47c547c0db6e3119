// The till configuration dialog: port, open character, repeat, control sequence, connection,
// and whether this till sells while the server is away.
#include "peripherals/till_config_dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "serverlink/sell_offline.h"

namespace orvo {
namespace {

// Lays out the till configuration dialog and moves values between its controls and the caller's
// settings. On opening, the lists are filled first and the stored values then selected by row
// number, so the row order is part of the stored meaning: port index 0 is COM1 and 8 is LPT1. OK
// reads the controls back through the references given at construction, and Cancel writes nothing.
// The caller learns from the end code whether to store the result.
constexpr const char* kPorts[] = {
    "COM1:", "COM2:", "COM3:", "COM4:", "COM5:", "COM6:", "COM7:", "COM8:", "LPT1:", "LPT2:"};
// Shown for reference only: OK does not read this list, so the codes have to be typed into the
// control sequence field.
constexpr const char* kModelRows[] = {
    "Citizen 27,112,0,50,250", "Epson 27,112,0,50,250",   "Epson 27,112,0,48,251",
    "Epson 27,112,0,64,240",   "Epson 27,112,48,55,121",  "Epson 27,112,0,5,250",
    "Ithaca 27,112,0,25,250",  "Samsung 27,112,0,60,240",
};
// In the order of TillOfflineChoice.
constexpr const char* kOfflineChoices[] = {"As the shop", "On at this till", "Off at this till"};

// A whole decimal number of at most `maxChars` characters; false for anything else.
bool ReadNumber(const std::string& text, std::size_t maxChars, long long& out) {
  // The cut also bounds the value: nine characters can't overflow a long long.
  const std::string t = text.substr(0, maxChars);
  // Without this test an empty text would pass the check below as 0, because strtoll would stop at
  // the terminator at once.
  if (t.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(t.c_str(), &end, 10);
  // The whole text must be used up: "12x" stops at the x and fails, while "-5" passes and is left
  // to the caller's range check.
  return end && *end == '\0';
}

}  // namespace

const DialogTemplate& TillConfigTemplate() {
  using K = ControlKind;
  // Built once on the first call, so the returned reference stays valid.
  static const DialogTemplate tpl{
      "ppr2",
      "Till configuration",
      330,
      236,
      {
          {K::kStatic, -1, "Port", 10, 10, 80, 9},
          {K::kComboBox, ppr2::kPort, "", 100, 8, 70, 80},
          {K::kStatic, -1, "Open character (0-255)", 10, 28, 88, 9},
          {K::kEdit, ppr2::kOpenCharacter, "", 100, 26, 40, 12, kStyleNumber, 9},
          {K::kStatic, -1, "Repeat (1-10)", 10, 46, 88, 9},
          {K::kEdit, ppr2::kRepeat, "", 100, 44, 40, 12, kStyleNumber, 9},
          {K::kStatic, -1, "Printer control sequence", 10, 64, 88, 9},
          {K::kEdit, ppr2::kControlSequence, "", 100, 62, 110, 12, kStyleNone, 31},
          {K::kCheckBox, ppr2::kUse, "Use", 220, 8, 60, 10},
          {K::kRadioButton, ppr2::kDirect, "Direct connect", 220, 26, 100, 10, kStyleGroupStart},
          {K::kRadioButton, ppr2::kThroughPrinter, "Receipt printer connect", 220, 40, 100, 10},
          {K::kStatic, -1, "Sell while the server is away", 220, 58, 100, 9},
          {K::kComboBox, ppr2::kSellOffline, "", 220, 70, 100, 60},
          {K::kStatic, -1,
           "The settings for the com port protocols is from the Control panel, System, Device "
           "manager",
           10, 82, 280, 18},
          {K::kStatic, -1,
           "The Epson TM-T88 receipt printer requires a control sequence of 27,112,0,25, 250 to "
           "open a daisychained cash drawer.",
           10, 102, 280, 18},
          {K::kStatic, -1, "The codes for other models are below", 10, 122, 280, 9},
          {K::kListBox, ppr2::kModels, "", 10, 133, 200, 70, kStyleVScroll},
          {K::kStatic, -1, "The printer to be used is required to be specified on 'Receipts'", 10,
           206, 200, 18},
          {K::kDefaultButton, 1, "OK", 240, 150, 70, 14},
          {K::kPushButton, 2, "Cancel", 240, 170, 70, 14},
      }};
  return tpl;
}

void TillConfigDialog::opened(Dialog& d) {
  for (const char* p : kPorts) d.addItem(ppr2::kPort, p);
  // An index outside the ten ports selects nothing here.
  if (s_.portIndex >= 0 && s_.portIndex <= 9) d.select(ppr2::kPort, static_cast<int>(s_.portIndex));
  d.setText(ppr2::kOpenCharacter, std::to_string(s_.openCharacter));
  d.setText(ppr2::kRepeat, std::to_string(s_.repeatCount));
  // The length is capped at 32 bytes, so a stored sequence that lacks a terminator is still read
  // within bounds.
  d.setText(ppr2::kControlSequence,
            std::string(s_.controlSequence.data(), strnlen(s_.controlSequence.data(), 32)));
  d.setChecked(ppr2::kUse, s_.use == 1);
  d.setChecked(ppr2::kDirect, s_.connection == 0);
  // Any connection other than 0 shows as the receipt printer, and OK then writes 2: a stored 1
  // comes back as 2.
  d.setChecked(ppr2::kThroughPrinter, s_.connection != 0);
  for (const char* row : kModelRows) d.addItem(ppr2::kModels, row);
  for (const char* choice : kOfflineChoices) d.addItem(ppr2::kSellOffline, choice);
  // An unknown stored value shows as row 0, "As the shop", and OK then stores that 0.
  d.select(ppr2::kSellOffline, offline_ == kOfflineOn || offline_ == kOfflineOff ? offline_ : 0);
}

void TillConfigDialog::command(Dialog& d, int id) {
  if (id == 2) {
    d.end(2);
    return;
  }
  // Events from other controls leave the dialog open and the settings alone.
  if (id != 1) return;
  if (int sel = d.selection(ppr2::kPort); sel >= 0) s_.portIndex = sel;
  long long n = 0;
  // Out-of-range numbers keep the old value, without a message.
  if (ReadNumber(d.text(ppr2::kOpenCharacter), 9, n) && n >= 0 && n <= 255) s_.openCharacter = n;
  // ReadNumber must come first: on an empty text it leaves n at the previous number, and the
  // short-circuit keeps that from being stored.
  if (ReadNumber(d.text(ppr2::kRepeat), 9, n) && n >= 1 && n <= 10) s_.repeatCount = n;
  const std::string seq = d.text(ppr2::kControlSequence).substr(0, 31);
  // Cleared first because copy writes no terminator; this also removes the tail of a longer old
  // sequence.
  s_.controlSequence.fill('\0');
  seq.copy(s_.controlSequence.data(), seq.size());
  s_.use = d.checked(ppr2::kUse) ? 1 : 0;
  s_.connection = d.checked(ppr2::kDirect) ? 0 : 2;
  // Rows follow TillOfflineChoice, so the row number is stored as the choice itself.
  if (int sel = d.selection(ppr2::kSellOffline); sel >= 0 && sel <= kOfflineOff) offline_ = sel;
  d.end(1);
}

}  // namespace orvo
