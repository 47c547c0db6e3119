// Reading a PIN without putting it on the command line (argument lists are visible to every
// user in the process table): a prompt with echo off on a terminal, else one line of input.
#pragma once

#include <string>

#include "platform/base/status.h"

namespace orvo {

Result<std::string> ReadPin(const std::string& prompt);

}  // namespace orvo
