// The customer row's fields, in the order of the customer CSV file.
#pragma once

#include "shop/row_fields.h"
#include "shop/shop_rows.h"

namespace orvo {

const FieldTable<CustomerRow>& CustomerFields();

}  // namespace orvo
