// The Parameters record: every setting of the till, 43030 packed bytes. The server sends it
// whole; orvc.cfg is a byte image of it. Members are little-endian and unaligned, so never
// bind them to references or pointers: use the accessors below or copy by value
// (gtest's EXPECT_EQ binds references: compare a copy, EXPECT_EQ(+rec.member, v)).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace orvo {

static_assert(std::endian::native == std::endian::little, "records are little-endian images");

// Elements of the option table (hyper[60] at 1360); element i is at 1360 + 8i.
enum OptionTableIndex : int {
  kOptTransferPictures = 3,       // 1384: download item pictures
  kOptDrawerRepeat = 4,           // 1392: drawer open repeat count 1-10
  kOptDrawerChar = 6,             // 1408: drawer open character 0-255
  kOptDrawerPort = 8,             // 1424: drawer port index 0-9 (COM1-COM8, LPT1, LPT2)
  kOptShowPrintDialog = 9,        // 1432
  kOptManualCustomerNumber = 11,  // 1448
  kOptSkipSummary = 12,           // 1456: "Tendered" menu toggle
  kOptDrawerUse = 17,             // 1496: open the drawer after every sale when > 0
  kOptCustomerPickList = 18,      // 1504
  kOptTermsCreditBase = 20,       // terms t (1-8) is element 20 + t (1528-1584)
  kOptTax1Charged = 29,           // 1592
  kOptTax2Charged = 31,           // 1608
  kOptTax1Rate = 33,              // 1624: hundredths of a percent
  kOptSellOutOfStock = 34,        // 1632
  kOptTax2Rate = 35,              // 1640
  kOptTax2OnTax1 = 37,            // 1656
  kOptSellOffline = 38,           // 1664: the shop's tills sell while the server is away
  kOptInventoryList = 40,         // 1680
  kOptTradePrices = 42,           // 1696: 2 = trade prices in force
  kOptTradeSwitchGuard = 43,      // 1704: 2 = only operators 1 and 2
  kOptDiscountGuard = 46,         // 1728: 2 = only operators 1 and 2
  kOptAdjustPriceGuard = 47,      // 1736: 2 = only operators 1 and 2
};

// Elements of the option longs (long[200] at 40630); element i is at 40630 + 4i.
enum OptionLongIndex : int {
  kOptAutoReceipt =
      0,          // 40630: 0 none, 1 till receipt, 2 invoice 1, 3 custom invoice, 4 custom receipt
  kOptKept3 = 3,  // 40642: terminal-kept; this till's offline choice (TillOfflineChoice)
  kOptCodeEntry = 6,                  // 40654: 2 = code entry mode
  kOptFooterWrap = 10,                // 40670
  kOptCutDescriptions = 12,           // 40678
  kOptSoundsOff = 16,                 // 40694
  kOptCategory = 18,                  // 40702: current category 0-18, 18 = all
  kOptTwoCopies = 20,                 // 40710
  kOptLogoFullWidth = 23,             // 40722: 2 = full width
  kOptDiscountWithTax = 28,           // 40742
  kOptSearchType = 32,                // 40758: 0 initial description, 2 within SKUs
  kOptSmallReceiptFont = 34,          // 40766: 10-point receipts
  kOptPoleInUse = 100,                // 41030: 2 when ticked
  kOptPoleKept = 101,                 // 41034: terminal-kept
  kOptPolePort = 102,                 // 41038: 0-7 = COM1-COM8
  kOptPoleColumns1 = 104,             // 41046
  kOptPoleColumns2 = 108,             // 41062
  kOptDrawerConnection = 109,         // 41066: 0 port, 2 through the receipt printer
  kOptTax1Threshold = 120,            // 41110: 2 = tax 1 only above the amount at 41430
  kOptSecondCurrency = 121,           // 41114
  kOptKitchenCopy = 122,              // 41118
  kOptReceiptLogo = 123,              // 41122
  kOptReceiptCentred = 124,           // 41126
  kOptReceiptBarcode = 125,           // 41130
  kOptCustomNoLogo = 126,             // 41134
  kOptCustomBarcode = 127,            // 41138
  kOptCustomCentred = 128,            // 41142
  kOptLinesItemNumber = 129,          // 41146
  kOptRefundGuard = 135,              // 41170: 2 = only operators 1 and 2
  kOptCostSetting = 139,              // 41186: 0 all operators see cost prices
  kOptInvoiceLayoutFirst = 140,       // 41190-41286: custom invoice layout (140-164)
  kOptInvoiceBarcodeSignature = 160,  // 41270
  kOptInvoiceFrame = 161,             // 41274
  kOptInvoiceLetterhead = 162,        // 41278
  kOptInvoiceNoLetterhead12 = 163,    // 41282
  kOptInvoiceLayoutLast = 164,
  kOptPoleStopBits = 176,        // 41334
  kOptPoleBaud = 177,            // 41338
  kOptPoleDataBits = 178,        // 41342
  kOptPoleParity = 179,          // 41346
  kOptCustomReceiptFirst = 180,  // 41350-41386: custom receipt rows and options (180-189)
  kOptCustomReceiptPort = 184,   // 41366: port index of the sequence at 33664
  kOptCustomReceiptLast = 189,
  kOptExclusiveTax = 190,  // 41390
  kOptTooltipsOff = 191,   // 41394
};

