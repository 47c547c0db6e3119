// Enter in the entry box, the keypad, and the item search for selling.
#include "shell/entry_box.h"

#include "basket/entry_text.h"
#include "platform/base/cp1252.h"
#include "platform/ui/keypad.h"
#include "platform/ui/ui.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/command_ids.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"
#include "shell/small_dialogs.h"

namespace orvo {
namespace {

constexpr std::size_t kAmountLimit = 19;  // the payment dialogs' amount field as read here

Dialog* OpenAmountField(Shell& s) {
  if (s.t.paymentDialogFlag != 2 || s.t.modeless == nullptr || !s.t.modeless->open())
    return nullptr;
  return &s.t.modeless->dialog();
}

KeypadKey KeyOf(int id) {
  if (id == cmd::kKeypadClear) return KeypadKey::kClear;
  if (id == cmd::kKeypadErase) return KeypadKey::kErase;
  return KeypadKey::kDigit;
}
char DigitOf(int id) { return static_cast<char>('0' + (id - cmd::kKeypad0)); }

}  // namespace

void ItemSearchForSale(Shell& s) {
  Terminal& t = s.t;
  ItemSearchChoice choice;
  if (ItemSearchBox(*t.sys.ui, t.live.optionLong(kOptSearchType), choice) == 1) {
    if (choice.keepAsDefault) t.live.setOptionLong(kOptSearchType, choice.type);
    // The item found goes through the Basket's add path (its stock check included).
    const std::int64_t number = SearchItemToSell(s, Utf8ToCp1252(choice.text), choice.type);
    if (number != 0) AddItemByNumber(s, number);
  }
  s.view.setEntryText("");
  s.view.focusEntry();
}

void EntryChanged(Shell& s, bool ctrlDown) {
  if (s.t.paymentDialogFlag == 2) return;  // the keys go to the payment dialog's amount
  if (ctrlDown) {
    s.view.setEntryText("");
    return;
  }
  std::string text = ReadEntryText(s);
  if (text.rfind("\r\n", 0) == 0) {  // Enter in an empty box
    ItemSearchForSale(s);
    return;
  }
  if (text.empty() || text.front() == '\r' || text.back() != '\n') return;  // ordinary typing
  s.view.setEntryText("");
  if (s.t.live.optionLong(kOptCodeEntry) == 2) {
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    text = UpperCaseCp1252(text);
  }
  AddItemFromText(s, text);
  s.view.focusEntry();
}

void KeypadCommand(Shell& s, int id) {
  Dialog* amount = OpenAmountField(s);
  if (amount != nullptr) {
    amount->setText(cmd::kAmountField,
                    KeypadEdit(amount->text(cmd::kAmountField).substr(0, kAmountLimit), KeyOf(id),
                               DigitOf(id)));
    // As typing would: the dialog works out what follows from the new amount.
    if (s.t.modelessProc != nullptr) s.t.modelessProc->changed(*amount, cmd::kAmountField);
    amount->focus(cmd::kAmountField);
    return;
  }
  if (s.t.paymentDialogFlag == 2) return;  // the flag without its dialog: nothing to type into
  s.view.setEntryText(KeypadEdit(ReadEntryText(s), KeyOf(id), DigitOf(id)));
  s.view.focusEntry();
}

}  // namespace orvo
