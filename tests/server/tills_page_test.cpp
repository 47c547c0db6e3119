// The back office's Tills page against the real orvo-server with tills enrolled and selling
// over TLS: which till is connected now, each till's last sale, and a revoke that asks first
// and closes the till's connection.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "admin/shop_tls.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/till_credentials.h"
#include "shop_fixture.h"
#include "web_sign_in.h"

namespace orvo::testing {
namespace {

using namespace std::chrono_literals;

class TillsPage : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    if (HasFailure() || IsSkipped()) return;
    shop_.reset();  // the server process owns the database
    ASSERT_TRUE(CreateShopTls(db_).ok());
    std::string out;
    ASSERT_EQ(
        RunServerCommand({"web-user", "add", "--db", db_, "owner"}, &out, "right-password-1\n"), 0)
        << out;
  }
  std::string enrol(const std::string& name) {
    const std::string folder = dir_ + "/" + name;
    Status s = EnrolTill(db_, name, folder, {});
    EXPECT_TRUE(s.ok()) << s.message();
    return folder;
  }
  static std::unique_ptr<OrvoClientStub> Till(const std::string& folder,
                                              const std::string& server) {
    rpc::RpcClientOptions base;
    base.connectTimeout = 3000ms;
    auto api = std::make_unique<OrvoClientStub>(TillLinkOptions(folder, base));
    EXPECT_TRUE(api->bind(server).ok());
    return api;
  }
  // The cell of `column` in the row of `till` on the page ("" when there is none).
  static std::string Cell(const std::string& page, const std::string& till,
                          const std::string& column) {
    const auto row = page.find("<td data-label=\"Till\">" + till + "</td>");
    if (row == std::string::npos) return {};
    const auto end = page.find("</tr>", row);
    const std::string open = "<td data-label=\"" + column + "\">";
    const auto at = page.find(open, row);
    if (at == std::string::npos || at > end) return {};
    return page.substr(at + open.size(), page.find("</td>", at) - at - open.size());
  }
};

TEST_F(TillsPage, ShowsWhoIsConnectedNowAndTheLastSaleAndRevokesOnlyWhenConfirmed) {
  const std::string selling = enrol("TILL-ON");
  enrol("TILL-OFF");
  ServerProcess server(db_, {"--web", "127.0.0.1:0"}, "127.0.0.1:0", dir_ + "/server.log");
  ASSERT_NE(server.webPort(), 0);
  auto till = Till(selling, server.address());
  std::int32_t answer = 0;
  ASSERT_TRUE(till->commitSale(*Sale({14, 16}, "TILL1", 1), answer).ok());
  ASSERT_GE(answer, 21);
  const std::string number = std::to_string(answer - 21);  // answered as number + 21

  httplib::SSLClient web("127.0.0.1", server.webPort());
  web.enable_server_certificate_verification(false);  // the shop's own CA signs it
  const std::string session = SignInSession(web, "owner", "right-password-1");
  ASSERT_FALSE(session.empty());
  const httplib::Headers cookie{{"Cookie", session}};
  auto page = web.Get("/tills", cookie);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  EXPECT_EQ(Cell(page->body, "TILL-ON", "Connected now"), "<b>Yes</b>") << page->body;
  EXPECT_EQ(Cell(page->body, "TILL-ON", "Last sale").rfind("number " + number + " at 20", 0), 0u)
      << Cell(page->body, "TILL-ON", "Last sale");
  EXPECT_EQ(Cell(page->body, "TILL-OFF", "Connected now"), "No");
  EXPECT_NE(Cell(page->body, "TILL-OFF", "Last sale").find("none"), std::string::npos);

  // A revoke posted without its confirmation changes nothing.
  const httplib::Params unconfirmed{{"csrf", CsrfOf(page->body)}, {"name", "TILL-ON"}};
  auto refused = web.Post("/tills/revoke", cookie, unconfirmed);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
  ASSERT_TRUE(till->commitSale(*Sale({14}, "TILL1", answer - 20 + 1), answer).ok());
  EXPECT_GE(answer, 21);

  // The confirmation page says what revoking means; confirmed, the open connection closes.
  auto ask = web.Get("/tills/revoke?name=TILL-ON", cookie);
  ASSERT_TRUE(ask);
  EXPECT_NE(ask->body.find("Revoking a till means"), std::string::npos);
  const httplib::Params confirmed{
      {"csrf", CsrfOf(ask->body)}, {"name", "TILL-ON"}, {"confirm", "yes"}};
  auto revoked = web.Post("/tills/revoke", cookie, confirmed);
  ASSERT_TRUE(revoked);
  EXPECT_EQ(revoked->status, 303);
  std::string shown;
  for (int i = 0; i < 60; ++i) {
    page = web.Get("/tills", cookie);
    ASSERT_TRUE(page);
    shown = Cell(page->body, "TILL-ON", "Connected now");
    if (shown == "No") break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(shown, "No") << "the revoked till's connection stays open";
  EXPECT_NE(Cell(page->body, "TILL-ON", "State").find("revoked"), std::string::npos);
  EXPECT_FALSE(till->commitSale(*Sale({14}, "TILL1", answer - 20 + 1), answer).ok() &&
               answer >= 21);
}

}  // namespace
}  // namespace orvo::testing
