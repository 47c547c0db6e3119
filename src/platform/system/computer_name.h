// This computer's name as the till reports it: the short host name, at most 15 characters.
#pragma once

#include <cstddef>
#include <string>

namespace orvo {

inline constexpr std::size_t kComputerNameMax = 15;

// Empty when the system cannot tell.
std::string ComputerName();
// The rule on its own: the part before the first dot, cut to 15 characters.
std::string ShortComputerName(std::string hostName);

}  // namespace orvo
