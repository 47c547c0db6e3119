// Operators (numbers 1-99, names, PINs encrypted at rest).
#pragma once

#include <vector>

#include "shop/pin_vault.h"
#include "shop/row_fields.h"
#include "shop/shop_rows.h"
#include "store/connection.h"

namespace orvo {

// Number, name and hidden flag; the PIN is stored sealed by the vault beside them.
const FieldTable<OperatorRow>& OperatorFields();

Result<std::vector<OperatorRow>> AllOperators(Connection& c, const PinVault& vault);
// Checks number 1-99, a name, and a PIN of up to nine digits (none: the operator logs on
// with an empty entry), then stores it.
Status PutOperator(Connection& c, const PinVault& vault, const OperatorRow& op);
// Removes the operator; sales keep its number.
Status RemoveOperator(Connection& c, int number);

}  // namespace orvo
