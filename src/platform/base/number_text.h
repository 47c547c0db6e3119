// Number texts with "." as the decimal point whatever the process locale (the Qt front end
// takes the user's, which may write 28,68). Every money and number text the system writes (the
// Activity log, the pole display, receipts, invoices, screens, dialogs) is made here.
#pragma once

#include <cstdarg>
#include <string>

namespace orvo {

// printf formatting in the C locale.
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string CFormatV(const char* format, std::va_list args);

// x with `decimals` decimals as "%.*f" writes it in the C locale.
std::string FormatFixed(double x, int decimals);
// "%.2f" of x.
inline std::string FormatMoney(double x) { return FormatFixed(x, 2); }

}  // namespace orvo
