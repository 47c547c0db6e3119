// The payment terms line of an invoice, from the terms tables of the settings.
#pragma once

#include <cstdint>
#include <string>

#include "serverlink/parameters_record.h"

namespace orvo {

// "Terms: " followed by the discount text and the period text of terms `terms` (1-8); a
// terms number outside 1-8 and codes without a text add nothing.
std::string InvoiceTermsText(const ParametersRecord& p, std::int32_t terms);

}  // namespace orvo
