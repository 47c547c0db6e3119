// Local time, injectable: the till reads the clock only through this interface so that
// every time stamp in a test is fixed.
#pragma once

namespace orvo {

struct LocalTime {
  int year = 2000;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;     // 0-23
  int minute = 0;
  int second = 0;
  int weekday = 6;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() const = 0;
};

// The machine's local time.
class SystemClock final : public Clock {
 public:
  LocalTime now() const override;
};

}  // namespace orvo
