// Fixed-size text fields of the records: Windows-1252 bytes, NUL-terminated, cut to the field.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace orvo {

// The text of a field: its bytes up to the first NUL or the field's end.
inline std::string ReadText(const char* field, std::size_t size) {
  const void* nul = std::memchr(field, 0, size);
  const std::size_t n =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : size;
  return std::string(field, n);
}

// Stores `text` cut to size - 1 bytes, NUL-terminated, the rest of the field zero-filled.
inline void WriteText(char* field, std::size_t size, std::string_view text) {
  if (size == 0) return;
  const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  if (n) std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, size - n);
}

// Whole-field forms for char arrays of a record: ReadText(rec.serverName).
template <std::size_t N>
std::string ReadText(const char (&field)[N]) {
  return ReadText(field, N);
}
template <std::size_t N>
void WriteText(char (&field)[N], std::string_view text) {
  WriteText(field, N, text);
}

}  // namespace orvo
