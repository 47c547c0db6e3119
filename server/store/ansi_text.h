// Windows-1252 <-> UTF-8 for the server's texts: the database and CSV files hold UTF-8, the
// records carry Windows-1252.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvo {

std::string AnsiToUtf8(std::string_view ansi);
// nullopt when the text is not valid UTF-8 or holds a character Windows-1252 cannot show.
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);
// Upper-cased Windows-1252 form used by the case-insensitive searches (letters only change).
std::string FoldAnsi(std::string_view ansi);
// Fold of a UTF-8 text (characters outside Windows-1252 become '?').
std::string FoldUtf8(std::string_view utf8);

}  // namespace orvo
