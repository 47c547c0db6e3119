// Named members of the Parameters record kept by the server, with their defaults.
#include "service/parameter_settings.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/base/cp1252.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

using K = SettingKind;

// Byte offset of option `i` in the record's run of 8-byte numbers, which starts at 1360: Opt(21),
// the credit of terms 1, is 1360 + 168 = 1528. Entries placed with it must be kHyper, so that
// Apply writes the full 8 bytes of the slot.
constexpr std::size_t Opt(int i) { return 1360 + 8 * static_cast<std::size_t>(i); }
// The same for the run of 4-byte options at 40630, whose entries must be kLong: a kHyper here
// would write over the next option too. The start is not a multiple of 4, which is one reason why
// Apply copies bytes instead of storing through a typed pointer.
constexpr std::size_t OptLong(int i) { return 40630 + 4 * static_cast<std::size_t>(i); }
// The eighteen category codes lie in two separate runs of 3-byte slots, so the offset cannot come
// from one formula. `c` must be 0 to 17; a higher number would land on the members that follow the
// second run.
constexpr std::size_t CategoryAt(int c) {
  // Codes 0 to 8 take 489 to 515, right up to the block at 516 that the terms' discounts are
  // counted from. Codes 9 to 17 take 1862 to 1888, and the first tax's name begins at 1889.
  return c <= 8 ? 486 + 3 * static_cast<std::size_t>(c + 1)
                : 1862 + 3 * static_cast<std::size_t>(c - 9);
}

// Each value is the text of the number that goes into the record, and the label is what
// SettingValueHint prints beside it. The terms entries default to their own number, so terms 3
// starts out as "5% discount".
constexpr SettingChoice kDiscountTerms[] = {
    {"1", "Nett"},         {"2", "2% discount"},  {"3", "5% discount"},  {"4", "10% discount"},
    {"5", "20% discount"}, {"6", "30% discount"}, {"7", "40% discount"}, {"8", "50% discount"},
};
// Built like the discount list, but the members that use it are 8-byte options, Opt(21) to
// Opt(28), while the discounts are 4-byte numbers from 516 + 4 on. The two sets of entries
// therefore differ in kind as well as in choices.
constexpr SettingChoice kCreditTerms[] = {
    {"1", "No credit"}, {"2", "10 days"}, {"3", "20 days"},  {"4", "30 days"},
    {"5", "60 days"},   {"6", "90 days"}, {"7", "120 days"}, {"8", "180 days"},
};

using G = SettingGroup;
using U = SettingUnit;

// Shared by the entries that hold a row number of the custom receipt, so that the wording stays
// the same for all of them. The count of blank lines at the end is no row and has a help text of
// its own.
constexpr const char kRowHelp[] = "Row on the custom receipt; 0 leaves it out.";
constexpr const char kInvoiceRowHelp[] = "Row on the custom invoice; 0 leaves it out.";

