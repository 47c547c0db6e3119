// Menu resource 109 as data: the main window's menus, their items, key texts and ids, and
// the rule that decides the check marks (applied when a menu opens and after a logon).
#pragma once

#include <span>
#include <string_view>

namespace orvo {

struct ParametersRecord;

struct MenuItem {
  std::string_view text;  // "&" marks the underlined letter; empty text = separator
  std::string_view key;   // shown right-aligned ("F2", "^X"); empty when none
  int id = 0;             // 0 for a separator
  bool separator() const { return id == 0; }
};

struct Menu {
  std::string_view title;
  std::span<const MenuItem> items;
  bool rightAligned = false;  // the "&Help" menu sits at the right end of the bar
};

// The menus in bar order.
std::span<const Menu> MainMenu();

// The menu items that carry a check mark.
// "Transfer pictures" (1022) is checked while Parameters hyper 1384 is non-zero;
// "Tendered" (1026) while Parameters hyper 1456 is not 1.
inline constexpr int kCheckedMenuItems[] = {1022, 1026};
bool MenuItemChecked(const ParametersRecord& live, int id);

}  // namespace orvo
