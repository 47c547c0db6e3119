// The table of terminal-local members and the copy it drives.
#include "serverlink/local_members.h"

#include <cstring>

namespace orvo {
namespace {

constexpr LocalKind V = LocalKind::kValue, B = LocalKind::kBytes, T = LocalKind::kText;

constexpr LocalMember kLocals[] = {
    {516, 4, V},  // receipt printer choice
    {596, 4, V},     {600, 4, V},
    {604, 4, V},     {612, 4, V},  // terminal-kept floats
    {616, 4, V},     {620, 4, V},
    {624, 4, V},     {632, 4, V},
    {636, 4, V},     {960, 5 * 4, LocalKind::kSaveTime},  // minute, hour, day, month, year
    {1384, 8, V},    {1392, 8, V},
    {1408, 8, V},  // pictures, drawer repeat and char
    {1424, 8, V},    {1456, 8, V},
    {1496, 8, V},                      // drawer port, summary skip, drawer use
    {1844, 4, V},    {32914, 400, B},  // printer and driver names
    {33314, 200, B},                   // printer port
    {33794, 200, B},                   // pole display texts
    {34634, 200, B},                   // drawer control sequence
    {34234, 200, T},                   // server name
    {39322, 254, T},                   // receipt footer
    {39576, 254, T}, {34834, 8, V},    // logged-on operator
    {40630, 4, V},   {40642, 4, V},
    {40694, 4, V},   {40710, 4, V},
    {40758, 4, V},   {40766, 4, V},
    {41030, 4, V},   {41034, 4, V},
    {41038, 4, V},   {41066, 4, V},  // pole display, drawer link
    {41118, 4, V},   {41122, 4, V},
    {41126, 4, V},   {41130, 4, V},  // receipt switches
    {41334, 4, V},   {41338, 4, V},
    {41342, 4, V},   {41346, 4, V},  // pole display line
    {41390, 4, V},   {41434, 4, V},
};

constexpr bool FitsRecord() {
  for (const LocalMember& m : kLocals)
    if (m.offset + m.size > sizeof(ParametersRecord)) return false;
  return true;
}
static_assert(FitsRecord());

}  // namespace

std::span<const LocalMember> TerminalLocalMembers() { return kLocals; }

void CopyLocalMembers(const ParametersRecord& from, ParametersRecord& to, bool withSaveTime) {
  for (const LocalMember& m : kLocals) {
    const std::uint8_t* src = from.bytes() + m.offset;
    std::uint8_t* dst = to.bytes() + m.offset;
    switch (m.kind) {
      case LocalKind::kSaveTime:
        if (!withSaveTime) break;
        [[fallthrough]];
      case LocalKind::kValue:
      case LocalKind::kBytes:
        std::memmove(dst, src, m.size);
        break;
      case LocalKind::kText: {
        // Up to the NUL; a text without one is cut to the field and terminated.
        const void* nul = std::memchr(src, 0, m.size);
        const std::size_t n =
            nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - src)
                : m.size - 1;
        std::memmove(dst, src, n);
        dst[n] = 0;
        break;
      }
    }
  }
}

}  // namespace orvo
