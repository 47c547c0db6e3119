// Every route of the back office's table asks for its right: without a session a page sends
// the browser to sign in and a form is refused, on a real server over HTTPS.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "admin/shop_admin.h"
#include "admin/shop_tls.h"
#include "pg_test_server.h"
#include "web/back_office.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

TEST(BackOfficeRoutes, EveryRouteWithoutASessionSendsToSignInOrIsRefused) {
  if (testing::PostgresBackend()) GTEST_SKIP() << "the routes are the same on either database";
  const auto dir =
      std::filesystem::temp_directory_path() / ("orvo-routes-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string db = (dir / "shop.db").string();
  ASSERT_TRUE(CreateShop(db).ok());
  ASSERT_TRUE(CreateShopTls(db).ok());
  BackOfficeOptions options;
  options.database = db;
  auto office = BackOffice::Start(options);
  ASSERT_TRUE(office.ok()) << office.status().message();

  httplib::SSLClient client("127.0.0.1", (*office)->port());
  client.enable_server_certificate_verification(false);
  std::set<std::pair<Method, std::string>> seen;
  ASSERT_FALSE(BackOfficeRoutes().empty());
  for (const Route& r : BackOfficeRoutes()) {
    SCOPED_TRACE(r.path);
    EXPECT_TRUE(seen.insert({r.method, r.path}).second) << "registered twice";
    ASSERT_EQ(r.right, Right::kSignedIn);
    if (r.method == Method::kGet) {
      auto res = client.Get(r.path);
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 303);
      EXPECT_EQ(res->get_header_value("Location"), "/signin");
    } else {
      auto res = client.Post(r.path, "csrf=x&number=1", "application/x-www-form-urlencoded");
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 403);
    }
  }
  office->reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvo::web
