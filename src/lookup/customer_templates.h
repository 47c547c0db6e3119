// The customer forms: the customer card 803 ("CUSTOMER"), the browse form 804 ("FIND
// CUSTOMER") and the customer form 802 ("NEW CUSTOMER"). One set of control ids serves all
// three, so a member is the same field on every form.
#pragma once

#include "platform/ui/dialog_template.h"

namespace orvo {

namespace custform {
inline constexpr int kNumber = 1101;
inline constexpr int kName = 1102;
inline constexpr int kRoad = 1103;
inline constexpr int kArea = 1104;
inline constexpr int kTown = 1105;
inline constexpr int kPostCode = 1106;
inline constexpr int kTelephone = 1107;
inline constexpr int kExtension = 1108;
inline constexpr int kTelephone2 = 1109;
inline constexpr int kEmail = 1110;
inline constexpr int kFax = 1111;
inline constexpr int kContact = 1112;
inline constexpr int kTaxCode = 1113;  // a text on the card and the browse form
inline constexpr int kOrigination = 1114;
inline constexpr int kComment = 1115;
inline constexpr int kComment2 = 1116;
inline constexpr int kCard1 = 1117;
inline constexpr int kCard1Expiry = 1118;
inline constexpr int kCard2 = 1119;
inline constexpr int kCard2Expiry = 1120;
inline constexpr int kGroup = 1121;
inline constexpr int kTransactions = 1122;
inline constexpr int kCreditLimit = 1123;
inline constexpr int kTotalPurchases = 1124;
inline constexpr int kLastUsed = 1125;
inline constexpr int kLastPayment = 1126;
inline constexpr int kShipName = 1127;
inline constexpr int kShipRoad = 1128;
inline constexpr int kShipArea = 1129;
inline constexpr int kShipTown = 1130;
inline constexpr int kShipPostCode = 1131;
inline constexpr int kNotes = 1132;
inline constexpr int kBalance = 1133;
inline constexpr int kTerms = 1134;     // a text on the card
inline constexpr int kDiscount = 1135;  // browse form: stays empty
inline constexpr int kBalanceLabel = 1700;
inline constexpr int kNext = 2400;
inline constexpr int kTaxCodeList = 4200;  // customer form: "0", "1", "2"
inline constexpr int kTermsList = 4201;    // customer form: the eight terms texts
}  // namespace custform

const DialogTemplate& CustomerCardTemplate();    // 803
const DialogTemplate& CustomerBrowseTemplate();  // 804
const DialogTemplate& CustomerFormTemplate();    // 802

}  // namespace orvo
