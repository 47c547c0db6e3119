// Texts and rows of the shared receipt elements.
#include "printing/receipt_elements.h"

#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "platform/system/date_format.h"
#include "serverlink/logon.h"
#include "serverlink/record_text.h"

namespace orvo {

namespace {

// Turns an element number into Windows-1252 text and puts that text on a row. DrawElement first
// asks ElementRow for the configured row when in layout mode, then ElementText for the string, and
// passes it to DrawRecordText, which converts it to UTF-8 for the canvas. A row of zero or less,
// or an element without text, ends the drawing with false. All values come from the ReceiptInputs,
// whose params and sale pointers must both be set.
std::string Heading(const ParametersRecord& p, int line) { return ReadText(p.headingLines[line]); }

// "hh:mm MMM d yyyy" of the local time.
std::string TimeAndDate(const ReceiptInputs& in) {
  // in.dates may be null; this fallback is built on the first call and then reused.
  static const EnglishDateFormatter english;
  const DateFormatter& dates = in.dates ? *in.dates : english;
  auto date = dates.format(in.now, "MMM d yyyy");
  // When formatting fails the day stays empty, and the line is just the time with a trailing
  // space, such as "09:05 ".
  const std::string day = date.ok() ? Utf8ToCp1252(*date) : std::string();
  return CFormat("%02d:%02d %s", in.now.hour, in.now.minute, day.c_str());
}

std::string TaxLine(const ReceiptInputs& in, int tax) {
  const ParametersRecord& p = in.p();
  const double total = tax == 1 ? in.s().totalTax1 : in.s().totalTax2;
  // The rate is held in hundredths of a percent: 1750 prints as (17.50%). A tax number other than
  // 1 selects tax 2.
  const std::int64_t rate = tax == 1 ? p.option(kOptTax1Rate) : p.option(kOptTax2Rate);
  return CFormat("%s: %.2f (%.2f%%)", TaxName(p, tax).c_str(), total,
                 static_cast<double>(rate) / 100.0);
}

std::string TotalLine(const ReceiptInputs& in, ElementLayout layout) {
  const ParametersRecord& p = in.p();
  const std::string symbol = ReadText(p.currencySymbol);
  const double total = in.s().grandTotal;
  const double rate = p.secondCurrencyRate();
  // Both switches and a positive rate are needed, otherwise even the custom layout gets the
  // single-currency line. With a total of 10.00 and a rate of 1.5, the second amount is 15.00.
  if (layout == ElementLayout::kCustom && p.optionLong(kCustomSecondCurrency) != 0 &&
      p.optionLong(kOptSecondCurrency) != 0 && rate > 0) {
    return CFormat("Total %s%.2f  %s%.2f", symbol.c_str(), total,
                   ReadText(p.secondCurrencySymbol).c_str(), total * rate);
  }
  return CFormat("Total: %s%.2f", symbol.c_str(), total);
}

std::string ExtraLine(const ParametersRecord& p, int k) {
  return ReadText(p.receiptPort + ParametersRecord::kExtraLineAt[k],
                  ParametersRecord::kExtraLineSize);
}

}  // namespace

std::string TaxName(const ParametersRecord& p, int tax) {
  return tax == 1 ? ReadText(p.moreCategoryCodes + ParametersRecord::kTax1NameAt,
                             ParametersRecord::kTax1NameSize)
                  : ReadText(p.moreCategoryCodes + ParametersRecord::kTax2NameAt,
                             ParametersRecord::kTax2NameSize);
}

std::string PaymentLine(const ReceiptInputs& in) {
  const TransactionRecord& s = in.s();
  if (in.refund()) {
    // A form other than 1 to 3 reads as cash.
    switch (static_cast<std::int32_t>(s.refundForm)) {
      case 1:
        return "Repayment: CH";
      case 2:
        return "Repayment: EFT";
      case 3:
        return "Repayment: Credit";
      default:
        return "Repayment: Cash";
    }
  }
  const float cash = s.paidCash, cheque = s.paidCheque, eft = s.paidEft;
  std::string line = "Payment: Cash";
  // The tests run in order and a later match overwrites an earlier one: with no cash but both a
  // cheque and an EFT amount, the line ends as "Payment: EFT". If no test matches, it stays
  // "Payment: Cash".
  if (cash == 0 && cheque != 0) line = "Payment: CH";
  if (cash == 0 && eft != 0) line = "Payment: EFT";
  if (cash > 0 && cheque > 0) line = "Payment: CH with cash";
  if (cash > 0 && eft > 0) line = "Payment: EFT with cash";
  return line;
}

std::optional<std::string> ElementText(const ReceiptInputs& in, int element, ElementLayout layout) {
  const ParametersRecord& p = in.p();
  const TransactionRecord& s = in.s();
  switch (element) {
    case 0:
    case 1:
    case 2:
    case 3:
      return Heading(p, element);
    case 4:
      return std::nullopt;
    case 5:
      return Heading(p, 5);
    case 6:
      return TimeAndDate(in);
    case 7:
      return ReadText(p.footer);
    case 8:
      return CFormat("Customer: %lld", static_cast<long long>(in.customerNumber));
    case 9:
      return in.customerName;
    case 10:
      return CFormat("Non taxable: %.2f", static_cast<double>(s.totalNonTaxable));
    case 11:
      return CFormat("Taxable: %.2f", static_cast<double>(s.totalTaxable));
    case 12:
      return TaxLine(in, 1);
    case 13:
      return TaxLine(in, 2);
    case 14:
      return TotalLine(in, layout);
    case 15:
      return CFormat("%lld, %s", static_cast<long long>(p.operatorNumber),
                     LoggedOnOperatorName(p).c_str());
    case 16:
      // The server numbers an offline sale when it is forwarded: the receipt carries the
      // till's own number, by which the sale is found later.
      if (!in.offlineNumber.empty())
        return CFormat(in.refund() ? "Refund: %s offline" : "Receipt: %s offline",
                       in.offlineNumber.c_str());
      return CFormat(in.refund() ? "Refund: %lld" : "Receipt: %lld",
                     static_cast<long long>(s.number));
    case 17:
      return CFormat("Tendered: %.2f", in.tendered);
    case 18:
      if (in.refund()) return std::nullopt;
      return CFormat("Cash change: %.2f", in.change);
    case 19:
    case 20:
    case 21:
      return ExtraLine(p, element - 19);
    case 22:
      return PaymentLine(in);
    default:
      return std::nullopt;
  }
}

int ElementRow(const ParametersRecord& p, int element) {
  // The rows come from three places: the array for 0 to 18, consecutive options for 19 to 21
  // (element 20 reads option 181), and a separate option for 22, because 183 to 186 hold other
  // settings.
  if (element >= 0 && element <= 18) return p.customReceiptRows[element];
  if (element >= 19 && element <= 21) return p.optionLong(kCustomRow19 + element - 19);
  if (element == 22) return p.optionLong(kCustomRow22);
  return 0;
}

void DrawRecordText(Canvas& c, TextAlign align, int x, int y, std::string_view cp1252) {
  c.setTextAlign(align);
  c.textOut(x, y, Cp1252ToUtf8(cp1252));
}

bool DrawElement(Canvas& c, const ReceiptInputs& in, int element, int lineHeight, int centre,
                 int row, ElementMode mode, ElementLayout layout) {
  // The configured row is added to the caller's base row: base 4 with a configured row of 3 draws
  // on row 7.
  if (mode == ElementMode::kLayout) {
    const int r = ElementRow(in.p(), element);
    if (r <= 0) return false;
    row += r;
  }
  c.setTextAlign(TextAlign::kCentre);
  const std::optional<std::string> text = ElementText(in, element, layout);
  if (!text) return false;
  DrawRecordText(c, TextAlign::kCentre, centre, row * lineHeight, *text);
  return true;
}

}  // namespace orvo
