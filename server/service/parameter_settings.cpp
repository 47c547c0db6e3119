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

constexpr std::size_t Opt(int i) { return 1360 + 8 * static_cast<std::size_t>(i); }
constexpr std::size_t OptLong(int i) { return 40630 + 4 * static_cast<std::size_t>(i); }
constexpr std::size_t CategoryAt(int c) {
  return c <= 8 ? 486 + 3 * static_cast<std::size_t>(c + 1)
                : 1862 + 3 * static_cast<std::size_t>(c - 9);
}

constexpr SettingSpec kSpecs[] = {
    {"heading1", 0, K::kText, 60, "Orvo", "heading line 1 (shop name)"},
    {"heading2", 60, K::kText, 60, "Local", "heading line 2"},
    {"heading3", 120, K::kText, 60, "", "heading line 3"},
    {"heading4", 180, K::kText, 60, "", "heading line 4"},
    {"heading5", 240, K::kText, 60, "", "heading line 5"},
    {"heading6", 300, K::kText, 60, "", "heading line 6"},
    {"heading7", 360, K::kText, 60, "", "heading line 7 (not printed)"},
    {"heading8", 420, K::kText, 60, "", "heading line 8 (not printed)"},
    {"currency_symbol", 1848, K::kText, 6, "", "currency symbol on receipts"},
    {"second_currency_symbol", 480, K::kText, 6, "", "second currency symbol"},
    {"second_currency_shown", OptLong(kOptSecondCurrency), K::kLong, 0, "0",
     "show the second currency"},
    {"second_currency_rate", 41446, K::kFloat, 0, "0", "second currency rate"},
    {"tax1_name", 1862 + 27, K::kText, 6, "TAX 1", "name of tax 1"},
    {"tax2_name", 1862 + 33, K::kText, 7, "TAX 2", "name of tax 2"},
    {"tax1_charged", Opt(kOptTax1Charged), K::kHyper, 0, "2", "tax 1 charged"},
    {"tax1_rate", Opt(kOptTax1Rate), K::kHyper, 0, "1750", "tax 1 rate, hundredths of a percent"},
    {"tax2_charged", Opt(kOptTax2Charged), K::kHyper, 0, "0", "tax 2 charged"},
    {"tax2_rate", Opt(kOptTax2Rate), K::kHyper, 0, "0", "tax 2 rate, hundredths of a percent"},
    {"tax2_on_tax1", Opt(kOptTax2OnTax1), K::kHyper, 0, "0", "tax 2 charged on price plus tax 1"},
    {"tax1_threshold_mode", OptLong(kOptTax1Threshold), K::kLong, 0, "0",
     "2 = tax 1 only above the threshold"},
    {"tax1_threshold", 41430, K::kFloat, 0, "0", "tax 1 threshold amount"},
    {"sell_out_of_stock", Opt(kOptSellOutOfStock), K::kHyper, 0, "0",
     "items may be sold when out of stock"},
    {"sell_offline", Opt(kOptSellOffline), K::kHyper, 0, "0",
     "1 = tills sell while the server is away"},
    {"initial_till", 3822, K::kFloat, 0, "100", "cash in the drawer at the start of the day"},
    {"current_category", OptLong(kOptCategory), K::kLong, 0, "14", "category shown at start, 0-18"},
    {"receipt_footer", 39322, K::kText, 254, "Always happy to help!", "receipt footer"},
    {"footer_wrapped", OptLong(kOptFooterWrap), K::kLong, 0, "0", "receipt footer word-wrapped"},
    {"receipt_short_descriptions", OptLong(kOptCutDescriptions), K::kLong, 0, "0",
     "descriptions cut to 20 characters"},
    {"receipt_logo_full_width", OptLong(kOptLogoFullWidth), K::kLong, 0, "0",
     "2 = receipt logo at full width"},
    {"show_print_dialog", Opt(kOptShowPrintDialog), K::kHyper, 0, "0", "1 = show the print dialog"},
    {"manual_customer_number", Opt(kOptManualCustomerNumber), K::kHyper, 0, "0",
     "operator types new customer numbers"},
    {"customer_pick_list", Opt(kOptCustomerPickList), K::kHyper, 0, "0",
     "customer name search shows a pick list"},
    {"inventory_pick_list", Opt(kOptInventoryList), K::kHyper, 0, "0",
     "item searches use the pick list"},
    {"trade_prices", Opt(kOptTradePrices), K::kHyper, 0, "0", "2 = trade prices in force"},
    {"trade_switch_guard", Opt(kOptTradeSwitchGuard), K::kHyper, 0, "0",
     "2 = only operators 1 and 2 switch trade prices"},
    {"discount_guard", Opt(kOptDiscountGuard), K::kHyper, 0, "0",
     "2 = only operators 1 and 2 give discounts"},
    {"adjust_price_guard", Opt(kOptAdjustPriceGuard), K::kHyper, 0, "0",
     "2 = only operators 1 and 2 adjust prices"},
    {"refund_guard", OptLong(kOptRefundGuard), K::kLong, 0, "0",
     "2 = only operators 1 and 2 refund"},
    {"cost_guard", OptLong(kOptCostSetting), K::kLong, 0, "0",
     "non-zero = only operators 1 and 2 see cost prices"},
    {"code_entry_mode", OptLong(kOptCodeEntry), K::kLong, 0, "0", "2 = entries are item codes"},
    {"discount_with_tax", OptLong(kOptDiscountWithTax), K::kLong, 0, "0",
     "whole-sale discount on the total with tax"},
    {"lines_item_number", OptLong(kOptLinesItemNumber), K::kLong, 0, "0",
     "basket lines begin with the item number"},
    {"tooltips_off", OptLong(kOptTooltipsOff), K::kLong, 0, "0", "main window tooltips off"},
    {"category_code0", CategoryAt(0), K::kCode3, 3, "ALC", "code of category 0"},
    {"category_code1", CategoryAt(1), K::kCode3, 3, "BEE", "code of category 1"},
    {"category_code2", CategoryAt(2), K::kCode3, 3, "BOO", "code of category 2"},
    {"category_code3", CategoryAt(3), K::kCode3, 3, "CAN", "code of category 3"},
    {"category_code4", CategoryAt(4), K::kCode3, 3, "CAR", "code of category 4"},
    {"category_code5", CategoryAt(5), K::kCode3, 3, "COF", "code of category 5"},
    {"category_code6", CategoryAt(6), K::kCode3, 3, "DEL", "code of category 6"},
    {"category_code7", CategoryAt(7), K::kCode3, 3, "DRI", "code of category 7"},
    {"category_code8", CategoryAt(8), K::kCode3, 3, "DVD", "code of category 8"},
    {"category_code9", CategoryAt(9), K::kCode3, 3, "FRO", "code of category 9"},
    {"category_code10", CategoryAt(10), K::kCode3, 3, "FRU", "code of category 10"},
    {"category_code11", CategoryAt(11), K::kCode3, 3, "HAR", "code of category 11"},
    {"category_code12", CategoryAt(12), K::kCode3, 3, "MSC", "code of category 12"},
    {"category_code13", CategoryAt(13), K::kCode3, 3, "PAP", "code of category 13"},
    {"category_code14", CategoryAt(14), K::kCode3, 3, "POP", "code of category 14"},
    {"category_code15", CategoryAt(15), K::kCode3, 3, "TEA", "code of category 15"},
    {"category_code16", CategoryAt(16), K::kCode3, 3, "SWE", "code of category 16"},
    {"category_code17", CategoryAt(17), K::kCode3, 3, "WIN", "code of category 17"},
    {"terms1_discount", 516 + 4, K::kLong, 0, "1", "discount code of terms 1"},
    {"terms2_discount", 516 + 8, K::kLong, 0, "2", "discount code of terms 2"},
    {"terms3_discount", 516 + 12, K::kLong, 0, "3", "discount code of terms 3"},
    {"terms4_discount", 516 + 16, K::kLong, 0, "4", "discount code of terms 4"},
    {"terms5_discount", 516 + 20, K::kLong, 0, "5", "discount code of terms 5"},
    {"terms6_discount", 516 + 24, K::kLong, 0, "6", "discount code of terms 6"},
    {"terms7_discount", 516 + 28, K::kLong, 0, "7", "discount code of terms 7"},
    {"terms8_discount", 516 + 32, K::kLong, 0, "8", "discount code of terms 8"},
    {"terms1_credit", Opt(21), K::kHyper, 0, "1", "credit period code of terms 1"},
    {"terms2_credit", Opt(22), K::kHyper, 0, "2", "credit period code of terms 2"},
    {"terms3_credit", Opt(23), K::kHyper, 0, "3", "credit period code of terms 3"},
    {"terms4_credit", Opt(24), K::kHyper, 0, "4", "credit period code of terms 4"},
    {"terms5_credit", Opt(25), K::kHyper, 0, "5", "credit period code of terms 5"},
    {"terms6_credit", Opt(26), K::kHyper, 0, "6", "credit period code of terms 6"},
    {"terms7_credit", Opt(27), K::kHyper, 0, "7", "credit period code of terms 7"},
    {"terms8_credit", Opt(28), K::kHyper, 0, "8", "credit period code of terms 8"},
    // Receipt and custom invoice layout: rows of their elements and their switches.
    {"custom_receipt_row0", 33714 + 0, K::kLong, 0, "1",
     "custom receipt row of element 0 (0 = left out)"},
    {"custom_receipt_row1", 33714 + 4, K::kLong, 0, "2",
     "custom receipt row of element 1 (0 = left out)"},
    {"custom_receipt_row2", 33714 + 8, K::kLong, 0, "3",
     "custom receipt row of element 2 (0 = left out)"},
    {"custom_receipt_row3", 33714 + 12, K::kLong, 0, "4",
     "custom receipt row of element 3 (0 = left out)"},
    {"custom_receipt_row4", 33714 + 16, K::kLong, 0, "0",
     "custom receipt row of element 4 (0 = left out)"},
    {"custom_receipt_row5", 33714 + 20, K::kLong, 0, "5",
     "custom receipt row of element 5 (0 = left out)"},
    {"custom_receipt_row6", 33714 + 24, K::kLong, 0, "7",
     "custom receipt row of element 6 (0 = left out)"},
    {"custom_receipt_row7", 33714 + 28, K::kLong, 0, "12",
     "custom receipt row of element 7 (0 = left out)"},
    {"custom_receipt_row8", 33714 + 32, K::kLong, 0, "0",
     "custom receipt row of element 8 (0 = left out)"},
    {"custom_receipt_row9", 33714 + 36, K::kLong, 0, "0",
     "custom receipt row of element 9 (0 = left out)"},
    {"custom_receipt_row10", 33714 + 40, K::kLong, 0, "0",
     "custom receipt row of element 10 (0 = left out)"},
    {"custom_receipt_row11", 33714 + 44, K::kLong, 0, "0",
     "custom receipt row of element 11 (0 = left out)"},
    {"custom_receipt_row12", 33714 + 48, K::kLong, 0, "0",
     "custom receipt row of element 12 (0 = left out)"},
    {"custom_receipt_row13", 33714 + 52, K::kLong, 0, "0",
     "custom receipt row of element 13 (0 = left out)"},
    {"custom_receipt_row14", 33714 + 56, K::kLong, 0, "10",
     "custom receipt row of element 14 (0 = left out)"},
    {"custom_receipt_row15", 33714 + 60, K::kLong, 0, "8",
     "custom receipt row of element 15 (0 = left out)"},
    {"custom_receipt_row16", 33714 + 64, K::kLong, 0, "0",
     "custom receipt row of element 16 (0 = left out)"},
    {"custom_receipt_row17", 33714 + 68, K::kLong, 0, "0",
     "custom receipt row of element 17 (0 = left out)"},
    {"custom_receipt_row18", 33714 + 72, K::kLong, 0, "0",
     "custom receipt row of element 18 (0 = left out)"},
    {"custom_receipt_row19", 41350, K::kLong, 0, "0", "custom receipt row of extra text line 1"},
    {"custom_receipt_row20", 41354, K::kLong, 0, "0", "custom receipt row of extra text line 2"},
    {"custom_receipt_row21", 41358, K::kLong, 0, "0", "custom receipt row of extra text line 3"},
    {"custom_receipt_row22", 41378, K::kLong, 0, "0", "custom receipt row of the payment line"},
    {"custom_receipt_note_row", 41386, K::kLong, 0, "0",
     "custom receipt row of the transaction note"},
    {"custom_receipt_feed_lines", 41362, K::kLong, 0, "0",
     "custom receipt blank feed lines minus one"},
    {"custom_receipt_no_logo", 41134, K::kLong, 0, "0", "custom receipt without logo"},
    {"custom_receipt_barcode", 41138, K::kLong, 0, "0", "custom receipt with barcode"},
    {"custom_receipt_centred", 41142, K::kLong, 0, "0", "custom receipt items centred"},
    {"custom_receipt_second_total", 41370, K::kLong, 0, "0",
     "custom receipt total also in second currency"},
    {"custom_receipt_mark_untaxed", 41374, K::kLong, 0, "0",
     "custom receipt marks non-taxable lines with E"},
    {"custom_receipt_exclusive", 41382, K::kLong, 0, "0",
     "2 = custom receipt prices exclusive of tax"},
    {"custom_invoice_row0", 41190, K::kLong, 0, "0",
     "custom invoice row of the heading line 1 (0 = left out)"},
    {"custom_invoice_row1", 41194, K::kLong, 0, "0",
     "custom invoice row of the heading line 2 (0 = left out)"},
    {"custom_invoice_row2", 41198, K::kLong, 0, "0",
     "custom invoice row of the heading line 3 (0 = left out)"},
    {"custom_invoice_row3", 41202, K::kLong, 0, "0",
     "custom invoice row of the heading line 4 (0 = left out)"},
    {"custom_invoice_row5", 41210, K::kLong, 0, "0",
     "custom invoice row of the heading line 6 (0 = left out)"},
    {"custom_invoice_time_row", 41214, K::kLong, 0, "0",
     "custom invoice row of the time and date (0 = left out)"},
    {"custom_invoice_table_row", 41218, K::kLong, 0, "0",
     "custom invoice row of the column head and item table (0 = left out)"},
    {"custom_invoice_customer_row", 41222, K::kLong, 0, "0",
     "custom invoice row of the customer name and address (0 = left out)"},
    {"custom_invoice_terms_row", 41226, K::kLong, 0, "0",
     "custom invoice row of the terms text (0 = left out)"},
    {"custom_invoice_customer_id_row", 41230, K::kLong, 0, "0",
     "custom invoice row of the customer ID (0 = left out)"},
    {"custom_invoice_net_total_row", 41234, K::kLong, 0, "0",
     "custom invoice row of the net total (0 = left out)"},
    {"custom_invoice_tax_row", 41238, K::kLong, 0, "0",
     "custom invoice row of the tax lines (0 = left out)"},
    {"custom_invoice_discount_row", 41242, K::kLong, 0, "0",
     "custom invoice row of the discount (0 = left out)"},
    {"custom_invoice_total_row", 41246, K::kLong, 0, "0",
     "custom invoice row of the total (0 = left out)"},
    {"custom_invoice_associate_row", 41250, K::kLong, 0, "0",
     "custom invoice row of the associate (0 = left out)"},
    {"custom_invoice_number_row", 41254, K::kLong, 0, "0",
     "custom invoice row of the invoice number (0 = left out)"},
    {"custom_invoice_balance_row", 41258, K::kLong, 0, "0",
     "custom invoice row of the previous balance and balance (0 = left out)"},
    {"custom_invoice_note_row", 41286, K::kLong, 0, "0",
     "custom invoice row of the transaction note (0 = left out)"},
    {"custom_invoice_barcode", 41270, K::kLong, 0, "0",
     "custom invoice barcode, signature block and foot bar"},
    {"custom_invoice_frame", 41274, K::kLong, 0, "0", "custom invoice page frame"},
    {"custom_invoice_letterhead", 41278, K::kLong, 0, "0", "custom invoice letterhead"},
    {"invoice_no_letterhead", 41282, K::kLong, 0, "0", "invoices 1 and 2 without the letterhead"},
    {"custom_invoice_heading_font", 40234, K::kLong, 0, "0",
     "custom invoice heading lines in the custom heading font"},
    // Defaults of till-local members: each till keeps its own value after the first fetch.
    {"download_pictures", Opt(kOptTransferPictures), K::kHyper, 0, "1",
     "tills download item pictures"},
    {"pole_idle_text", 33794, K::kText, 32, "Next customer", "pole display idle text"},
};

