// orvo-till: the till terminal. It works in the folder it is started in; --user-folder (the
// menu entry's way) works in the user's own data folder instead, made when missing.
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "shell/qt/till_program.h"

namespace {

std::string UserFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::string(data) + "/orvo-till";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/orvo-till";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--user-folder") == 0) {
      const std::string folder = UserFolder();
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      if (ec || ::chdir(folder.c_str()) != 0) {
        std::cerr << "orvo-till: cannot work in " << folder << ": " << ec.message() << "\n";
        return 1;
      }
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::cout << "usage: orvo-till [--user-folder]\n"
                   "Works in the folder it is started in (orvc.cfg, bun4.dat, the till's\n"
                   "certificates); --user-folder works in "
                << UserFolder() << ".\n";
      return 0;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvo Client"));
  orvo::TillProgram program;
  return program.run();
}
