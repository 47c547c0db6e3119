// Every route of the back office's table asks for its right, on a real server over HTTPS:
// without a session a page sends the browser to sign in (and back) and a form is refused; a
// signed-in clerk, manager and owner are each refused what their role may not do.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>

#include "admin/shop_admin.h"
#include "admin/shop_tls.h"
#include "pg_test_server.h"
#include "web/accounts.h"
#include "web/back_office.h"
#include "web/web_context.h"
#include "web_sign_in.h"

namespace orvo::web {
namespace {

// Checks who may reach the back office, through HTTPS requests to an office started afresh for
// each test. SetUp makes a shop database with one account per role and starts the office on it,
// and SignInAs turns an account name into the cookie and CSRF token the later requests carry. One
// test walks the live route table with no session, the next tries a handwritten list of rights as
// each role, and the last reads where the sign-in form would return to. TearDown relies on members
// that a skipped SetUp leaves empty.
class BackOfficeRights : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::PostgresBackend()) GTEST_SKIP() << "the routes are the same on either database";
    // The process id keeps test processes running side by side out of each other's shop.
    dir_ = std::filesystem::temp_directory_path() / ("orvo-routes-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    const std::string db = (dir_ / "shop.db").string();
    ASSERT_TRUE(CreateShop(db).ok());
    ASSERT_TRUE(CreateShopTls(db).ok());
    {
      // The block closes this connection before the office opens the same database.
      auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
      ASSERT_TRUE(c.ok());
      // Each account is named after its role, so SignInAs(RoleName(role)) finds it.
      for (Role r : {Role::kClerk, Role::kManager, Role::kOwner})
        ASSERT_TRUE(AddWebUser(*c, RoleName(r), "a-long-password", r).ok());
    }
    BackOfficeOptions options;
    options.database = db;
    auto office = BackOffice::Start(options);
    ASSERT_TRUE(office.ok()) << office.status().message();
    office_ = std::move(office).value();
    client_ = std::make_unique<httplib::SSLClient>("127.0.0.1", office_->port());
    client_->enable_server_certificate_verification(false);
  }
  void TearDown() override {
    // The client goes before the server it is connected to, and the directory last, once the
    // office no longer uses the database in it.
    client_.reset();
    office_.reset();
    // After a skip dir_ is still empty and there is nothing to remove.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // The session cookie and CSRF token of a signed-in user.
  std::pair<std::string, std::string> SignInAs(const std::string& name) {
    const std::string cookie = testing::SignInSession(*client_, name, "a-long-password");
    if (cookie.empty()) return {};
    // The token is read from /items because even a clerk may open it. A failed request leaves the
    // token empty, and the caller gets an empty pair.
    auto items = client_->Get("/items", {{"Cookie", cookie}});
    const std::string csrf = items ? testing::CsrfOf(items->body) : std::string();
    if (csrf.empty()) return {};
    return {cookie, csrf};
  }

  std::filesystem::path dir_;
  std::unique_ptr<BackOffice> office_;
  std::unique_ptr<httplib::SSLClient> client_;
};

TEST_F(BackOfficeRights, EveryRouteWithoutASessionSendsToSignInOrIsRefused) {
  std::set<std::pair<Method, std::string>> seen;
  // With an empty table the loop below would pass without checking anything.
  ASSERT_FALSE(BackOfficeRoutes().empty());
  for (const Route& r : BackOfficeRoutes()) {
    SCOPED_TRACE(r.path);
    // The key is method and path together, so one path may serve both a GET and a POST, as
    // /customers/import does.
    EXPECT_TRUE(seen.insert({r.method, r.path}).second) << "registered twice";
    if (r.method == Method::kGet) {
      auto res = client_->Get(r.path);
      ASSERT_TRUE(res);
      // The client does not follow redirects unless told to, so the 303 itself is seen here.
      EXPECT_EQ(res->status, 303);
      const std::string to = res->get_header_value("Location");
      // Searching back from position 0 can match only at the start, which makes this a prefix
      // test. It must hold before the substr below.
      ASSERT_EQ(to.rfind("/signin?next=", 0), 0u) << to;
      // The prefix is 13 characters long, so what remains is the encoded path: %2Fitems decodes to
      // /items.
      EXPECT_EQ(httplib::detail::decode_url(to.substr(13), true), r.path);
    } else {
      auto res = client_->Post(r.path, "csrf=x&number=1", "application/x-www-form-urlencoded");
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 403);
    }
  }
}

