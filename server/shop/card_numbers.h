// Customers' credit card numbers: kept sealed in the database (with the key that seals the
// operator PINs), never logged, and sent to tills and written to exports only masked: every
// character a '*' except the last four of a number of eight or more characters.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/status.h"
#include "shop/pin_vault.h"
#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo {

inline constexpr char kCardMask = '*';

std::string MaskCardNumber(std::string_view clearUtf8);

// Before `row` is stored: a card text equal to the masked form of `existing`'s card in the
// same place keeps that card as it is stored; an empty text has no card; any other text is
// the new number, sealed. `existing` may be null (a new customer).
void SealCardNumbers(CustomerRow& row, const CustomerRow* existing, const PinVault& vault);

// For a till or an export: each card text becomes the masked form of the sealed number.
void MaskCardNumbers(CustomerRow& row, const PinVault& vault);

// Seals card numbers that an earlier server stored in clear (run when the shop opens).
Status SealStoredCardNumbers(Connection& c, const PinVault& vault);

}  // namespace orvo
