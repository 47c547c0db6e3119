// Address blocks for --allow-plain: parsing, refusals, and matching with mapped IPv6.
#include "platform/rpc/ip_address.h"

#include <gtest/gtest.h>

namespace orvo::rpc {
namespace {

TEST(AddressBlock, ParsesAndMatches) {
  struct Case {
    const char* block;
    const char* address;
    bool inside;
  } cases[] = {
      {"192.168.1.0/24", "192.168.1.77", true},
      {"192.168.1.0/24", "192.168.2.1", false},
      {"192.168.1.0/24", "::ffff:192.168.1.9", true},  // a dual-stack listener's view
      {"10.0.0.5", "10.0.0.5", true},
      {"10.0.0.5", "10.0.0.6", false},
      {"0.0.0.0/0", "8.8.8.8", true},
      {"0.0.0.0/0", "fd00::1", false},
      {"fd00::/8", "fd12:3456::1", true},
      {"fd00::/8", "fe80::1", false},
      {"172.16.0.0/12", "172.31.255.255", true},
      {"172.16.0.0/12", "172.32.0.0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.address);
    auto b = AddressBlock::Parse(c.block);
    auto a = IpAddress::Parse(c.address);
    ASSERT_TRUE(b && a);
    EXPECT_EQ(b->contains(*a), c.inside);
  }
}

TEST(AddressBlock, RefusesWhatIsNotABlock) {
  for (const char* bad :
       {"", "/24", "192.168.1.0/", "192.168.1.0/33", "192.168.1.1/24", "192.168.1.0/2x",
        "fd00::/129", "host.example/24", "192.168.1.0/024x", "1.2.3.4/-1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(AddressBlock::Parse(bad));
  }
}

TEST(IpAddress, Loopback) {
  for (const char* a : {"127.0.0.1", "127.9.8.7", "::1", "::ffff:127.0.0.1"})
    EXPECT_TRUE(IpAddress::Parse(a)->loopback()) << a;
  for (const char* a : {"192.0.2.2", "::2", "fe80::1"})
    EXPECT_FALSE(IpAddress::Parse(a)->loopback()) << a;
}

}  // namespace
}  // namespace orvo::rpc
