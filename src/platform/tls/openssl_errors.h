// OpenSSL's error queue as one readable line (and emptied, so it never leaks into the next
// operation of the same thread).
#pragma once

#include <string>

namespace orvo::tls {

std::string TakeOpenSslError(const char* what);

}  // namespace orvo::tls
