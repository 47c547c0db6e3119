// A clock for tests: it shows what it was set to.
#pragma once

#include "platform/system/clock.h"

namespace orvo {

class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalTime t = {}) : t_(t) {}
  void set(LocalTime t) { t_ = t; }
  LocalTime now() const override { return t_; }

 private:
  LocalTime t_;
};

}  // namespace orvo
