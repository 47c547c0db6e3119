// Whole-sale discounts: an amount taken off the grand total ("Discountwo") or off the total
// before tax with the taxes following the taxable total ("Discoun2"). Lines never change, and
// removing a line later does not undo a discount.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

struct ParametersRecord;
struct TransactionRecord;

inline constexpr const char* kInvalidDiscount = "Invalid discount";
inline constexpr int kPercentsOnTotal = 41;     // 0.00 to 20.00 in steps of 0.50
inline constexpr int kPercentsBeforeTax = 161;  // 0.00 to 80.00

// The "Percent" list: "0.00", "0.50", "1.00", ... `entries` texts.
std::vector<std::string> PercentList(int entries);

// The cents that entry b of the percent list (b × 0.5 %) takes off `base`, cut to whole
// cents: 10.00 % of 45.10 is 451, 10.00 % of 45.15 is 451 too.
std::int64_t PercentCents(double base, int b);

// On the grand total: the discount becomes `a` (replacing an earlier one) and the grand total
// g0 + d0 - a, where g0 and d0 are the grand total and total discount the dialog opened with.
void DiscountOnTotal(TransactionRecord& b, double g0, double d0, double a);

// Before tax: x more discount, shared between the non-taxable and the taxable total in
// proportion, the taxes scaled with the taxable total (tax 1 is 0 when the tax-1 threshold is
// in force and the taxable total is no longer above it), the grand total their sum.
void DiscountBeforeTax(TransactionRecord& b, const ParametersRecord& p, double x);

}  // namespace orvo
