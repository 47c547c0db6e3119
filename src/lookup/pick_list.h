// The pick list (template 818, "Please select:"), shared by the customer search and both item
// searches: on opening it walks a search to its end, one line per match, then lets the
// operator choose one; the chosen line's leading number is the picked number.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/status.h"
#include "platform/ui/dialog_template.h"

namespace orvo {

struct Terminal;

namespace picklist {
inline constexpr int kList = 4200;
}

const DialogTemplate& PickListTemplate();

// One step of the walk: makes the next bare lookup and sets the number it found (0 ends the
// walk) with the line to show for it (record text); a failed call returns its status.
using PickStep = std::function<Status(std::int64_t& found, std::string& line)>;

// Runs the pick list over the walk. Returns the picked number, or 0 when the operator chose
// nothing or there was nothing to choose ("No match found" with `noMatchCaption`). A failed
// call ends the walk; the lines collected so far are offered.
std::int64_t RunPickList(Terminal& t, const PickStep& step, const char* noMatchCaption);

}  // namespace orvo
