// The templates of the account and refund dialogs and their control ids: the "Customer
// transaction" dialog 806 and the Refund form 807.
#pragma once

#include "platform/ui/dialog_template.h"

namespace orvo {

namespace account {
// Ids need to differ only within one dialog. 1 and 2 must stay unused here, since the template
// gives them to OK and Cancel.
inline constexpr int kHelp = 9;
inline constexpr int kTransaction = 1208, kTime = 1209, kDate = 1211, kClerk = 1221;
inline constexpr int kSubtotal = 1222, kTotal = 1223, kTax1 = 1224, kTax2 = 1225;
inline constexpr int kCustomer = 1212, kName = 1214, kRoad = 1215, kTelephone = 1406;
inline constexpr int kComment = 1216, kComment2 = 1408, kNotes = 1400;
inline constexpr int kCreditLimit = 1299, kTaxCode = 1213;
// kSaleTotal is the amount on the balance row; kTransaction above is a separate field in the Sale
// box, though both carry the label "Transaction".
inline constexpr int kPreviousBalance = 1217, kSaleTotal = 1410, kBalance = 1219;
inline constexpr int kLast = 1218, kTransactions = 1220;
inline constexpr int kCredit = 2402, kCash = 2403, kCheque = 2417, kEft = 2419;
}  // namespace account

namespace refundform {
inline constexpr int kTransaction = 1101, kDate = 1102, kCustomer = 1103, kItems = 1104;
inline constexpr int kNonTaxable = 1105, kTaxable = 1106, kSubtotal = 1107;
inline constexpr int kTax1 = 1108, kTax2 = 1109, kTotal = 1110;
// The two choices exclude each other, independently of the four reimbursement ids below.
inline constexpr int kBackToStock = 2600, kFaulty = 2601;                        // "Assignment"
inline constexpr int kCash = 2602, kCheque = 2603, kEft = 2604, kCredit = 2605;  // "Reimbursement"
inline constexpr int kPrintReceipt = 2800;
}  // namespace refundform

inline constexpr const char* kKeyboardHint =
    "Keyboard:  Spacebar clicks button, TAB or SHIFT+TAB moves the focus, Arrow keys move "
    "between buttons, ESC aborts";

// Both functions hand out a shared constant object, so a caller may keep the reference but cannot
// adapt the template for one use.
const DialogTemplate& CustomerTransactionTemplate();  // 806
const DialogTemplate& RefundTemplate();               // 807

}  // namespace orvo
