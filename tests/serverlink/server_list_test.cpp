// The list of servers in a server name: split at commas, blanks trimmed, empty names dropped.
#include "serverlink/server_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo {
namespace {

TEST(ServerList, SplitsTrimsAndDropsEmptyNames) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"", {""}},  // this computer, as with no list
      {"   ", {""}},
      {" , ,\t", {""}},
      {"shopserver", {"shopserver"}},
      {"  shopserver\t", {"shopserver"}},
      {"a,b", {"a", "b"}},
      {" a , b:5000 ,\t[fe80::1]:7000 ", {"a", "b:5000", "[fe80::1]:7000"}},
      {"a,,b,", {"a", "b"}},
      {",a", {"a"}},
      {"127.0.0.1:1, 127.0.0.1:2", {"127.0.0.1:1", "127.0.0.1:2"}},
      {"a b,c", {"a b", "c"}},  // blanks inside a name are its own (and fail to resolve there)
  };
  for (const Case& c : cases) EXPECT_EQ(ParseServerList(c.text), c.names) << '"' << c.text << '"';
}

}  // namespace
}  // namespace orvo
