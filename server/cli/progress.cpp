// Progress lines and bars.
#include "cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/base/number_text.h"

namespace orvo {
namespace {

using Clock = std::chrono::steady_clock;
// A terminal is redrawn often enough to look alive; a log gets a line every few seconds.
constexpr auto kTerminalEvery = std::chrono::milliseconds(100);
// ORVO_PROGRESS_SECONDS sets the period of the plain lines (default 2 s).
Clock::duration LineEvery() {
  const char* text = std::getenv("ORVO_PROGRESS_SECONDS");
  const double seconds = text ? std::atof(text) : 0.0;
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(seconds > 0 ? seconds : 2.0));
}
constexpr int kBarWidth = 30;
// The narrowest bar worth drawing; on a narrower terminal the line goes without one.
constexpr int kNarrowestBar = 5;

// The columns of the terminal on `out` (it may be resized while the work runs).
int Columns(std::FILE* out) {
  winsize ws{};
  if (::ioctl(::fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

std::string Amount(double value, double scale) {
  // `scale` is how many counted units make one shown unit: with 1000, a count of 1500 shows as
  // 1.5. Unscaled counts are shown without decimals.
  return scale == 1.0 ? CFormat("%.0f", value) : CFormat("%.1f", value / scale);
}

}  // namespace

// The output decides the style once: a bar redrawn in place on a terminal, plain lines elsewhere.
// `last_` starts at the start time, so work that ends within the first period shows only the
// closing line from finish.
Progress::Progress(std::string what, std::string unit, std::uint64_t total, double scale,
                   std::FILE* out)
    : what_(std::move(what)),
      unit_(std::move(unit)),
      total_(total),
      scale_(scale),
      out_(out),
      terminal_(::isatty(::fileno(out)) == 1),
      start_(Clock::now()),
      last_(start_) {}

std::string Progress::line(std::uint64_t done, double seconds, int bar) const {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  std::string text = what_ + ": ";
  if (total_ > 0) {
    const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(total_));
    if (bar > 0) {
      const int filled = static_cast<int>(share * bar + 0.5);
      text += "[" + std::string(static_cast<std::size_t>(filled), '#') +
              std::string(static_cast<std::size_t>(bar - filled), ' ') + "] ";
    }
    text += CFormat("%3.0f%% ", share * 100.0) + Amount(static_cast<double>(done), scale_) +
            " of " + Amount(static_cast<double>(total_), scale_) + " " + unit_;
  } else {
    text += Amount(static_cast<double>(done), scale_) + " " + unit_;
  }
  return text + ", " + Amount(rate, scale_) + " " + unit_ + "/s";
}

std::string Progress::fitted(std::uint64_t done, double seconds) const {
  // One column is left free: a line that fills the last one wraps on some terminals.
  const int room = Columns(out_) - 1;
  const std::string plain = line(done, seconds, 0);
  const int bar = std::min(kBarWidth, room - static_cast<int>(plain.size()) - 3);  // "[] "
  if (total_ > 0 && bar >= kNarrowestBar) return line(done, seconds, bar);
  return plain.substr(0, static_cast<std::size_t>(std::max(room, 0)));
}

void Progress::update(std::uint64_t done, std::uint64_t total) {
  if (total > 0) total_ = total;
  done_ = done;
  const auto now = Clock::now();
  static const Clock::duration lineEvery = LineEvery();
  if (now - last_ < (terminal_ ? Clock::duration(kTerminalEvery) : lineEvery)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (terminal_) {
    std::fprintf(out_, "\r%s\033[K", fitted(done, seconds).c_str());
    drawn_ = true;
  } else {
    std::fprintf(out_, "%s\n", line(done, seconds, 0).c_str());
  }
  std::fflush(out_);
}

void Progress::finish(std::uint64_t done) {
  if (total_ == 0 || done > total_) total_ = done;
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  if (drawn_) std::fprintf(out_, "\r%s\033[K\n", fitted(done, seconds).c_str());
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  std::fprintf(out_, "%s: done, %s %s in %s s (%s %s/s)\n", what_.c_str(),
               Amount(static_cast<double>(done), scale_).c_str(), unit_.c_str(),
               CFormat("%.2f", seconds).c_str(), Amount(rate, scale_).c_str(), unit_.c_str());
  std::fflush(out_);
  drawn_ = false;
}

void Progress::abandon() {
  // Only a drawn bar leaves the cursor in mid-line; plain lines have already ended theirs.
  if (drawn_) std::fprintf(out_, "\n");
  drawn_ = false;
}

}  // namespace orvo
