// The customer form 802: a new customer's entry (mode 0, "NEW CUSTOMER") or an amendment
// (mode 2, "Amend customer", also a new customer's entry shown again after a refused check).
// It edits the working copy in place: OK and Next copy every field into it, Cancel nothing.
#pragma once

#include <string>

namespace orvo {

struct Terminal;

enum class FormMode : int { kNew = 0, kAmend = 2 };

enum class FormAnswer : int { kOk, kNext, kCancel };

// `proposedNumber` is the Number of a new customer's form (record text).
FormAnswer RunCustomerForm(Terminal& t, FormMode mode, const std::string& proposedNumber);

}  // namespace orvo
