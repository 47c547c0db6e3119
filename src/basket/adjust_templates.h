// The templates of the adjustment dialogs and their control ids: "discount" (Adjust item
// price), "Discoun4" (Adjust by weight), "Discountwo" and "Discoun2" (Discount total) and the
// basket table dialog "BASKETBOX".
#pragma once

#include "platform/ui/dialog_template.h"

namespace orvo {

// The price and weight dialogs.
namespace lineadj {
inline constexpr int kAmount = 1101;  // "Amended price"; the weight in "Discoun4"
inline constexpr int kItemNumber = 1102;
inline constexpr int kDescription = 1103;
inline constexpr int kCost = 1104;
inline constexpr int kListPrice = 1105;
inline constexpr int kNonTaxable = 1106;
inline constexpr int kTaxable = 1107;
inline constexpr int kTax1 = 1108;
inline constexpr int kTax2 = 1109;
inline constexpr int kLineTotal = 1110;
inline constexpr int kPriceBeforeTax = 1111;  // "Discoun4" only
inline constexpr int kZero = 2400;            // "discount" only
inline constexpr int kWeightList = 4200;      // "Discoun4" only
}  // namespace lineadj

// The whole-sale discount dialogs.
namespace wholedisc {
inline constexpr int kAmount = 1101;
inline constexpr int kNonTaxable = 1104;
inline constexpr int kTaxable = 1105;
inline constexpr int kTax1 = 1106;
inline constexpr int kTax2 = 1107;
inline constexpr int kGrandTotal = 1108;
inline constexpr int kAmended = 1112;  // "Amended total" or "Amended total before tax"
inline constexpr int kPercent = 4200;
}  // namespace wholedisc

namespace tablebox {
// Tables 1 to 8 in order: 1-6 are 2400-2405, table 7 is 2407 and table 8 is 2406.
inline constexpr int kTableButtons[8] = {2400, 2401, 2402, 2403, 2404, 2405, 2407, 2406};
}  // namespace tablebox

const DialogTemplate& PriceAdjustTemplate();
const DialogTemplate& WeightAdjustTemplate();
// `beforeTax`: "Discoun2", else "Discountwo".
const DialogTemplate& TotalDiscountTemplate(bool beforeTax);
const DialogTemplate& BasketTableTemplate();

}  // namespace orvo
