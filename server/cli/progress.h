// Progress of long commands on standard error: a bar with the count and the rate redrawn in
// place on a terminal, plain lines now and then otherwise (logs, pipes, journald).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace orvo {

class Progress {
 public:
  // `what` names the work ("backup"), `unit` what is counted ("items", "MB"); `total` 0
  // when unknown. `scale` divides the counts for showing (pages to MB, say).
  Progress(std::string what, std::string unit, std::uint64_t total = 0, double scale = 1.0,
           std::FILE* out = stderr);
  void update(std::uint64_t done, std::uint64_t total = 0);
  // The closing line: the count, the time taken and the rate.
  void finish(std::uint64_t done);
  void finish() { finish(done_); }
  // Clears a half-drawn bar before an error message.
  void abandon();

 private:
  // The line with a bar `bar` columns wide (none when 0).
  std::string line(std::uint64_t done, double seconds, int bar) const;
  // The terminal's line: the bar narrowed, or left out, to fit the terminal's width.
  std::string fitted(std::uint64_t done, double seconds) const;

  std::string what_, unit_;
  std::uint64_t total_;
  double scale_;
  std::FILE* out_;
  bool terminal_;
  bool drawn_ = false;
  std::uint64_t done_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace orvo
