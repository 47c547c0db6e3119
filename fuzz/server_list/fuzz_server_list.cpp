// Any text as the server name: splitting it into servers and binding to them must never
// crash, and every name comes out trimmed and free of commas.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "serverlink/orvo_client_stub.h"
#include "serverlink/server_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvo;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto names = ParseServerList(text);
  if (names.empty()) std::abort();
  for (const std::string& n : names) {
    if (n.find(',') != std::string::npos) std::abort();
    if (!n.empty() &&
        (n.front() == ' ' || n.back() == ' ' || n.front() == '\t' || n.back() == '\t'))
      std::abort();
    if (n.empty() && names.size() != 1) std::abort();
  }
  OrvoClientStub stub;  // binding makes no connection
  (void)stub.bind(text);
  return 0;
}
