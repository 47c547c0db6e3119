// Reading OpenSSL's per-thread error queue.
#include "platform/tls/openssl_errors.h"

#include <openssl/err.h>

namespace orvo::tls {

std::string TakeOpenSslError(const char* what) {
  std::string text = what;
  unsigned long last = 0;
  while (unsigned long e = ERR_get_error()) last = e;  // the last one says the most
  if (last != 0) {
    char buf[256];
    ERR_error_string_n(last, buf, sizeof buf);
    const char* reason = ERR_reason_error_string(last);
    text += ": ";
    text += reason ? reason : buf;
  }
  return text;
}

}  // namespace orvo::tls