// Elements of the time longs (long[100] at 960).
enum TimeLongIndex : int {
  kSaveMinute = 0,
  kSaveHour = 1,
  kSaveDay = 2,
  kSaveMonth = 3,
  kSaveYear = 4,  // 960-976
  kLogonMinute = 10,
  kLogonHour = 11,
  kLogonDay = 12,
  kLogonMonth = 13,
  kLogonYear = 14,  // 1000-1016
};

#pragma pack(push, 1)
struct ParametersRecord {
  static constexpr int kOperators = 100;
  static constexpr int kCategories = 18;  // 0-17; 18 is "ALL"
  static constexpr std::size_t kNameSize = 30;
  static constexpr std::size_t kPasswordSize = 10;
  static constexpr std::size_t kPoleSlotSize = 32;

  char headingLines[8][60];          // 0: heading lines 1-8
  char secondCurrencySymbol[6];      // 480
  char categoryCodes[10][3];         // 486: slot c (1-9) = category c - 1, not NUL-terminated
  std::int32_t printerAndTerms[10];  // 516: [0] receipt printer choice, [1..8] terms discount codes
  std::int32_t tillCounterDay;       // 556: 0 in a never-used file
  float dayFloats[20];               // 560: [1] 564, [9..19] 596-636 terminal-kept
  std::int64_t spareHypers640[20];   // 640
  std::int64_t spareHypers800[20];   // 800
  std::int32_t timeLongs[100];       // 960: see TimeLongIndex
  std::int64_t optionTable[60];      // 1360: see OptionTableIndex
  std::int32_t nextTransactionNumber;  // 1840
  std::int32_t keptLong1844;           // 1844: terminal-kept
  char currencySymbol[6];              // 1848
  std::int32_t unusedLongs1854[2];     // 1854
  char moreCategoryCodes[40];  // 1862: codes of 9-17 (0-26), tax 1 name (27-32), tax 2 name (33-39)
  float countersArea[480];     // 1902: in orvc.cfg the first 80 bytes are the ten till counters
                               // (doubles)
  float initialTill;           // 3822
  float unusedFloats3826[18][404];  // 3826
  char receiptPrinter[400];         // 32914: 0-199 printer name, 200-399 driver name
  char receiptPort[400];  // 33314: 0-199 port (also custom invoice font), 200-349 extra lines,
                          // 350-399 sequence
  std::int32_t customReceiptRows[20];  // 33714
  char poleTexts[200];                 // 33794: six 32-byte slots
  std::int32_t unusedLongs33994[60];   // 33994
  char serverName[200];                // 34234
  char unusedText34434[200];           // 34434
  char drawerSequence[200];            // 34634: bytes 0-31 the drawer control sequence
  std::int64_t operatorNumber;         // 34834: logged-on operator 1-99
  std::int32_t unusedLongs34842[100];  // 34842
  char operatorNames[100][30];         // 35242: operator n is slot n - 1
  char passwords[100][10];             // 38242: operator n is slot n; slot 0 unused
  std::int32_t unusedLongs39242[10];   // 39242
  float unusedFloats39282[10];         // 39282
  char footer[254];                    // 39322: receipt footer
  char keptText39576[254];             // 39576: terminal-kept
  std::int32_t
      logonListAndFont[200];  // 39830: [0..98] hidden from the logon list, [101..114] invoice font
  std::int32_t optionLongs[200];  // 40630: see OptionLongIndex
  float
      amountFloats[200];  // 41430: [0] tax-1 threshold, [1] terminal-kept, [4] second-currency rate
  float unusedFloats42230[200];  // 42230

