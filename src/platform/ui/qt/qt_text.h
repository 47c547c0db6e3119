// UTF-8 <-> QString at the dialog host's edge, and the Windows "&" prefix of static texts.
#pragma once

#include <QtCore/QString>
#include <string>
#include <string_view>

namespace orvo {

inline QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string U(const QString& s) { return s.toUtf8().toStdString(); }

// "&Name" shows "Name" (the prefix marks a mnemonic) and "&&" shows "&".
QString WithoutPrefix(const QString& text);

}  // namespace orvo
