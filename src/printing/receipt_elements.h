// The receipt elements 0 to 22 that the receipts and invoices share: their texts, their
// configured rows on the custom receipt, and drawing one of them on a row.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/canvas.h"
#include "printing/receipt_inputs.h"

namespace orvo {

inline constexpr int kReceiptElements = 23;

// Option longs of the custom receipt (element i of the long[200] at 40630).
enum CustomReceiptOption : int {
  kCustomRow19 = 180,           // 41350, 41354, 41358: rows of elements 19-21
  kCustomFeedLines = 183,       // 41362: blank feed lines minus one
  kCustomSecondCurrency = 185,  // 41370: total also in the second currency
  kCustomMarkExempt = 186,      // 41374: "E" before non-taxable amounts
  kCustomRow22 = 187,           // 41378: row of the payment line
  kCustomExclusive = 188,       // 41382: 2 = prices exclusive of tax
  kCustomNoteRow = 189,         // 41386: row of the transaction note, 0 = none
};

enum class ElementMode {
  kFixed,   // on the given row
  kLayout,  // on the given row plus the element's configured row; not at all when that is <= 0
};

// Element 14 reads "Total %s%.2f  %s%.2f" on the custom receipt when the second currency is on.
enum class ElementLayout { kStandard, kCustom };

// The element's text in Windows-1252; nothing for element 4, for element 18 on a refund,
// and for numbers outside 0-22.
std::optional<std::string> ElementText(const ReceiptInputs& in, int element,
                                       ElementLayout layout = ElementLayout::kStandard);

// Configured row of the element on the custom receipt (0 or less: not printed).
int ElementRow(const ParametersRecord& p, int element);

// Name of tax 1 or tax 2.
std::string TaxName(const ParametersRecord& p, int tax);

// The payment line, element 22.
std::string PaymentLine(const ReceiptInputs& in);

// Draws the element centred at x = centre on its row; returns whether anything was drawn.
bool DrawElement(Canvas& c, const ReceiptInputs& in, int element, int lineHeight, int centre,
                 int row, ElementMode mode, ElementLayout layout = ElementLayout::kStandard);

// Windows-1252 text drawn with its top at y in the given alignment.
void DrawRecordText(Canvas& c, TextAlign align, int x, int y, std::string_view cp1252);

}  // namespace orvo
