// Byte lists come from orvc.cfg and the server: any text must parse without a crash, give
// one byte per field, and read no more than the first 32 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "peripherals/byte_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const orvo::Bytes bytes = orvo::ParseByteList(text);
  std::string_view read = text.substr(0, orvo::kByteListMaxChars);
  read = read.substr(0, read.find('\0'));
  std::size_t commas = 0;
  for (char c : read) commas += c == ',';
  if (bytes.size() != commas + 1) std::abort();
  // A fixed 32-byte field with no NUL must not be read past its end.
  if (size >= 32) orvo::ParseByteListField(reinterpret_cast<const char*>(data), 32);
  return 0;
}
