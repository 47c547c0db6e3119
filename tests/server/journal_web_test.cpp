// The back office's journal page over real HTTPS: the state, the public key and never the
// secret one, a verify on demand, the export of a period, and a change made there that
// becomes a journal entry in the change's own transaction.
#include <httplib.h>

#include <regex>

#include "admin/shop_tls.h"
#include "journal/journal_key.h"
#include "journal/journal_shop.h"
#include "journal/journal_store.h"
#include "shop/settings_store.h"
#include "shop_fixture.h"
#include "web/accounts.h"
#include "web/back_office.h"
#include "web_sign_in.h"

namespace orvo::testing {
namespace {

// Runs a back office on the fixture's database and talks to it through an HTTPS client that signs
// in once and sends the session cookie with later requests. A form post also needs the CSRF token,
// which the tests cut out of a page fetched just before. One test follows the journal page through
// display, verification and export; the other saves a setting and reads the resulting entry
// straight from the database.
class JournalWeb : public ShopFixture {
 protected:
  // The order matters: the certificate must exist before the office starts, and the user before
  // the sign-in. A failed assertion in the base set-up leaves only that function, hence the check
  // before going on.
  void SetUp() override {
    ShopFixture::SetUp();
    if (HasFailure() || IsSkipped()) return;
    ASSERT_TRUE(CreateShopTls(db_).ok());
    {
      auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
      ASSERT_TRUE(c.ok());
      ASSERT_TRUE(web::AddWebUser(*c, "owner", "right-password-1").ok());
    }
    web::BackOfficeOptions o;
    o.database = db_;
    auto office = web::BackOffice::Start(o);
    ASSERT_TRUE(office.ok()) << office.status().message();
    office_ = std::move(*office);
    client_ = std::make_unique<httplib::SSLClient>("127.0.0.1", office_->port());
    client_->enable_server_certificate_verification(false);  // the shop's own CA signs it
    signIn();
  }
  // Client first, then the office, and the shop's fixture last, so nothing outlives what it uses.
  // After a set-up that stopped early the pointers are null and the resets do nothing.
  void TearDown() override {
    client_.reset();
    office_.reset();
    ShopFixture::TearDown();
  }
  void signIn() {
    session_ = SignInSession(*client_, "owner", "right-password-1");
    ASSERT_FALSE(session_.empty());
  }
  // The result is false only when no HTTP answer came at all; a 403 or 422 is still an answer with
  // a status.
  httplib::Result get(const std::string& path) {
    return client_->Get(path, httplib::Headers{{"Cookie", session_}});
  }
  httplib::Result post(const std::string& path, const std::string& body) {
    return client_->Post(path, httplib::Headers{{"Cookie", session_}}, body,
                         "application/x-www-form-urlencoded");
  }

  std::unique_ptr<web::BackOffice> office_;
  std::unique_ptr<httplib::SSLClient> client_;
  std::string session_;
};

TEST_F(JournalWeb, ShowsTheStateAndThePublicKeyVerifiesAndExports) {
  ASSERT_EQ(shop_->commitSale(*Sale({1, 2}, "TILL1", 1)), 1 + 21);
  auto page = get("/journal");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  auto key = journal::ShopJournalPublicKey(db_);
  ASSERT_TRUE(key.ok());
  EXPECT_NE(page->body.find(*key), std::string::npos) << page->body;
  EXPECT_NE(page->body.find("Last verified</th><td>never"), std::string::npos);
  // The secret seed appears nowhere, in any form.
  std::ifstream in(journal::JournalKey::pathFor(db_), std::ios::binary);
  const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(page->body.find(journal::Hex(
                ByteSpan(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()))),
            std::string::npos);

  // The client does not follow redirects by default, so the 303 is seen here and the page is
  // fetched again by hand.
  auto verified = post("/journal/verify", "csrf=" + CsrfOf(page->body));
  ASSERT_TRUE(verified);
  EXPECT_EQ(verified->status, 303);
  page = get("/journal?verified=1");
  EXPECT_NE(page->body.find("entries, sound"), std::string::npos) << page->body;
  // The session cookie is still valid here, so the refusal comes from the token alone.
  EXPECT_EQ(post("/journal/verify", "csrf=wrong")->status, 403);

  auto file = get("/journal/export?from=2000-01-01&to=2100-12-31");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  EXPECT_NE(file->get_header_value("Content-Disposition").find("journal-2000-01-01-2100-12-31"),
            std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this is a starts-with
  // test.
  EXPECT_EQ(file->body.rfind("{\"format\":\"orvo-journal\"", 0), 0u) << file->body;
  EXPECT_NE(file->body.find("\"kind\":\"sale\""), std::string::npos);
  auto bad = get("/journal/export?from=yesterday&to=2100-12-31");
  EXPECT_EQ(bad->status, 422);
  EXPECT_NE(bad->body.find("nothing was exported"), std::string::npos);
}

TEST_F(JournalWeb, ABackOfficeChangeIsAnEntryOfItsUser) {
  auto page = get("/settings");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  // In a form body a plus sign means a space, so the heading saved is the one with a space looked
  // for below.
  auto saved = post("/settings/save", "csrf=" + CsrfOf(page->body) + "&heading1=JOURNAL+SHOP");
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->status, 303) << saved->body;
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto entries = journal::ReadEntries(*c, 1, 0);
  ASSERT_TRUE(entries.ok());
  ASSERT_FALSE(entries->empty());
  const journal::Entry& last = entries->back();
  EXPECT_EQ(last.kind, "change");
  journal::Entry body;
  journal::NotePayload note;
  // Two layers are unpacked: the entry's body gives a second entry, and that one's payload gives
  // the note with who and what.
  ASSERT_TRUE(journal::ParseEntryBody(last.body, body));
  ASSERT_TRUE(journal::ParseNotePayload(body.payload, note));
  // The form carried no user name, so this one can only come from the session.
  EXPECT_EQ(note.who, "owner");
  EXPECT_NE(note.what.find("JOURNAL SHOP"), std::string::npos) << note.what;
}

}  // namespace
}  // namespace orvo::testing
