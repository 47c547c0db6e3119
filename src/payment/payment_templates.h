// The templates of the payment dialogs and their control ids: the cash box "CashBox", the
// split dialog "Split" and the summary dialog "Tenbox".
#pragma once

#include "platform/ui/dialog_template.h"

namespace orvo {

namespace cashbox {
inline constexpr int kTendered = 1101;  // digits only, the last two are the cents
inline constexpr int kChange = 1102;
inline constexpr int kDue = 1103;
inline constexpr int kExact = 2400;
inline constexpr int kNote5 = 2401, kNote10 = 2402, kNote20 = 2403;
}  // namespace cashbox

namespace split {
inline constexpr int kCash = 1101;
inline constexpr int kOther = 1102;
inline constexpr int kTotal = 1103;
inline constexpr int kCheque = 2600;
inline constexpr int kEft = 2601;
}  // namespace split

namespace tenbox {
inline constexpr int kTotalDue = 1101;
inline constexpr int kTendered = 1102;
inline constexpr int kChange = 1103;
// The document buttons carry the document kinds as their ids.
inline constexpr int kStandardReceipt = 2405, kInvoice1 = 2406, kInvoice2 = 2401,
                     kCustomInvoice = 2409, kCustomReceipt = 2413, kDeliveryNote = 2419;
}  // namespace tenbox

// The cash box; `largeFont` shows the tendered field in the large amount font (the cash box
// of a split does without).
const DialogTemplate& CashBoxTemplate(bool largeFont);
const DialogTemplate& SplitTemplate();
// The summary dialog; `largeChange` shows the change in the large amount font.
const DialogTemplate& TenboxTemplate(bool largeChange);

}  // namespace orvo
