// New customer (Customer menu "Add", Ctrl+A) and Amend customer ("Amend", Ctrl+B): the
// customer form, the checks before sending, operations 3, 7 and 8 with their refusal texts,
// and the Activity log entries of accepted changes.
#pragma once

#include <cstdint>
#include <string>

#include "lookup/prompts.h"

namespace orvo {

struct Terminal;

void NewCustomer(Terminal& t);
void AmendCustomer(Terminal& t, const Prompts& prompts);

// The refusal texts of operations 7 and 8.
std::string NewCustomerRefusal(std::int32_t result);
std::string AmendCustomerRefusal(std::int32_t result);

// The checks of the entry in their order; the first failure's message, empty when it passes.
// `remembered` is the number of the customer being amended (0 for a new customer).
std::string CheckNewCustomer(const Terminal& t);
std::string CheckAmendedCustomer(const Terminal& t, std::int64_t remembered);

}  // namespace orvo