  // Option table and option longs by element.
  std::int64_t option(int i) const { return optionTable[i]; }
  void setOption(int i, std::int64_t v) { optionTable[i] = v; }
  bool optionOn(int i) const { return optionTable[i] != 0; }
  std::int32_t optionLong(int i) const { return optionLongs[i]; }
  void setOptionLong(int i, std::int32_t v) { optionLongs[i] = v; }
  std::int32_t timeLong(int i) const { return timeLongs[i]; }
  void setTimeLong(int i, std::int32_t v) { timeLongs[i] = v; }

  // Customer terms t (1-8): credit period code (1520 + 8t) and discount code (516 + 4t).
  std::int64_t termsCreditCode(int t) const { return optionTable[kOptTermsCreditBase + t]; }
  std::int32_t termsDiscountCode(int t) const { return printerAndTerms[t]; }
  std::int32_t receiptPrinterChoice() const { return printerAndTerms[0]; }
  void setReceiptPrinterChoice(std::int32_t v) { printerAndTerms[0] = v; }

  float tax1Threshold() const { return amountFloats[0]; }
  float secondCurrencyRate() const { return amountFloats[4]; }

  // Fixed text slices of multi-purpose fields (offset within the field, size).
  static constexpr std::size_t kTax1NameAt = 27, kTax1NameSize = 6;  // in moreCategoryCodes
  static constexpr std::size_t kTax2NameAt = 33, kTax2NameSize = 7;
  static constexpr std::size_t kPrinterNameSize = 200, kDriverNameAt = 200, kDriverNameSize = 200;
  static constexpr std::size_t kPortNameSize = 200;  // in receiptPort
  static constexpr std::size_t kExtraLineAt[3] = {200, 250, 300};
  static constexpr std::size_t kExtraLineSize = 50;
  static constexpr std::size_t kCustomSequenceAt = 350, kCustomSequenceSize = 50;
  static constexpr std::size_t kDrawerSequenceSize = 32;

  // The three-letter code of category c (0-17), not NUL-terminated; nullptr for others.
  const char* categoryCode(int c) const {
    if (c >= 0 && c <= 8) return categoryCodes[c + 1];
    if (c >= 9 && c <= 17) return moreCategoryCodes + 3 * (c - 9);
    return nullptr;
  }
  char* categoryCode(int c) {
    return const_cast<char*>(static_cast<const ParametersRecord*>(this)->categoryCode(c));
  }
  char* poleSlot(int s) { return poleTexts + kPoleSlotSize * static_cast<std::size_t>(s); }
  const char* poleSlot(int s) const {
    return poleTexts + kPoleSlotSize * static_cast<std::size_t>(s);
  }

  // Raw bytes of the record (for file images and byte-range copies).
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};
#pragma pack(pop)

