// The logon dialog "pasbo2" and its procedure.
#include "serverlink/logon_dialog.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/base/cp1252.h"
#include "platform/ui/keypad.h"
#include "serverlink/logon.h"
#include "serverlink/parameters_record.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

// Lays out the logon window and handles its buttons, along with the operator helpers that other
// logon code calls. RunLogon shows the template with a LogonDialog. opened() resets the choice,
// then command() handles each button until OK or cancel ends the dialog. The selected operator is
// kept in selected_ and also as text in the operator field, and OK takes the number from that
// text. RunLogon reads password() and number() after the dialog ends with 1 and does the password
// check itself.
struct DigitKey {
  int id;
  char digit;
};
// A table is needed because the ids do not follow the digits: key 5 is 2407 and key 6 is 2406.
constexpr DigitKey kKeys[] = {
    {pasbo2::kKey1, '1'}, {pasbo2::kKey2, '2'}, {pasbo2::kKey3, '3'}, {pasbo2::kKey4, '4'},
    {pasbo2::kKey5, '5'}, {pasbo2::kKey6, '6'}, {pasbo2::kKey7, '7'}, {pasbo2::kKey8, '8'},
    {pasbo2::kKey9, '9'}, {pasbo2::kKey0, '0'},
};

bool LeftOut(const ParametersRecord& p, int op) { return p.logonListAndFont[op - 1] != 0; }

// Expects from within 1 to 99. Going up from 98 with 99 left out, op becomes 99, is skipped, turns
// 100 and wraps to 1. The 99th step lands on from again, which ends the search.
int Step(const ParametersRecord& p, int from, int delta) {
  int op = from;
  // At most one round: when nobody else is listed the selection stays put.
  for (int i = 0; i < kLastOperator; ++i) {
    op += delta;
    if (op < kFirstOperator) op = kLastOperator;
    if (op > kLastOperator) op = kFirstOperator;
    if (!LeftOut(p, op)) return op;
  }
  return from;
}

}  // namespace

int PreviousListedOperator(const ParametersRecord& p, int from) { return Step(p, from, -1); }
int NextListedOperator(const ParametersRecord& p, int from) { return Step(p, from, +1); }

const DialogTemplate& LogonTemplate() {
  using K = ControlKind;
  // A key's corner is the origin plus column times 25 and row times 21, so "5" at column 1, row 1
  // sits at 119, 51.
  constexpr int kx = 94, ky = 30, kw = 22, kh = 18, kg = 3;  // the keypad's grid
  auto key = [&](int id, const char* text, int col, int row) {
    return Control{K::kPushButton, id, text, kx + col * (kw + kg), ky + row * (kh + kg), kw, kh};
  };
  static const DialogTemplate tpl{
      "pasbo2",
      "Orvo Logon",
      176,
      128,
      {
          {K::kStatic, -1, "Orvo Logon", 8, 4, 84, 18, kStyleLargeFont},  // room for the large font
          {K::kStatic, -1, "User", 8, 24, 60, 9},
          {K::kEdit, pasbo2::kOperator, "", 8, 34, 80, 13, kStyleReadOnly},
          {K::kPushButton, pasbo2::kUp, "Up", 8, 50, 38, 14},
          {K::kPushButton, pasbo2::kDown, "Down", 50, 50, 38, 14},
          {K::kGroupBox, -1, " Password (numeric)", 6, 70, 84, 30},
          {K::kEdit, pasbo2::kPassword, "", 12, 82, 72, 13, kStyleNumber | kStylePassword},
          key(pasbo2::kKey1, "1", 0, 0),
          key(pasbo2::kKey2, "2", 1, 0),
          key(pasbo2::kKey3, "3", 2, 0),
          key(pasbo2::kKey4, "4", 0, 1),
          key(pasbo2::kKey5, "5", 1, 1),
          key(pasbo2::kKey6, "6", 2, 1),
          key(pasbo2::kKey7, "7", 0, 2),
          key(pasbo2::kKey8, "8", 1, 2),
          key(pasbo2::kKey9, "9", 2, 2),
          key(pasbo2::kClear, "C", 0, 3),
          key(pasbo2::kKey0, "0", 1, 3),
          key(pasbo2::kErase, "CE", 2, 3),
          {K::kDefaultButton, 1, "OK", 8, 106, 80, 16},
      },
      8,
      {},
      true};
  return tpl;
}

