// Find customer and Associate customer: the operator types a number or a part of a name, the
// server is asked (operation 1) and the customer is shown on the card, stepped through on the
// browse form, or first picked from the pick list. Whatever the search ends on stays in the
// working copy (t.customer), where every caller finds it.
#pragma once

#include <cstdint>
#include <string_view>

#include "lookup/prompts.h"

namespace orvo {

struct Terminal;
struct CustomerRecord;
struct TransactionRecord;

inline constexpr char kCustomerSearchCaption[] = "Customer search";
inline constexpr char kNoMatch[] = "No match found";

// The whole search, from the "Find customer" prompt. Returns the working copy: number 0 when
// the search found nothing; the customer chosen before when the prompt was cancelled.
const CustomerRecord& FindCustomer(Terminal& t, const Prompts& prompts);

// Associate customer: Find customer, then the customer's number, name and address go into
// the Basket and the name is shown ("Customer associated"). Nothing changes for number 0.
// (The command table keeps it from running while a payment dialog is open.)
void AssociateCustomer(Terminal& t, const Prompts& prompts);

// The customer's number, name and address lines into the sale (as association and a sale on
// account both put them there).
void PutCustomerInSale(const CustomerRecord& c, TransactionRecord& sale);

// The search after the prompt, as Find customer and Amend customer share it: number 0 or the
// customer found in the working copy. `showCard`: a number search shows the card (Find);
// `usePickList`: name searches go through the pick list when the setting says so (Find).
// Returns false when the search ended without a customer to go on with (Cancel on the
// browse form of Amend, no match, a failed call).
struct CustomerSearch {
  bool showCard = true;
  bool usePickList = true;
  bool cancelStops = false;  // Amend: Cancel on the browse form stops
};
bool SearchCustomer(Terminal& t, std::string_view key, const CustomerSearch& how);

}  // namespace orvo