template <typename T>
bool ParseNumber(const std::string& s, T& v) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  return ec == std::errc() && p == end && !s.empty();
}

bool ParseFloat(const std::string& s, float& v) {
  double d = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, d);
  if (ec != std::errc() || p != end || s.empty() || !std::isfinite(d) || std::fabs(d) > 1e9)
    return false;
  v = static_cast<float>(d);
  return true;
}

void Apply(ParametersRecord& rec, const SettingSpec& desc, const std::string& value) {
  std::uint8_t* at = rec.bytes() + desc.offset;
  switch (desc.kind) {
    case K::kText: {
      auto ansi = Utf8ToCp1252Strict(value);
      WriteText(reinterpret_cast<char*>(at), desc.size, ansi ? *ansi : std::string());
      break;
    }
    case K::kCode3: {
      auto ansi = Utf8ToCp1252Strict(value).value_or("");
      std::memset(at, ' ', 3);
      std::memcpy(at, ansi.data(), ansi.size() < 3 ? ansi.size() : 3);
      break;
    }
    case K::kLong: {
      std::int32_t v = 0;
      if (ParseNumber(value, v)) std::memcpy(at, &v, 4);
      break;
    }
    case K::kHyper: {
      std::int64_t v = 0;
      if (ParseNumber(value, v)) std::memcpy(at, &v, 8);
      break;
    }
    case K::kFloat: {
      float v = 0;
      if (ParseFloat(value, v)) std::memcpy(at, &v, 4);
      break;
    }
  }
}

}  // namespace