std::string LoggedOnOperatorName(const ParametersRecord& p) {
  const std::int64_t op = p.operatorNumber;
  // The range check must come before the lookup, since the names are indexed from 0 by number
  // minus 1.
  if (op < kFirstOperator || op > kLastOperator) return {};
  return ReadText(p.operatorNames[op - 1]);
}

std::string LogonCaption(const ParametersRecord& p, std::int64_t op) {
  std::string name;
  if (op >= kFirstOperator && op <= kLastOperator) name = ReadText(p.operatorNames[op - 1]);
  char buf[96];
  std::snprintf(buf, sizeof buf, "Orvo Retail    Assoc: %lld, ", static_cast<long long>(op));
  // The name is appended outside buf, so its length cannot truncate the caption. A number outside
  // 1 to 99 is still shown, with no name after it.
  return buf + name;
}

void LogonDialog::showOperator(Dialog& d) {
  char buf[16];
  // The number must stay first in this text, because OK parses it back from the field.
  std::snprintf(buf, sizeof buf, "%d ", selected_);
  d.setText(pasbo2::kOperator, buf + Cp1252ToUtf8(ReadText(p_.operatorNames[selected_ - 1])));
}

void LogonDialog::opened(Dialog& d) {
  selected_ = kFirstOperator;  // shown even when left out of the list
  password_.clear();
  number_ = 0;
  d.setText(pasbo2::kPassword, "");
  showOperator(d);
  // A main window without a size leaves the dialog where the host put it.
  if (main_.w > 0 && main_.h > 0)
    d.move(main_.x + (main_.w - d.width()) / 2, main_.y + (main_.h - d.height()) / 2);
  d.focus(pasbo2::kPassword);
}

void LogonDialog::command(Dialog& d, int id) {
  switch (id) {
    case 1: {
      password_ = d.text(pasbo2::kPassword).substr(0, kPasswordRead);
      // strtol stops at the blank after the number, so "12 Anna" gives 12. Text with no leading
      // number gives 0, which RunLogon refuses.
      const std::string shown = d.text(pasbo2::kOperator).substr(0, 9);
      number_ = std::strtol(shown.c_str(), nullptr, 10);
      d.end(1);
      return;
    }
    case 2:
      d.end(2);  // Escape: the caller offers the way on (the logon itself is not optional)
      return;
    case pasbo2::kUp:
    case pasbo2::kDown:
      // Stepping leaves a password already typed in the field.
      selected_ = id == pasbo2::kUp ? PreviousListedOperator(p_, selected_)
                                    : NextListedOperator(p_, selected_);
      showOperator(d);
      d.focus(pasbo2::kPassword);
      return;
    case pasbo2::kClear:
    case pasbo2::kErase:
      d.setText(pasbo2::kPassword,
                KeypadEdit(d.text(pasbo2::kPassword),
                           id == pasbo2::kClear ? KeypadKey::kClear : KeypadKey::kErase));
      d.focus(pasbo2::kPassword);
      return;
    default:
      break;
  }
  // An id that is not in the table falls through the loop and changes nothing.
  for (const DigitKey& k : kKeys) {
    if (k.id != id) continue;
    // The host puts the caret at the end.
    d.setText(pasbo2::kPassword, KeypadEdit(d.text(pasbo2::kPassword).substr(0, kPasswordRead),
                                            KeypadKey::kDigit, k.digit));
    d.focus(pasbo2::kPassword);
    return;
  }
}

}  // namespace orvo
