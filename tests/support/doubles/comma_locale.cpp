/*
 * Puts the process into a locale with a decimal comma while an object lives and restores the
 * earlier locale afterwards. An installed locale is preferred; failing that, one is generated into
 * a folder that later runs reuse, and LOCPATH is pointed there before the second try. What went
 * wrong is kept as text for the test to read.
 */
#include "doubles/comma_locale.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvo {
namespace {

constexpr char kName[] = "de_DE.UTF-8";

// Tests the effect and not just the name: 1.5 must print as "1,50".
bool CommaInForce() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", 1.5);
  return std::string(buf) == "1,50";
}

// Generates the locale into <folder>/de_DE.UTF-8: into a folder of its own first and renamed
// into place, so that test processes running side by side never see half of it.
bool Generate(const std::filesystem::path& folder, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path part = folder / ("part-" + std::to_string(::getpid()));
  std::filesystem::remove_all(part, ec);
  std::filesystem::create_directories(part, ec);
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (part / kName).string() + "' >/dev/null 2>&1";
  const int rc = std::system(command.c_str());
  // The file decides, not the exit code, as localedef can report warnings and still write a usable
  // locale.
  if (!std::filesystem::exists(part / kName / "LC_NUMERIC")) {
    why = "localedef could not make " + std::string(kName) + " (exit " + std::to_string(rc) +
          "; the Debian package locales holds its sources)";
    std::filesystem::remove_all(part, ec);
    return false;
  }
  // If another process was first, the rename fails and its finished folder serves as well, so the
  // error is ignored.
  std::filesystem::rename(part / kName, folder / kName, ec);  // another process may have won
  std::filesystem::remove_all(part, ec);
  return std::filesystem::exists(folder / kName / "LC_NUMERIC");
}

}  // namespace

CommaLocale::CommaLocale() {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because the next setlocale call may overwrite the returned string.
  saved_ = old ? old : "C";
  if (std::setlocale(LC_ALL, kName) != nullptr && CommaInForce()) return;
#ifdef ORVO_BINARY_DIR
  const std::filesystem::path folder = std::filesystem::path(ORVO_BINARY_DIR) / "locales";
#else
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvo-locales";
#endif
  if (!std::filesystem::exists(folder / kName / "LC_NUMERIC") && !Generate(folder, failure_))
    return;
  ::setenv("LOCPATH", folder.c_str(), 1);
  if (std::setlocale(LC_ALL, kName) == nullptr || !CommaInForce())
    failure_ = "the generated " + std::string(kName) + " does not write 1,50";
}

CommaLocale::~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

}  // namespace orvo
