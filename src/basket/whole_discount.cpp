// The two whole-sale discounts on the Basket's totals.
#include "basket/whole_discount.h"

#include "basket/cents_entry.h"
#include "basket/money.h"
#include "platform/base/number_text.h"
#include "serverlink/parameters_record.h"
#include "serverlink/transaction_record.h"

namespace orvo {

std::vector<std::string> PercentList(int entries) {
  std::vector<std::string> list;
  list.reserve(static_cast<std::size_t>(entries));
  for (int b = 0; b < entries; ++b) list.push_back(FormatMoney(0.5 * b));
  return list;
}

std::int64_t PercentCents(double base, int b) {
  // Worked in whole cents: the float total times 0.5 b would lose a cent to its binary
  // representation (45.10 is held as 45.0999985).
  if (b <= 0) return 0;
  // b half percents are b / 200. Multiplying first keeps the precision, and the integer division
  // drops the rest: 9.99 at index 5 (2.5 %) is 999 * 5 / 200 = 24 cents.
  return Cents(base) * b / 200;
}

void DiscountOnTotal(TransactionRecord& b, double g0, double d0, double a) {
  b.totalDiscount = static_cast<float>(a);
  b.grandTotal = static_cast<float>(g0 + d0 - a);
}

void DiscountBeforeTax(TransactionRecord& b, const ParametersRecord& p, double x) {
  // The old totals are copied out first, because the record is overwritten below while they are
  // still needed.
  const double N = b.totalNonTaxable;
  const double T = b.totalTaxable;
  const double S = b.subtotal;
  const double t1 = b.totalTax1;
  const double t2 = b.totalTax2;
  b.totalDiscount = static_cast<float>(double(b.totalDiscount) + x);
  // Taken separately, which also keeps the divisions by T further down from dividing by zero.
  if (T == 0) {  // only non-taxable goods
    b.totalNonTaxable = static_cast<float>(N - x);
    b.subtotal = static_cast<float>(S - x);
    b.grandTotal = static_cast<float>(double(b.grandTotal) - x);
    return;
  }
  double taxable = T - x;
  if (N != 0) {
    const double nonTaxable = S != 0 ? Round2(N - x * N / S) : N;
    // The taxable total takes whatever the rounded non-taxable share leaves, so both add up to x.
    // With 20.00 and 80.00, a discount of 10.00 gives 18.00 and 72.00.
    taxable = T - (x - (N - nonTaxable));
    b.totalNonTaxable = static_cast<float>(nonTaxable);
  }
  b.totalTaxable = static_cast<float>(taxable);
  b.subtotal = static_cast<float>(S - x);
  const bool threshold = p.optionLong(kOptTax1Threshold) == 2;
  // With the taxable total going from 80.00 to 72.00, a tax of 8.00 becomes 7.20.
  if (t1 > 0)
    b.totalTax1 = threshold && taxable <= p.tax1Threshold() ? 0.0f : Round2(t1 * taxable / T);
  if (t2 > 0) b.totalTax2 = Round2(t2 * taxable / T);
  b.grandTotal = static_cast<float>(double(b.subtotal) + b.totalTax1 + b.totalTax2);
}

}  // namespace orvo
