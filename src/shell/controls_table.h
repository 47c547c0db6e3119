// The main window's owner-drawn buttons as data: id, tooltip, whether created hidden.
#pragma once

#include <span>
#include <string_view>

namespace orvo {

struct OwnerButtonSpec {
  int id = 0;
  std::string_view tooltip;  // empty: no tooltip
  bool hidden = false;       // the selector buttons appear only in the wide layout
};

std::span<const OwnerButtonSpec> OwnerButtons();

}  // namespace orvo
