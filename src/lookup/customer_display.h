// The two display forms of the working copy: the customer card 803 (OK only) and the browse
// form 804 (Next, OK, Cancel). Nothing typed into them is kept.
#pragma once

namespace orvo {

struct Terminal;

// How the browse form was closed.
enum class BrowseAnswer : int { kOk = 1, kCancel = 2, kNext = 3 };

void ShowCustomerCard(Terminal& t);
BrowseAnswer ShowCustomerBrowse(Terminal& t);

}  // namespace orvo