// Who may do what, written out here rather than read from the route table: the lowest role
// that may use the route.
TEST_F(BackOfficeRights, EachRoleIsRefusedWhatItMayNotDoEvenByPostingDirectly) {
  struct Case {
    Method method;
    const char* path;
    Role lowest;
  };
  // Nothing compares this list with BackOfficeRoutes(), so a new route needs its own row to be
  // tried by role.
  const Case cases[] = {
      {Method::kGet, "/items", Role::kClerk},
      {Method::kGet, "/items/edit", Role::kClerk},
      {Method::kGet, "/customers", Role::kClerk},
      {Method::kPost, "/items/save", Role::kManager},
      {Method::kPost, "/items/stock", Role::kManager},
      {Method::kPost, "/items/import", Role::kManager},
      {Method::kPost, "/customers/save", Role::kManager},
      {Method::kPost, "/customers/payment", Role::kClerk},
      {Method::kPost, "/customers/correction", Role::kManager},
      {Method::kGet, "/customers/statement", Role::kClerk},
      {Method::kGet, "/customers/statement.pdf", Role::kClerk},
      {Method::kGet, "/customers/export.csv", Role::kManager},
      {Method::kGet, "/customers/import", Role::kManager},
      {Method::kPost, "/customers/import", Role::kManager},
      {Method::kPost, "/customers/import/apply", Role::kManager},
      {Method::kGet, "/sales", Role::kManager},
      {Method::kGet, "/changes", Role::kManager},
      {Method::kGet, "/changes.csv", Role::kManager},
      {Method::kGet, "/operators", Role::kManager},
      {Method::kPost, "/operators/save", Role::kOwner},
      {Method::kPost, "/operators/remove", Role::kOwner},
      {Method::kGet, "/settings", Role::kOwner},
      {Method::kPost, "/settings/save", Role::kOwner},
      {Method::kGet, "/tills", Role::kOwner},
      {Method::kGet, "/tills/revoke", Role::kOwner},
      {Method::kGet, "/items/retired", Role::kManager},
      {Method::kPost, "/items/retire", Role::kManager},
      {Method::kPost, "/items/delete", Role::kManager},
      {Method::kPost, "/items/restore", Role::kManager},
      {Method::kPost, "/items/bulk/apply", Role::kManager},
      {Method::kGet, "/items/stock-history", Role::kClerk},
      {Method::kGet, "/items/low-stock", Role::kClerk},
      {Method::kPost, "/tills/revoke", Role::kOwner},
      {Method::kGet, "/accounts", Role::kOwner},
      {Method::kPost, "/accounts/add", Role::kOwner},
      {Method::kPost, "/accounts/save", Role::kOwner},
      {Method::kPost, "/accounts/remove", Role::kOwner},
  };
  for (Role role : {Role::kClerk, Role::kManager, Role::kOwner}) {
    // The client keeps no cookies of its own. Each request names its session, so one role's
    // sign-in does not carry over to the next.
    const auto [cookie, csrf] = SignInAs(RoleName(role));
    ASSERT_FALSE(cookie.empty()) << RoleName(role);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(RoleName(role)) + " " + c.path);
      // This needs Role's values to rise from clerk to owner: a manager passes for /sales (lowest
      // kManager) and is refused /settings (lowest kOwner).
      const bool allowed = role >= c.lowest;
      if (c.method == Method::kGet) {
        auto res = client_->Get(c.path, {{"Cookie", cookie}});
        ASSERT_TRUE(res);
        // For an allowed page any status but 403 will do, since some pages are asked for here
        // without the parameters they may want. Allowed posts are not sent at all, as they could
        // change the shop under the later cases.
        EXPECT_EQ(res->status == 403, !allowed) << res->status;
      } else if (!allowed) {
        // A valid session and token: only the role stands in the way.
        auto res = client_->Post(c.path, {{"Cookie", cookie}},
                                 "csrf=" + csrf + "&name=owner&role=clerk&confirm=yes",
                                 "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403);
        EXPECT_NE(res->body.find("Nothing was changed"), std::string::npos);
      }
    }
    // The navigation shows only what the role may open.
    auto page = client_->Get("/items", {{"Cookie", cookie}});
    ASSERT_TRUE(page);
    // Comparing two truths checks both ways: the link must be there for the owner and missing for
    // the others.
    EXPECT_EQ(page->body.find("href=\"/accounts\"") != std::string::npos, role == Role::kOwner);
    EXPECT_EQ(page->body.find("href=\"/sales\"") != std::string::npos, role != Role::kClerk);
  }
  // The owner account the refused posts named is untouched.
  EXPECT_FALSE(SignInAs("owner").first.empty());
}

TEST_F(BackOfficeRights, SigningInComesBackToThePageAskedForButNeverToAnotherSite) {
  // The parameter decodes to /items?q=tea, so a page's own query has to survive the trip into the
  // form.
  auto form = client_->Get("/signin?next=%2Fitems%3Fq%3Dtea");
  ASSERT_TRUE(form);
  EXPECT_NE(form->body.find("name=\"next\" value=\"/items?q=tea\""), std::string::npos);
  // Two slashes name another host under the same scheme, and browsers read a backslash there as a
  // slash, so a leading slash alone does not prove a local path. For each of these the form must
  // carry no next field.
  for (const char* bad : {"//evil.example/", "https://evil.example/", "/\\evil.example"}) {
    auto res = client_->Get(("/signin?next=" + httplib::detail::encode_query_param(bad)).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("name=\"next\""), std::string::npos) << bad;
  }
  // No cookie is sent, so the message has to appear without a session too.
  auto out = client_->Get("/signin?out=1");
  ASSERT_TRUE(out);
  EXPECT_NE(out->body.find("You are signed out."), std::string::npos);
}

}  // namespace
}  // namespace orvo::web
