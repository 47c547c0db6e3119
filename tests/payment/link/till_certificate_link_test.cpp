// A till enrolled again while it runs (enrol-till --replace writes new credentials into its
// folder) sells on with the new certificate without a restart; a till whose enrolment was
// revoked is told so, not "Network error" as for a server that is down.
#include <gtest/gtest.h>

#include "admin/shop_tls.h"
#include "link_shop.h"
#include "link_till.h"
#include "server_process.h"
#include "serverlink/remote_call.h"
#include "serverlink/till_credentials.h"

namespace orvo::testing {
namespace {

class TillCertificateLink : public LinkShop {};

TEST_F(TillCertificateLink, AReissuedCertificateIsReadAgainAndARevokedTillIsToldSo) {
  ASSERT_TRUE(CreateShopTls(db_).ok());
  const std::filesystem::path folder = tillFolder("front");
  ASSERT_TRUE(EnrolTill(db_, "front", folder.string()).ok());
  ServerProcess server(db_, {}, "127.0.0.1:0", (dir_ / "server.log").string());
  ASSERT_NE(server.port(), 0);
  Till till(folder, "SHOPPC");
  TillCredentialWatch watch(folder, [] {
    rpc::RpcClientOptions o;
    o.replyTimeout = std::chrono::seconds(5);
    return o;
  }());
  till.api.setOptionsRefresh([&watch] { return watch.changed(); });
  till.runAt(server.address(), 1);
  till.ringUp(201);
  till.payCash();
  ASSERT_EQ(till.t->basket.lineCount(), 0) << till.lastMessage();

  // Enrolled again: the old certificate stops, the new one is in the folder.
  ASSERT_TRUE(EnrolTill(db_, "front", folder.string(), {.replace = true}).ok());
  ASSERT_TRUE(till.api.bind(server.address()).ok());  // a new connection, as after a restart
  till.ringUp(202);
  till.payCash();
  ASSERT_EQ(till.t->basket.lineCount(), 0) << till.lastMessage();
  ASSERT_EQ(stored().size(), 2u);
  EXPECT_EQ(stored()[0].till, "front");

  // Revoked: the next connection (here a new binding, as at the next start) is refused, and
  // every call says why.
  ASSERT_TRUE(RevokeTillNamed(db_, "front").ok());
  ASSERT_TRUE(till.api.bind(server.address()).ok());
  till.ringUp(201);
  EXPECT_EQ(till.lastMessage(), std::string(kTillRefusedText) + " / Problem");
  EXPECT_EQ(stored().size(), 2u);
}

}  // namespace
}  // namespace orvo::testing