// This table drives the rest of the file: BuildParameters walks it to fill the record, and
// FindSetting and CheckSetting work from its rows. A name is the key of the stored value, so
// renaming one makes its stored value go unread and the default come back; names must be unique,
// since the first match wins. Offset and kind together say which bytes are written, and rows must
// not overlap. The size counts only for text, where it includes the terminator; numbers have fixed
// widths and give 0. Rows of one group need not be adjacent.
constexpr SettingEntry kEntries[] = {
    {"heading1", 0, K::kText, 60, "Orvo", G::kShop, U::kText, "Shop name",
     "First heading line of receipts and invoices."},
    {"heading2", 60, K::kText, 60, "Local", G::kShop, U::kText, "Heading line 2",
     "Printed under the shop name, for example the street."},
    {"heading3", 120, K::kText, 60, "", G::kShop, U::kText, "Heading line 3",
     "For example the town and post code."},
    {"heading4", 180, K::kText, 60, "", G::kShop, U::kText, "Heading line 4",
     "For example the telephone number."},
    {"heading5", 240, K::kText, 60, "", G::kShop, U::kText, "Heading line 5",
     "Printed on invoices; the custom receipt leaves it out."},
    {"heading6", 300, K::kText, 60, "", G::kShop, U::kText, "Heading line 6",
     "For example the tax registration number."},
    {"heading7", 360, K::kText, 60, "", G::kShop, U::kText, "Heading line 7",
     "Kept with the shop's details; not printed."},
    {"heading8", 420, K::kText, 60, "", G::kShop, U::kText, "Heading line 8",
     "Kept with the shop's details; not printed."},
    {"currency_symbol", 1848, K::kText, 6, "", G::kShop, U::kText, "Currency symbol",
     "Printed before totals on receipts, for example \xC2\xA3 or $."},
    {"second_currency_symbol", 480, K::kText, 6, "", G::kShop, U::kText, "Second currency symbol",
     "For a second currency the till can show totals in."},
    {"second_currency_shown", OptLong(kOptSecondCurrency), K::kLong, 0, "0", G::kShop, U::kSwitch,
     "Show totals in the second currency",
     "The till also shows the total converted at the rate below."},
    {"second_currency_rate", 41446, K::kFloat, 0, "0", G::kShop, U::kNumber, "Second currency rate",
     "How much of the second currency one unit of yours buys."},
    {"tax1_name", 1862 + 27, K::kText, 6, "TAX 1", G::kTaxes, U::kText, "Name of the first tax",
     "As printed on receipts, for example VAT."},
    {"tax1_charged", Opt(kOptTax1Charged), K::kHyper, 0, "2", G::kTaxes, U::kSwitch,
     "Charge the first tax", "Off: no sale carries the first tax."},
    {"tax1_rate", Opt(kOptTax1Rate), K::kHyper, 0, "1750", G::kTaxes, U::kPercent, "First tax rate",
     "A percentage: 17.5 means 17.5 %."},
    {"tax1_threshold_mode", OptLong(kOptTax1Threshold), K::kLong, 0, "0", G::kTaxes, U::kSwitchTwo,
     "First tax only above a threshold",
     "On: the first tax is charged only once a sale's taxable amount passes the threshold."},
    {"tax1_threshold", 41430, K::kFloat, 0, "0", G::kTaxes, U::kMoney, "Threshold amount",
     "The taxable amount above which the first tax is charged, when that is switched on."},
    {"tax2_name", 1862 + 33, K::kText, 7, "TAX 2", G::kTaxes, U::kText, "Name of the second tax",
     "As printed on receipts."},
    {"tax2_charged", Opt(kOptTax2Charged), K::kHyper, 0, "0", G::kTaxes, U::kSwitch,
     "Charge the second tax", "Off: no sale carries the second tax."},
    {"tax2_rate", Opt(kOptTax2Rate), K::kHyper, 0, "0", G::kTaxes, U::kPercent, "Second tax rate",
     "A percentage: 5 means 5 %."},
    {"tax2_on_tax1", Opt(kOptTax2OnTax1), K::kHyper, 0, "0", G::kTaxes, U::kSwitch,
     "Second tax on top of the first",
     "On: the second tax is worked out on the price with the first tax; off: on the price."},
    {"discount_with_tax", OptLong(kOptDiscountWithTax), K::kLong, 0, "0", G::kTaxes, U::kSwitch,
     "Sale discounts include tax",
     "On: a discount on the whole sale is taken off the total with tax."},
    {"sell_out_of_stock", Opt(kOptSellOutOfStock), K::kHyper, 0, "0", G::kTill, U::kSwitch,
     "Sell items that are out of stock", "Off: the till refuses an item whose stock is used up."},
    {"sell_offline", Opt(kOptSellOffline), K::kHyper, 0, "0", G::kTill, U::kSwitch,
     "Sell while the server is away",
     "The tills keep selling from their own copy of the items and send the sales later."},
    {"initial_till", 3822, K::kFloat, 0, "100", G::kTill, U::kMoney, "Opening cash",
     "Cash in each drawer at the start of the day."},
    {"current_category", OptLong(kOptCategory), K::kLong, 0, "14", G::kTill, U::kCategory,
     "Category shown at start", "The category whose buttons a till shows when it starts."},
    {"manual_customer_number", Opt(kOptManualCustomerNumber), K::kHyper, 0, "0", G::kTill,
     U::kSwitch, "Type new customer numbers",
     "On: the operator types a new customer's number; off: the server proposes it."},
    {"customer_pick_list", Opt(kOptCustomerPickList), K::kHyper, 0, "0", G::kTill, U::kSwitch,
     "Customer search shows a list", "A search by name lists every match to pick from."},
    {"inventory_pick_list", Opt(kOptInventoryList), K::kHyper, 0, "0", G::kTill, U::kSwitch,
     "Item search shows a list", "A search by description lists every match to pick from."},
    {"trade_prices", Opt(kOptTradePrices), K::kHyper, 0, "0", G::kTill, U::kSwitchTwo,
     "Trade prices", "On: the tills sell at the items' trade prices."},
    {"code_entry_mode", OptLong(kOptCodeEntry), K::kLong, 0, "0", G::kTill, U::kSwitchTwo,
     "Entries are item codes", "On: what the operator types is looked up as an item code."},
    {"lines_item_number", OptLong(kOptLinesItemNumber), K::kLong, 0, "0", G::kTill, U::kSwitch,
     "Show item numbers in the basket", "Each basket line begins with the item's number."},
    {"tooltips_off", OptLong(kOptTooltipsOff), K::kLong, 0, "0", G::kTill, U::kSwitch,
     "No tooltips", "On: the till's window shows no tooltips."},
    {"trade_switch_guard", Opt(kOptTradeSwitchGuard), K::kHyper, 0, "0", G::kSecurity,
     U::kSwitchTwo, "Only operators 1 and 2 switch to trade prices",
     "Off: every operator may switch the till to trade prices."},
    {"discount_guard", Opt(kOptDiscountGuard), K::kHyper, 0, "0", G::kSecurity, U::kSwitchTwo,
     "Only operators 1 and 2 give discounts", "Off: every operator may give discounts."},
    {"adjust_price_guard", Opt(kOptAdjustPriceGuard), K::kHyper, 0, "0", G::kSecurity,
     U::kSwitchTwo, "Only operators 1 and 2 change prices at the till",
     "Off: every operator may change an item's price in a sale."},
    {"refund_guard", OptLong(kOptRefundGuard), K::kLong, 0, "0", G::kSecurity, U::kSwitchTwo,
     "Only operators 1 and 2 give refunds", "Off: every operator may give refunds."},
    {"cost_guard", OptLong(kOptCostSetting), K::kLong, 0, "0", G::kSecurity, U::kSwitch,
     "Only operators 1 and 2 see cost prices", "Off: every operator sees items' cost prices."},
    {"category_code0", CategoryAt(0), K::kCode3, 3, "ALC", G::kShop, U::kText,
     "Category buttons: code of category 0", "Three letters for the category's button."},
    {"category_code1", CategoryAt(1), K::kCode3, 3, "BEE", G::kShop, U::kText,
     "Category buttons: code of category 1", "Three letters for the category's button."},
    {"category_code2", CategoryAt(2), K::kCode3, 3, "BOO", G::kShop, U::kText,
     "Category buttons: code of category 2", "Three letters for the category's button."},
    {"category_code3", CategoryAt(3), K::kCode3, 3, "CAN", G::kShop, U::kText,
     "Category buttons: code of category 3", "Three letters for the category's button."},
    {"category_code4", CategoryAt(4), K::kCode3, 3, "CAR", G::kShop, U::kText,
     "Category buttons: code of category 4", "Three letters for the category's button."},
    {"category_code5", CategoryAt(5), K::kCode3, 3, "COF", G::kShop, U::kText,
     "Category buttons: code of category 5", "Three letters for the category's button."},
    {"category_code6", CategoryAt(6), K::kCode3, 3, "DEL", G::kShop, U::kText,
     "Category buttons: code of category 6", "Three letters for the category's button."},
    {"category_code7", CategoryAt(7), K::kCode3, 3, "DRI", G::kShop, U::kText,
     "Category buttons: code of category 7", "Three letters for the category's button."},
    {"category_code8", CategoryAt(8), K::kCode3, 3, "DVD", G::kShop, U::kText,
     "Category buttons: code of category 8", "Three letters for the category's button."},
    {"category_code9", CategoryAt(9), K::kCode3, 3, "FRO", G::kShop, U::kText,
     "Category buttons: code of category 9", "Three letters for the category's button."},
    {"category_code10", CategoryAt(10), K::kCode3, 3, "FRU", G::kShop, U::kText,
     "Category buttons: code of category 10", "Three letters for the category's button."},
    {"category_code11", CategoryAt(11), K::kCode3, 3, "HAR", G::kShop, U::kText,
     "Category buttons: code of category 11", "Three letters for the category's button."},
    {"category_code12", CategoryAt(12), K::kCode3, 3, "MSC", G::kShop, U::kText,
     "Category buttons: code of category 12", "Three letters for the category's button."},
    {"category_code13", CategoryAt(13), K::kCode3, 3, "PAP", G::kShop, U::kText,
     "Category buttons: code of category 13", "Three letters for the category's button."},
    {"category_code14", CategoryAt(14), K::kCode3, 3, "POP", G::kShop, U::kText,
     "Category buttons: code of category 14", "Three letters for the category's button."},
    {"category_code15", CategoryAt(15), K::kCode3, 3, "TEA", G::kShop, U::kText,
     "Category buttons: code of category 15", "Three letters for the category's button."},
    {"category_code16", CategoryAt(16), K::kCode3, 3, "SWE", G::kShop, U::kText,
     "Category buttons: code of category 16", "Three letters for the category's button."},
    {"category_code17", CategoryAt(17), K::kCode3, 3, "WIN", G::kShop, U::kText,
     "Category buttons: code of category 17", "Three letters for the category's button."},
    {"terms1_discount", 516 + 4, K::kLong, 0, "1", G::kShop, U::kChoice,
     "Customer terms: discount of terms 1",
     "The discount of customers on terms 1, as invoices print it.", kDiscountTerms},
    {"terms2_discount", 516 + 8, K::kLong, 0, "2", G::kShop, U::kChoice,
     "Customer terms: discount of terms 2",
     "The discount of customers on terms 2, as invoices print it.", kDiscountTerms},
    {"terms3_discount", 516 + 12, K::kLong, 0, "3", G::kShop, U::kChoice,
     "Customer terms: discount of terms 3",
     "The discount of customers on terms 3, as invoices print it.", kDiscountTerms},
    {"terms4_discount", 516 + 16, K::kLong, 0, "4", G::kShop, U::kChoice,
     "Customer terms: discount of terms 4",
     "The discount of customers on terms 4, as invoices print it.", kDiscountTerms},
    {"terms5_discount", 516 + 20, K::kLong, 0, "5", G::kShop, U::kChoice,
     "Customer terms: discount of terms 5",
     "The discount of customers on terms 5, as invoices print it.", kDiscountTerms},
    {"terms6_discount", 516 + 24, K::kLong, 0, "6", G::kShop, U::kChoice,
     "Customer terms: discount of terms 6",
     "The discount of customers on terms 6, as invoices print it.", kDiscountTerms},
    {"terms7_discount", 516 + 28, K::kLong, 0, "7", G::kShop, U::kChoice,
     "Customer terms: discount of terms 7",
     "The discount of customers on terms 7, as invoices print it.", kDiscountTerms},
    {"terms8_discount", 516 + 32, K::kLong, 0, "8", G::kShop, U::kChoice,
     "Customer terms: discount of terms 8",
     "The discount of customers on terms 8, as invoices print it.", kDiscountTerms},
    {"terms1_credit", Opt(21), K::kHyper, 0, "1", G::kShop, U::kChoice,
     "Customer terms: credit of terms 1", "How long customers on terms 1 have to pay.",
     kCreditTerms},
    {"terms2_credit", Opt(22), K::kHyper, 0, "2", G::kShop, U::kChoice,
     "Customer terms: credit of terms 2", "How long customers on terms 2 have to pay.",
     kCreditTerms},
    {"terms3_credit", Opt(23), K::kHyper, 0, "3", G::kShop, U::kChoice,
     "Customer terms: credit of terms 3", "How long customers on terms 3 have to pay.",
     kCreditTerms},
    {"terms4_credit", Opt(24), K::kHyper, 0, "4", G::kShop, U::kChoice,
     "Customer terms: credit of terms 4", "How long customers on terms 4 have to pay.",
     kCreditTerms},
    {"terms5_credit", Opt(25), K::kHyper, 0, "5", G::kShop, U::kChoice,
     "Customer terms: credit of terms 5", "How long customers on terms 5 have to pay.",
     kCreditTerms},
    {"terms6_credit", Opt(26), K::kHyper, 0, "6", G::kShop, U::kChoice,
     "Customer terms: credit of terms 6", "How long customers on terms 6 have to pay.",
     kCreditTerms},
    {"terms7_credit", Opt(27), K::kHyper, 0, "7", G::kShop, U::kChoice,
     "Customer terms: credit of terms 7", "How long customers on terms 7 have to pay.",
     kCreditTerms},
    {"terms8_credit", Opt(28), K::kHyper, 0, "8", G::kShop, U::kChoice,
     "Customer terms: credit of terms 8", "How long customers on terms 8 have to pay.",
     kCreditTerms},
    {"receipt_footer", 39322, K::kText, 254, "Always happy to help!", G::kReceipts, U::kText,
     "Receipt footer", "Printed at the foot of every receipt."},
    {"footer_wrapped", OptLong(kOptFooterWrap), K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Wrap the footer", "On: a long footer is broken into lines at spaces."},
    {"receipt_short_descriptions", OptLong(kOptCutDescriptions), K::kLong, 0, "0", G::kReceipts,
     U::kSwitch, "Short item descriptions",
     "On: receipts print only the first 20 characters of each description."},
    {"receipt_logo_full_width", OptLong(kOptLogoFullWidth), K::kLong, 0, "0", G::kReceipts,
     U::kSwitchTwo, "Logo across the whole receipt",
     "On: the receipt's logo is printed at the paper's full width."},
    {"show_print_dialog", Opt(kOptShowPrintDialog), K::kHyper, 0, "0", G::kReceipts, U::kSwitch,
     "Ask for the printer each time", "On: the till shows the print dialog before printing."},
    {"custom_receipt_row0", 33714 + 0, K::kLong, 0, "1", G::kReceipts, U::kWhole,
     "Custom receipt: row of the shop name", kRowHelp},
    {"custom_receipt_row1", 33714 + 4, K::kLong, 0, "2", G::kReceipts, U::kWhole,
     "Custom receipt: row of heading line 2", kRowHelp},
    {"custom_receipt_row2", 33714 + 8, K::kLong, 0, "3", G::kReceipts, U::kWhole,
     "Custom receipt: row of heading line 3", kRowHelp},
    {"custom_receipt_row3", 33714 + 12, K::kLong, 0, "4", G::kReceipts, U::kWhole,
     "Custom receipt: row of heading line 4", kRowHelp},
    {"custom_receipt_row4", 33714 + 16, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of a blank line", kRowHelp},
    {"custom_receipt_row5", 33714 + 20, K::kLong, 0, "5", G::kReceipts, U::kWhole,
     "Custom receipt: row of heading line 6", kRowHelp},
    {"custom_receipt_row6", 33714 + 24, K::kLong, 0, "7", G::kReceipts, U::kWhole,
     "Custom receipt: row of the time and date", kRowHelp},
    {"custom_receipt_row7", 33714 + 28, K::kLong, 0, "12", G::kReceipts, U::kWhole,
     "Custom receipt: row of the footer", kRowHelp},
    {"custom_receipt_row8", 33714 + 32, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the customer number", kRowHelp},
    {"custom_receipt_row9", 33714 + 36, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the customer name", kRowHelp},
    {"custom_receipt_row10", 33714 + 40, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the non-taxable total", kRowHelp},
    {"custom_receipt_row11", 33714 + 44, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the taxable total", kRowHelp},
    {"custom_receipt_row12", 33714 + 48, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the first tax", kRowHelp},
    {"custom_receipt_row13", 33714 + 52, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the second tax", kRowHelp},
    {"custom_receipt_row14", 33714 + 56, K::kLong, 0, "10", G::kReceipts, U::kWhole,
     "Custom receipt: row of the total", kRowHelp},
    {"custom_receipt_row15", 33714 + 60, K::kLong, 0, "8", G::kReceipts, U::kWhole,
     "Custom receipt: row of the operator", kRowHelp},
    {"custom_receipt_row16", 33714 + 64, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the receipt number", kRowHelp},
    {"custom_receipt_row17", 33714 + 68, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the amount tendered", kRowHelp},
    {"custom_receipt_row18", 33714 + 72, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the cash change", kRowHelp},
    {"custom_receipt_row19", 41350, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of extra text line 1", kRowHelp},
    {"custom_receipt_row20", 41354, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of extra text line 2", kRowHelp},
    {"custom_receipt_row21", 41358, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of extra text line 3", kRowHelp},
    {"custom_receipt_row22", 41378, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the payment line", kRowHelp},
    {"custom_receipt_note_row", 41386, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: row of the sale's note", kRowHelp},
    {"custom_receipt_feed_lines", 41362, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom receipt: blank lines at the end", "Blank lines fed after the receipt, less one."},
    {"custom_receipt_no_logo", 41134, K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Custom receipt: no logo", "On: the custom receipt prints no logo."},
    {"custom_receipt_barcode", 41138, K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Custom receipt: barcode", "On: the receipt number is also printed as a barcode."},
    {"custom_receipt_centred", 41142, K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Custom receipt: items centred", "On: the item lines are centred."},
    {"custom_receipt_second_total", 41370, K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Custom receipt: total in the second currency too",
     "On: the total is also printed in the second currency."},
    {"custom_receipt_mark_untaxed", 41374, K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Custom receipt: mark untaxed lines", "On: lines without tax are marked with an E."},
    {"custom_receipt_exclusive", 41382, K::kLong, 0, "0", G::kReceipts, U::kSwitchTwo,
     "Custom receipt: prices without tax", "On: the custom receipt prints prices before tax."},
    {"custom_invoice_row0", 41190, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of heading line 1", kInvoiceRowHelp},
    {"custom_invoice_row1", 41194, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of heading line 2", kInvoiceRowHelp},
    {"custom_invoice_row2", 41198, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of heading line 3", kInvoiceRowHelp},
    {"custom_invoice_row3", 41202, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of heading line 4", kInvoiceRowHelp},
    {"custom_invoice_row5", 41210, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of heading line 6", kInvoiceRowHelp},
    {"custom_invoice_time_row", 41214, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the time and date", kInvoiceRowHelp},
    {"custom_invoice_table_row", 41218, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the item table", kInvoiceRowHelp},
    {"custom_invoice_customer_row", 41222, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the customer's name and address", kInvoiceRowHelp},
    {"custom_invoice_terms_row", 41226, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the terms", kInvoiceRowHelp},
    {"custom_invoice_customer_id_row", 41230, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the customer number", kInvoiceRowHelp},
    {"custom_invoice_net_total_row", 41234, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the net total", kInvoiceRowHelp},
    {"custom_invoice_tax_row", 41238, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the tax lines", kInvoiceRowHelp},
    {"custom_invoice_discount_row", 41242, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the discount", kInvoiceRowHelp},
    {"custom_invoice_total_row", 41246, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the total", kInvoiceRowHelp},
    {"custom_invoice_associate_row", 41250, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the operator", kInvoiceRowHelp},
    {"custom_invoice_number_row", 41254, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the invoice number", kInvoiceRowHelp},
    {"custom_invoice_balance_row", 41258, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the balances", kInvoiceRowHelp},
    {"custom_invoice_note_row", 41286, K::kLong, 0, "0", G::kReceipts, U::kWhole,
     "Custom invoice: row of the sale's note", kInvoiceRowHelp},
    {"custom_invoice_barcode", 41270, K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Custom invoice: barcode and signature",
     "On: the barcode, the signature block and the bar at the foot are printed."},
    {"custom_invoice_frame", 41274, K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Custom invoice: page frame", "On: a frame is drawn round the page."},
    {"custom_invoice_letterhead", 41278, K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Custom invoice: letterhead", "On: the letterhead picture is printed."},
    {"invoice_no_letterhead", 41282, K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Invoices 1 and 2 without the letterhead",
     "On: the two standard invoices print no letterhead picture."},
    {"custom_invoice_heading_font", 40234, K::kLong, 0, "0", G::kReceipts, U::kSwitch,
     "Custom invoice: heading in its own font",
     "On: the heading lines use the custom heading font."},
    // Defaults of till-local members: each till keeps its own value after the first fetch.
    {"download_pictures", Opt(kOptTransferPictures), K::kHyper, 0, "1", G::kTill, U::kSwitch,
     "Tills download item pictures",
     "A new till's first setting; each till keeps its own after that."},
    {"pole_idle_text", 33794, K::kText, 32, "Next customer", G::kTill, U::kText,
     "Customer display text",
     "Shown on the customer display between sales; a new till's first setting."},
};

// Reads a whole number in the range of `T`, so the caller's variable decides what is too large:
// 2147483648 fails for a 32-bit `v` and passes for a 64-bit one. `v` may be used only when the
// result is true, because "12a" leaves 12 in it and still fails.
template <typename T>
bool ParseNumber(const std::string& s, T& v) {
  const char* end = s.data() + s.size();
  // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" are refused, while "-5" is
  // read. It does not depend on the locale.
  auto [p, ec] = std::from_chars(s.data(), end, v);
  // The text must be used up to its end; otherwise "10 days" would pass as 10.
  return ec == std::errc() && p == end && !s.empty();
}

// Reads a decimal number for a 4-byte float member. It parses as double first, so that the range
// can be tested before narrowing, and `v` is written only on success, unlike in ParseNumber.
bool ParseFloat(const std::string& s, float& v) {
  double d = 0;
  const char* end = s.data() + s.size();
  // The decimal sign is a point whatever the locale: "17.5" is read, while "17,5" stops at the
  // comma and fails the test for the end.
  auto [p, ec] = std::from_chars(s.data(), end, d);
  // from_chars also accepts "inf" and "nan", which is why isfinite is needed. The limit of 1e9
  // either way (1e9 itself passes) keeps the value well inside what a float can hold.
  if (ec != std::errc() || p != end || s.empty() || !std::isfinite(d) || std::fabs(d) > 1e9)
    return false;
  // Narrowing rounds to the nearest float, which has 24 significant bits: 16777217 is kept as
  // 16777216.
  v = static_cast<float>(d);
  return true;
}

// Writes one setting into its member of the record, converting from the stored text by the entry's
// kind. Nothing is reported: a number that does not parse leaves the member as it was, which in
// BuildParameters means zero. Callers that want a reason for a refusal ask CheckSetting first,
// which uses the same parsers and conversion.
void Apply(ParametersRecord& rec, const SettingEntry& desc, const std::string& value) {
  // The offset is taken on trust, so each row's offset plus its width must lie inside the record.
  // Many of the offsets are not aligned for their type (41430 for a float, 33714 for a long),
  // hence the memcpy in the number cases below.
  std::uint8_t* at = rec.bytes() + desc.offset;
  switch (desc.kind) {
    case K::kText: {
      // The settings are kept as UTF-8 and the record holds cp1252. One character without a cp1252
      // form makes the whole conversion fail, and the member then gets an empty text instead of a
      // partly converted one.
      auto ansi = Utf8ToCp1252Strict(value);
      // The size handed over is the member's full width, terminator included, which is why
      // CheckSetting allows one character less.
      WriteText(reinterpret_cast<char*>(at), desc.size, ansi ? *ansi : std::string());
      break;
    }
    case K::kCode3: {
      auto ansi = Utf8ToCp1252Strict(value).value_or("");
      // The slot has exactly three bytes and no terminator, as the next code begins right behind
      // it. Filling it with blanks first means that a shorter code is padded ("AB" becomes "AB"
      // and a blank) and that one which cannot be converted becomes three blanks.
      std::memset(at, ' ', 3);
      // Copies three bytes at most, so a longer text cannot run into the neighbouring code, and
      // never reads past the end of a shorter one.
      std::memcpy(at, ansi.data(), ansi.size() < 3 ? ansi.size() : 3);
      break;
    }
    case K::kLong: {
      std::int32_t v = 0;
      // Parsing straight into 32 bits makes a number that is too large fail here instead of being
      // cut down to its low half. The bytes go in as the machine orders them.
      if (ParseNumber(value, v)) std::memcpy(at, &v, 4);
      break;
    }
    case K::kHyper: {
      std::int64_t v = 0;
      // All 8 bytes are written even for a plain 0 or 1, since these options are 8-byte numbers in
      // the record.
      if (ParseNumber(value, v)) std::memcpy(at, &v, 8);
      break;
    }
    case K::kFloat: {
      float v = 0;
      // The width is that of the float itself, 4 bytes; the double used while parsing never
      // reaches the record.
      if (ParseFloat(value, v)) std::memcpy(at, &v, 4);
      break;
    }
  }
}

}  // namespace

// The span points at the constant table, which lives as long as the program, so callers may keep
// it or pointers to its rows. They come in table order, and a caller that shows them by group has
// to gather each group itself.
std::span<const SettingEntry> SettingEntries() { return kEntries; }

// The titles are string literals, so the pointer stays valid and is not to be freed. The switch
// has no default case, which lets a compiler that checks enum switches point out a group added
// without a title.
const char* SettingGroupTitle(SettingGroup group) {
  switch (group) {
    case G::kShop:
      return "Shop";
    case G::kTaxes:
      return "Taxes";
    case G::kReceipts:
      return "Receipts and invoices";
    case G::kTill:
      return "Till behaviour";
    case G::kSecurity:
      return "Security";
  }
  // A value with no case above gets an empty title, so the result is never null.
  return "";
}

// Explains the raw value as it is stored, which can differ from what the entry's help text speaks
// of: the help for a tax rate talks of 17.5, but the stored text is 1750. Units whose values need
// no explaining give an empty string.
std::string SettingValueHint(const SettingEntry& setting) {
  switch (setting.unit) {
    case U::kPercent:
      // Two decimals of a percent are kept in a whole number: the default "1750" divided by 100 is
      // 17.5 %, and 5 % is stored as "500".
      return "typed here in hundredths of a percent: 1750 is 17.5 %";
    case U::kSwitch:
      return "0 off, any other number on";
    case U::kSwitchTwo:
      // These members count as on at 2, not at 1, so a caller that turns a tick box into a value
      // has to look at the unit to know which number to store.
      return "2 on, 0 off";
    case U::kCategory:
      // The same bounds that CheckSetting enforces for the start category; the two have to be
      // changed together.
      return "0 to 18";
    case U::kChoice: {
      std::string out;
      // Joins the choices in table order as value, blank, label. The separator goes before each
      // one but the first, as `out` is empty only then: "1 No credit, 2 10 days, 3 20 days" and so
      // on.
      for (const SettingChoice& c : setting.choices)
        out += (out.empty() ? "" : ", ") + std::string(c.value) + " " + c.label;
      return out;
    }
    // Listed by name instead of under a default case, so that a new unit is noticed here and
    // someone decides whether it needs a hint.
    case U::kText:
    case U::kWhole:
    case U::kMoney:
    case U::kNumber:
      break;
  }
  return {};
}

// Looks a setting up by its exact name, upper and lower case being different. The result points
// into the constant table and stays valid; it is null for an unknown name, so callers must test
// it. The search is linear, over a table of fixed length.
const SettingEntry* FindSetting(const std::string& name) {
  for (const SettingEntry& s : kEntries) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

// Decides whether a value may be stored for this entry, with a message that names the setting when
// it may not. BuildParameters asks it again for each stored value, so a tightened rule here also
// affects values already stored: those that no longer pass are replaced by the default in the
// record.
Status CheckSetting(const SettingEntry& desc, const std::string& value) {
  const std::string where = std::string("setting ") + desc.name + ": ";
  switch (desc.kind) {
    case K::kText: {
      // The length is measured after conversion, because the member holds one byte for each
      // character: a pound sign takes two bytes in UTF-8 but one in cp1252.
      auto ansi = Utf8ToCp1252Strict(value);
      if (!ansi) return Status::Invalid(where + "holds a character the tills cannot show");
      // One byte is kept for the terminator: a heading of size 60 takes up to 59 characters and a
      // currency symbol of size 6 up to 5. An empty text passes.
      if (ansi->size() > desc.size - 1) {
        return Status::Invalid(where + "at most " + std::to_string(desc.size - 1) + " characters");
      }
      return Status::Ok();
    }
    case K::kCode3: {
      auto ansi = Utf8ToCp1252Strict(value);
      // Exactly three, counted in cp1252 bytes. This is stricter than Apply, which would pad or
      // cut a code of another length.
      if (!ansi || ansi->size() != 3) return Status::Invalid(where + "must be three characters");
      return Status::Ok();
    }
    case K::kLong: {
      std::int32_t v = 0;
      // Uses the same 32-bit parse as Apply, so a value accepted here is one that Apply will
      // really write. An empty value is refused, not read as 0.
      if (!ParseNumber(value, v)) return Status::Invalid(where + "must be a whole number");
      // The start category is the one long with a range of its own, and it is recognised by its
      // offset, not its name. The test sits in the kLong case, so it would be lost if that entry's
      // kind changed. For example "18" passes and "19" is refused.
      if (desc.offset == OptLong(kOptCategory) && (v < 0 || v > 18)) {
        return Status::Invalid(where + "must be 0 to 18");
      }
      return Status::Ok();
    }
    case K::kHyper: {
      std::int64_t v = 0;
      // The full 64-bit range is allowed, negative numbers included; there is no limit for single
      // entries here as there is for the start category.
      if (!ParseNumber(value, v)) return Status::Invalid(where + "must be a whole number");
      return Status::Ok();
    }
    case K::kFloat: {
      float v = 0;
      // Besides text that is no number, this refuses infinities, NaN and amounts beyond 1e9, all
      // with the same message.
      if (!ParseFloat(value, v)) return Status::Invalid(where + "must be a number");
      return Status::Ok();
    }
  }
  return Status::Ok();
}

// Builds a complete record from nothing on each call: zeros first, then every table entry, then
// the members outside the table, and last the operators. Bad stored settings never make it fail,
// since each falls back to its default by itself. It changes nothing outside the record it
// returns.
ParametersRecord BuildParameters(const std::map<std::string, std::string>& settings,
                                 const std::vector<OperatorRow>& operators,
                                 std::int64_t nextTransaction) {
  ParametersRecord rec;
  // Clears padding and members without a table entry too, so no leftover memory ends up in the
  // record. Apply counts on it as well: a number it cannot parse leaves these zeros in place.
  std::memset(&rec, 0, sizeof rec);
  for (const SettingEntry& desc : kEntries) {
    // Goes by the table and not by the stored settings, so every entry gets a value and a stored
    // name that the table does not know is ignored.
    auto it = settings.find(desc.name);
    // The test against end() must come first, as `it->second` may be read only for a setting that
    // was found.
    const bool stored = it != settings.end() && CheckSetting(desc, it->second).ok();
    // A stored start category of "19" fails the check, so "14" is written instead. The defaults
    // themselves are not checked here, so a new row's default has to be one that CheckSetting
    // would accept.
    Apply(rec, desc, stored ? it->second : std::string(desc.defaultValue));
  }
  // This member and the next get the same value in every record. No setting is consulted for them,
  // and they are set after the table has been applied.
  rec.printerAndTerms[9] = 99;
  rec.keptLong1844 = 2;
  // The counter is held in 64 bits by the caller but goes into the record as 32, so
  // `nextTransaction` must not exceed 2147483647.
  rec.nextTransactionNumber = static_cast<std::int32_t>(nextTransaction);

  // Operators: only the defined ones can be chosen or matched at the logon.
  for (int n = 1; n <= 99; ++n) {
    // Everyone starts out hidden, with 1 meaning hidden, until the loop over the defined operators
    // clears it. Note the two ways of counting: this list is indexed by number - 1, the passwords
    // by the number itself, so passwords[0] keeps its zeros.
    rec.logonListAndFont[n - 1] = 1;
    WriteText(rec.passwords[n], "-");
  }
  // Has to run after the loop above, which would otherwise put the placeholders back over real
  // operators. If two rows carry the same number, the later one wins.
  for (const OperatorRow& op : operators) {
    // Keeps the indexes within the 1 to 99 that the loop above has prepared; number 0 would give
    // index -1 below. Such a row is skipped and the others still go in.
    if (op.number < 1 || op.number > 99) continue;
    // A name with a character that cp1252 lacks is replaced as a whole by "?", so the operator
    // still has something to be listed under.
    WriteText(rec.operatorNames[op.number - 1], Utf8ToCp1252Strict(op.name).value_or("?"));
    // Takes the place of the "-" put there above. The PIN is written without conversion, unlike
    // the name. Operator 7 fills operatorNames[6], passwords[7] and logonListAndFont[6].
    WriteText(rec.passwords[op.number], op.pin);
    // A hidden operator keeps the 1 and stays off the list, but the password has been set all the
    // same.
    rec.logonListAndFont[op.number - 1] = op.hidden ? 1 : 0;
  }
  return rec;
}

}  // namespace orvo
