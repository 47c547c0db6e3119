// PIN from the terminal or standard input.
#include "cli/pin_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace orvo {
namespace {

bool ReadLine(std::string& line) {
  line.clear();
  for (int ch; (ch = std::getchar()) != EOF;) {
    if (ch == '\n') return true;
    if (line.size() > 64) continue;  // no PIN is that long; the checker refuses it anyway
    line += static_cast<char>(ch);
  }
  return !line.empty();
}

// Reads one line with the terminal's echo off, restoring it afterwards.
bool ReadHidden(const std::string& prompt, std::string& line) {
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  termios old{};
  const bool tty = ::tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool ok = ReadLine(line);
  if (tty) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  std::fprintf(stderr, "\n");
  return ok;
}

}  // namespace

Result<std::string> ReadPin(const std::string& prompt) {
  std::string pin;
  if (!::isatty(STDIN_FILENO)) {
    if (!ReadLine(pin)) return Status::Invalid("no PIN on standard input");
    if (!pin.empty() && pin.back() == '\r') pin.pop_back();
    return pin;
  }
  if (!ReadHidden(prompt, pin)) return Status::Invalid("no PIN given");
  std::string again;
  if (!ReadHidden("Type it again: ", again) || again != pin)
    return Status::Invalid("the two PINs differ; nothing was changed");
  return pin;
}

}  // namespace orvo