std::span<const SettingSpec> SettingSpecs() { return kSpecs; }

const SettingSpec* FindSetting(const std::string& name) {
  for (const SettingSpec& s : kSpecs) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

Status CheckSetting(const SettingSpec& desc, const std::string& value) {
  const std::string where = std::string("setting ") + desc.name + ": ";
  switch (desc.kind) {
    case K::kText: {
      auto ansi = Utf8ToCp1252Strict(value);
      if (!ansi) return Status::Invalid(where + "holds a character the tills cannot show");
      if (ansi->size() > desc.size - 1) {
        return Status::Invalid(where + "at most " + std::to_string(desc.size - 1) + " characters");
      }
      return Status::Ok();
    }
    case K::kCode3: {
      auto ansi = Utf8ToCp1252Strict(value);
      if (!ansi || ansi->size() != 3) return Status::Invalid(where + "must be three characters");
      return Status::Ok();
    }
    case K::kLong: {
      std::int32_t v = 0;
      if (!ParseNumber(value, v)) return Status::Invalid(where + "must be a whole number");
      if (desc.offset == OptLong(kOptCategory) && (v < 0 || v > 18)) {
        return Status::Invalid(where + "must be 0 to 18");
      }
      return Status::Ok();
    }
    case K::kHyper: {
      std::int64_t v = 0;
      if (!ParseNumber(value, v)) return Status::Invalid(where + "must be a whole number");
      return Status::Ok();
    }
    case K::kFloat: {
      float v = 0;
      if (!ParseFloat(value, v)) return Status::Invalid(where + "must be a number");
      return Status::Ok();
    }
  }
  return Status::Ok();
}

ParametersRecord BuildParameters(const std::map<std::string, std::string>& settings,
                                 const std::vector<OperatorRow>& operators,
                                 std::int64_t nextTransaction) {
  ParametersRecord rec;
  std::memset(&rec, 0, sizeof rec);
  for (const SettingSpec& desc : kSpecs) {
    auto it = settings.find(desc.name);
    const bool stored = it != settings.end() && CheckSetting(desc, it->second).ok();
    Apply(rec, desc, stored ? it->second : std::string(desc.defaultValue));
  }
  rec.printerAndTerms[9] = 99;
  rec.keptLong1844 = 2;
  rec.nextTransactionNumber = static_cast<std::int32_t>(nextTransaction);

  // Operators: only the defined ones can be chosen or matched at the logon.
  for (int n = 1; n <= 99; ++n) {
    rec.logonListAndFont[n - 1] = 1;
    WriteText(rec.passwords[n], "-");
  }
  for (const OperatorRow& op : operators) {
    if (op.number < 1 || op.number > 99) continue;
    WriteText(rec.operatorNames[op.number - 1], Utf8ToCp1252Strict(op.name).value_or("?"));
    WriteText(rec.passwords[op.number], op.pin);
    rec.logonListAndFont[op.number - 1] = op.hidden ? 1 : 0;
  }
  return rec;
}

}  // namespace orvo
