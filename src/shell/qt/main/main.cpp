// orvo-till: the till terminal. It takes no options; it works in the folder it is started in.
#include <QApplication>

#include "shell/qt/till_program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvo Client"));
  orvo::TillProgram program;
  return program.run();
}
