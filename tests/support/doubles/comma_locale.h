// The process in a locale whose decimal point is a comma (de_DE.UTF-8), for the tests that
// show no number text follows it. A system without that locale gets it generated with
// localedef into the build folder (LOCPATH), so the tests run everywhere, CI included.
#pragma once

#include <clocale>
#include <string>

namespace orvo {

class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // Empty when the locale is in force, else why it is not.
  const std::string& failure() const { return failure_; }

 private:
  std::string saved_;
  std::string failure_;
};

}  // namespace orvo
