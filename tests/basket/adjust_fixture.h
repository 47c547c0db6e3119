// The adjustment dialogs on a Terminal with the scripted dialog host and the fake item
// server: lines rung up through add item, dialogs driven as an operator would.
#pragma once

#include <string>

#include "basket/adjust_dialogs.h"
#include "basket/adjust_templates.h"
#include "basket/basket_commands.h"
#include "basket/cents_entry.h"
#include "basket/money.h"
#include "basket_fixture.h"

namespace orvo::test {

class AdjustTest : public BasketTest {
 protected:
  AdjustTest() : dialogs(sale, [this] { ++entryFocus; }) {
    t.live.setOptionLong(kOptSoundsOff, 1);
    t.live.operatorNumber = 3;
  }

  // Rings up `item` through add item, as the entry box would.
  void ringUp(const ItemRecord& item) {
    server.add(item);
    AddItem(sale, item.number);
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().back().text;
  }

  // Opens "Adjust item price" and returns it.
  ScriptedDialog& openPrice() {
    dialogs.adjustPrice();
    ScriptedDialog* d = ui.modeless("discount");
    if (d == nullptr) throw std::runtime_error("Adjust item price did not open");
    return *d;
  }
  ScriptedDialog& openWeight() {
    dialogs.adjustByWeight();
    ScriptedDialog* d = ui.modeless("Discoun4");
    if (d == nullptr) throw std::runtime_error("Adjust by weight did not open");
    return *d;
  }
  // Opens "Discount total" on the grand total or before tax.
  ScriptedDialog& openDiscount(bool beforeTax) {
    t.live.setOptionLong(kOptDiscountWithTax, beforeTax ? 0 : 2);
    dialogs.addDiscount();
    ScriptedDialog* d = ui.modeless(beforeTax ? "Discoun2" : "Discountwo");
    if (d == nullptr) throw std::runtime_error("Discount total did not open");
    return *d;
  }

  static std::string money(double x) { return FormatMoney(x); }

  int entryFocus = 0;
  AdjustDialogs dialogs;
};

}  // namespace orvo::test
