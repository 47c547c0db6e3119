// --allow-plain text: parsed as an address block, then matched against parsed addresses.
// A block must contain its own base address, and its text round-trips through the address.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/rpc/ip_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find(' ');
  auto block = orvo::rpc::AddressBlock::Parse(text.substr(0, split));
  if (block) {
    if (!block->contains(block->base)) std::abort();
    auto again = orvo::rpc::IpAddress::Parse(block->base.text());
    if (!again || !(*again == block->base)) std::abort();
  }
  if (split != std::string_view::npos) {
    auto address = orvo::rpc::IpAddress::Parse(text.substr(split + 1));
    if (block && address) (void)block->contains(*address);
    if (address) (void)address->loopback();
  }
  return 0;
}
