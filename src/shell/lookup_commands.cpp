// The Customer and Inventory menu commands and Associate customer, handed to the lookup with
// the shell's prompt boxes and picture transfer.
#include "lookup/customer_entry.h"
#include "lookup/find_customer.h"
#include "lookup/find_item.h"
#include "platform/base/cp1252.h"
#include "serverlink/terminal.h"
#include "shell/command_actions.h"
#include "shell/command_ids.h"
#include "shell/picture_transfer.h"
#include "shell/shell.h"
#include "shell/small_dialogs.h"

namespace orvo {

// Adapts the shell's dialog boxes to the callbacks through which the lookup code asks for text,
// turning its Windows-1252 strings into UTF-8 and the answers back. Unless a box returns 1, the
// callback returns false and leaves the caller's string untouched. The callbacks hold the Ui by
// reference, so a Prompts must not outlive it; the commands here build a fresh one per call.
Prompts ShellPrompts(Ui& ui) {
  Prompts p;
  p.titled = [&ui](std::string_view title, std::string_view label, std::string& key) {
    std::string typed, second;
    if (TitledPromptBox(ui, Cp1252ToUtf8(title), Cp1252ToUtf8(label), typed, second) != 1)
      return false;
    key = Utf8ToCp1252(typed);
    return true;
  };
  p.prompt = [&ui](std::string_view caption, std::string& text) {
    // One string serves both ways: it carries the caption in and the typed text out.
    std::string answer = Cp1252ToUtf8(caption);
    if (PromptBox(ui, answer, "") != 1) return false;
    text = Utf8ToCp1252(answer);
    return true;
  };
  return p;
}

std::int64_t SearchItemToSell(Shell& s, const std::string& text, int type) {
  // A hook, when set, replaces the search and gets the type unchanged; otherwise 2 means SKU and
  // any other value, such as 0, plain.
  if (s.hooks.itemSearchForSale) return s.hooks.itemSearchForSale(s.t, text, type);
  return ItemSearchForSelling(s.t, type == 2 ? ItemSearchMode::kSku : ItemSearchMode::kPlain, text);
}

namespace act {

void FindCustomerCommand(Shell& s, int) { FindCustomer(s.t, ShellPrompts(*s.t.sys.ui)); }

void AssociateCustomerCommand(Shell& s, int) {
  AssociateCustomer(s.t, ShellPrompts(*s.t.sys.ui));
  s.view.repaintTotals();  // the panel names the associated customer
}

void AddCustomer(Shell& s, int) { NewCustomer(s.t); }

void AmendCustomerCommand(Shell& s, int) { AmendCustomer(s.t, ShellPrompts(*s.t.sys.ui)); }

void FindItemCommand(Shell& s, int id) {
  Terminal& t = s.t;
  // The transfer's outcome is dropped here, so the lookup never learns whether the picture was
  // stored.
  const PictureFetch fetch = [&t](std::string_view name) { TransferPicture(t, name); };
  FindItem(t, id == cmd::kFindBySku ? ItemSearchMode::kSku : ItemSearchMode::kPlain,
           ShellPrompts(*t.sys.ui), fetch);
}

}  // namespace act
}  // namespace orvo