// Offsets named by the record's users.
static_assert(sizeof(ParametersRecord) == 43030);
static_assert(offsetof(ParametersRecord, headingLines) == 0);
static_assert(offsetof(ParametersRecord, secondCurrencySymbol) == 480);
static_assert(offsetof(ParametersRecord, categoryCodes) == 486);
static_assert(offsetof(ParametersRecord, printerAndTerms) == 516);
static_assert(offsetof(ParametersRecord, tillCounterDay) == 556);
static_assert(offsetof(ParametersRecord, dayFloats) == 560);
static_assert(offsetof(ParametersRecord, spareHypers640) == 640);
static_assert(offsetof(ParametersRecord, spareHypers800) == 800);
static_assert(offsetof(ParametersRecord, timeLongs) == 960);
static_assert(offsetof(ParametersRecord, optionTable) == 1360);
static_assert(offsetof(ParametersRecord, nextTransactionNumber) == 1840);
static_assert(offsetof(ParametersRecord, keptLong1844) == 1844);
static_assert(offsetof(ParametersRecord, currencySymbol) == 1848);
static_assert(offsetof(ParametersRecord, unusedLongs1854) == 1854);
static_assert(offsetof(ParametersRecord, moreCategoryCodes) == 1862);
static_assert(offsetof(ParametersRecord, countersArea) == 1902);
static_assert(offsetof(ParametersRecord, initialTill) == 3822);
static_assert(offsetof(ParametersRecord, unusedFloats3826) == 3826);
static_assert(offsetof(ParametersRecord, receiptPrinter) == 32914);
static_assert(offsetof(ParametersRecord, receiptPort) == 33314);
static_assert(offsetof(ParametersRecord, customReceiptRows) == 33714);
static_assert(offsetof(ParametersRecord, poleTexts) == 33794);
static_assert(offsetof(ParametersRecord, unusedLongs33994) == 33994);
static_assert(offsetof(ParametersRecord, serverName) == 34234);
static_assert(offsetof(ParametersRecord, unusedText34434) == 34434);
static_assert(offsetof(ParametersRecord, drawerSequence) == 34634);
static_assert(offsetof(ParametersRecord, operatorNumber) == 34834);
static_assert(offsetof(ParametersRecord, unusedLongs34842) == 34842);
static_assert(offsetof(ParametersRecord, operatorNames) == 35242);
static_assert(offsetof(ParametersRecord, passwords) == 38242);
static_assert(offsetof(ParametersRecord, unusedLongs39242) == 39242);
static_assert(offsetof(ParametersRecord, unusedFloats39282) == 39282);
static_assert(offsetof(ParametersRecord, footer) == 39322);
static_assert(offsetof(ParametersRecord, keptText39576) == 39576);
static_assert(offsetof(ParametersRecord, logonListAndFont) == 39830);
static_assert(offsetof(ParametersRecord, optionLongs) == 40630);
static_assert(offsetof(ParametersRecord, amountFloats) == 41430);
static_assert(offsetof(ParametersRecord, unusedFloats42230) == 42230);
// Elements named by offset.
static_assert(offsetof(ParametersRecord, optionTable) + 8 * kOptTransferPictures == 1384);
static_assert(offsetof(ParametersRecord, optionTable) + 8 * kOptAdjustPriceGuard == 1736);
static_assert(offsetof(ParametersRecord, optionTable) + 8 * (kOptTermsCreditBase + 1) == 1528);
static_assert(offsetof(ParametersRecord, optionLongs) + 4 * kOptSoundsOff == 40694);
static_assert(offsetof(ParametersRecord, optionLongs) + 4 * kOptPolePort == 41038);
static_assert(offsetof(ParametersRecord, optionLongs) + 4 * kOptCustomReceiptPort == 41366);
static_assert(offsetof(ParametersRecord, optionLongs) + 4 * kOptTooltipsOff == 41394);
static_assert(offsetof(ParametersRecord, timeLongs) + 4 * kLogonMinute == 1000);
static_assert(offsetof(ParametersRecord, receiptPort) + ParametersRecord::kCustomSequenceAt ==
              33664);

}  // namespace orvo
