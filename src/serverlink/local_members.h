// The terminal-local members of the Parameters record: the settings of this particular till
// whose value in orvc.cfg wins over the server's. One table drives every copy between the
// live record and the stored copy.
#pragma once

#include <cstdint>
#include <span>

#include "serverlink/parameters_record.h"

namespace orvo {

enum class LocalKind : std::uint8_t {
  kValue,     // a number, copied byte for byte
  kBytes,     // a byte range, copied whole
  kText,      // a text, copied up to and including its NUL
  kSaveTime,  // longs 960-976: set from the clock when orvc.cfg is written at exit
};

struct LocalMember {
  std::uint32_t offset;
  std::uint32_t size;
  LocalKind kind;
};

std::span<const LocalMember> TerminalLocalMembers();

// Copies every terminal-local member from `from` into `to`; the save time only when asked.
void CopyLocalMembers(const ParametersRecord& from, ParametersRecord& to, bool withSaveTime);

}  // namespace orvo
