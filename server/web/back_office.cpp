// The HTTPS server, sign-in and sign-out, the session and CSRF checks around every page.
#include "web/back_office.h"

#include <openssl/ssl.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "admin/shop_tls.h"
#include "shop/web_user_store.h"
#include "web/accounts.h"
#include "web/assets.h"
#include "web/cookies.h"
#include "web/http_guard.h"
#include "web/web_context.h"

namespace orvo::web {

// Runs the back office's HTTPS server and decides who may reach which page. Start opens the shop's
// files, installs the guard and the routes, binds the port and only then starts the serving
// thread. A request first meets the pre-routing check, which can refuse a post before its body is
// read; then the wrapper made by RouteGet or RoutePost checks the session, for posts the form
// token, and the role's right, and calls the page's handler last. The post-routing step adds the
// common headers. Handlers on several threads share one WebContext, which holds the sessions, the
// database readers and the journal.
constexpr char kCookie[] = "orvo_session";

// Members are destroyed in reverse order, so the server goes before the guard and the context its
// handlers point to. The object stays at one heap address for its whole life, which lets handlers
// and the serving thread keep bare pointers into it.
struct BackOffice::Impl {
  std::unique_ptr<WebContext> ctx;
  std::unique_ptr<HttpGuard> guard;  // outlives the server's threads
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  std::uint16_t port = 0;
  std::string chartJs;
};

// Gives a fixed-width UTC time whose text order is its time order; the change log's day filters
// compare these texts directly. gmtime_r fills the local tm, so concurrent requests do not share a
// buffer.
std::string NowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Records a change in two places and writes the log line only when both have succeeded; the first
// failure is returned at once and the caller has to handle it. The opening words of the text
// matter: the change log sorts entries into kinds by them, so a new wording needs a matching
// pattern there.
Status WebContext::logChange(const Session& who, const std::string& what) {
  if (Status s = AppendWebChange(db, {NowUtc(), who.user, what}); !s.ok()) return s;
  if (Status s = journal->appendNote(db, journal::kChange, who.user, what); !s.ok()) return s;
  log("web user \"" + who.user + "\" " + what);
  return Status::Ok();
}

// Throws instead of returning a Status, so page code can use the lease straight away. The server's
// exception handler turns DatabaseUnavailable into a 500 page that gives the reason.
ReaderPool::Lease WebContext::reader() {
  auto lease = readers.borrow();
  if (!lease.ok()) throw DatabaseUnavailable(lease.status().message());
  return std::move(lease).value();
}

// A missing parameter and an empty one both come back as an empty string, so callers cannot tell
// them apart.
std::string Param(const httplib::Request& req, const std::string& name) {
  return req.has_param(name.c_str()) ? req.get_param_value(name.c_str()) : std::string();
}

// Pages carry the session's form token and the shop's figures, so no-store keeps them out of
// browser and proxy caches.
void SendPage(httplib::Response& res, const std::string& html, int status) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(html, "text/html; charset=utf-8");
}

// Status 303 makes the browser fetch the target with GET even after a post, so reloading the
// result does not send the form again. The target is used as given and must already be checked and
// encoded.
void Redirect(httplib::Response& res, const std::string& to) {
  res.status = 303;
  res.set_header("Location", to);
  res.set_header("Cache-Control", "no-store");
}

// The menu comes from the same route table and the same RoleHas test that guard the pages, so it
// offers no link that the role check would refuse. Its order is the order of the route groups. The
// csrf value is what the page's forms must send back to pass RoutePost.
Frame FrameFor(const Session& s, const std::string& title, const std::string& active) {
  Frame f;
  f.title = title;
  f.user = s.user;
  f.role = RoleCaption(s.role);
  f.csrf = s.csrf;
  f.active = active;
  for (const Route& r : BackOfficeRoutes())
    if (r.method == Method::kGet && RoleHas(s.role, r.right)) f.nav.emplace_back(r.path);
  return f;
}

// Compares with the route's text exactly: a query string, or a concrete path that a pattern route
// would serve, finds no match and gives false.
bool MayOpen(Role role, const std::string& path) {
  for (const Route& r : BackOfficeRoutes())
    if (r.method == Method::kGet && path == r.path) return RoleHas(role, r.right);
  return false;
}

namespace {

// Goes from cookie to session to stored account, and gives nothing if a step finds no match. It
// reads the account on each call, and a post calls it twice, before and after its body is read, so
// a session ended in between is still caught.
std::optional<Session> CurrentSession(WebContext& ctx, const httplib::Request& req) {
  const auto cookies = ParseCookies(req.get_header_value("Cookie"));
  auto it = cookies.find(kCookie);
  if (it == cookies.end()) return std::nullopt;
  auto s = ctx.sessions.find(it->second);
  if (!s) return std::nullopt;
  // The account as stored now: a new password or the account's removal ends the sessions
  // begun before it, and a role changed or the account disabled (here or on the command line)
  // counts from the next request. The shop's database failing is no reason to sign anyone
  // out: the page says what failed.
  auto db = ctx.reader();
  // A failed lookup skips the whole check and keeps the session with the role it had. Only a
  // successful answer can end it.
  auto user = WebUserByName(*db, s->user);
  if (user.ok()) {
    const auto role = *user ? ParseRole((**user).role) : std::nullopt;
    // The session remembers the password hash it was begun with, so a differing stored hash means
    // the password has been changed since. The test for a missing account must come first, because
    // the later ones dereference it.
    if (!*user || !SameToken((**user).passwordHash, s->credential) || (**user).disabled || !role) {
      ctx.sessions.remove(s->token);
      return std::nullopt;
    }
    s->role = *role;
  }
  return s;
}

// A page to come back to after signing in: a path of this back office only (never another
// site's address, nor the sign-in page itself).
std::string SafeNext(const std::string& next) {
  // Browsers read "//name" and "/\name" as another site's address, so a second slash or backslash
  // is refused. "/items?page=2" passes, while "/" alone is too short and gives an empty result,
  // which callers replace with the role's home page. The "/signin" test is on the prefix and
  // prevents a loop back to the form.
  if (next.size() < 2 || next.size() > 2000 || next[0] != '/' || next[1] == '/' ||
      next[1] == '\\' || next.rfind("/signin", 0) == 0)
    return {};
  // Browsers drop tabs and line breaks from an address, so "/", a tab and "/name" would become
  // "//name" after the test above. The cast keeps bytes from 0x80 up from counting as negative
  // where char is signed, which would refuse them as control characters.
  for (char ch : next)
    if (static_cast<unsigned char>(ch) < 0x21 || ch == '\\' || ch == 0x7f) return {};
  return next;
}

// Where a user goes after signing in when no page was asked for: the first the role may open.
std::string HomeFor(Role role) { return MayOpen(role, "/sales") ? "/sales" : "/items"; }

// The typed name is escaped and filled in again after a failure; the password is not. The page to
// return to travels in a hidden field, because the post goes to plain /signin.
std::string SignInPage(const std::string& error, const std::string& notice, const std::string& name,
                       const std::string& csrf, const std::string& next) {
  Frame f;
  f.title = "Sign in";
  f.error = error;
  f.notice = notice;
  const std::string body =
      "<form class=\"signin\" method=\"post\" action=\"/signin\">" + CsrfField(csrf) +
      (next.empty() ? "" : Hidden("next", next)) +
      "<label>User name <input type=\"text\" name=\"user\" autocomplete=\"username\" "
      "required autofocus value=\"" +
      Escape(name) +
      "\"></label><label>Password <input type=\"password\" name=\"password\" "
      "autocomplete=\"current-password\" required></label>"
      "<button type=\"submit\">Sign in</button></form>"
      "<p class=\"muted\">Accounts are made by the shop's owner on the Accounts page, or on the "
      "server: <code>orvo-server web-user add NAME</code>.</p>";
  return Page(f, body);
}

// The sign-in form has no session yet: its token lives in a short cookie of its own.
constexpr char kSignInCookie[] = "orvo_signin";
// A sign-in form's body is a name, a password and a token.
constexpr std::uint64_t kSignInBodyLimit = 16 * 1024;

// Each showing makes a new token and puts it in both the cookie and the form, and the post must
// bring back two equal copies. Opening the form in a second tab therefore replaces the first tab's
// cookie; the first form is then refused and shown afresh with a new token.
void ShowSignIn(httplib::Response& res, const std::string& error, const std::string& name,
                int status, const std::string& next = {}, const std::string& notice = {}) {
  const std::string token = RandomToken();
  res.set_header("Set-Cookie", std::string(kSignInCookie) + "=" + token +
                                   "; Path=/signin; Secure; HttpOnly; SameSite=Strict");
  SendPage(res, SignInPage(error, notice, name, token, SafeNext(next)), status);
}

// Builds its page without a session, so it has no user name or menu and also works where nobody is
// signed in.
void Refused(httplib::Response& res, const std::string& why) {
  Frame f;
  f.title = "Refused";
  f.error = why;
  SendPage(res, Page(f, "<p><a href=\"/\">Back to the back office</a></p>"), 403);
}

// The policy admits scripts and styles only as resources of this site, so an inline script or
// style attribute in a page has no effect; that is why the style sheet and chart script have
// addresses of their own. The transport rule lasts 31536000 seconds, which is 365 days of 86400.
void CommonHeaders(httplib::Response& res) {
  res.set_header("Content-Security-Policy",
                 "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                 "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("X-Frame-Options", "DENY");
  res.set_header("Referrer-Policy", "same-origin");
  res.set_header("Strict-Transport-Security", "max-age=31536000");
}

void RegisterSignIn(httplib::Server& server, WebContext& ctx) {
  server.Get("/signin", [&ctx](const httplib::Request& req, httplib::Response& res) {
    const std::string next = SafeNext(Param(req, "next"));
    // Someone already signed in is sent on instead of being asked again.
    if (auto s = CurrentSession(ctx, req))
      return Redirect(res, next.empty() ? HomeFor(s->role) : next);
    ShowSignIn(res, "", "", 200, next,
               Param(req, "out") == "1" ? "You are signed out." : std::string());
  });
  server.Post("/signin", [&ctx](const httplib::Request& req, httplib::Response& res) {
    const auto cookies = ParseCookies(req.get_header_value("Cookie"));
    auto token = cookies.find(kSignInCookie);
    const std::string name = Param(req, "user");
    const std::string next = SafeNext(Param(req, "next"));
    // Checked before the password, so a form that did not come from here never becomes a sign-in
    // attempt.
    if (token == cookies.end() || !SameToken(token->second, Param(req, "csrf"))) {
      return ShowSignIn(res,
                        "The sign-in form had expired or did not come from this back office. "
                        "Please sign in again.",
                        name, 403, next);
    }
    SignInResult result;
    std::string credential;
    std::optional<WebUserRow> account;
    // A name that no account could have is answered here, without a database lookup and without
    // saying whether name or password was wrong.
    if (!CheckUserName(name).ok()) {
      result = {SignInOutcome::kWrong, "Wrong user name or password."};
    } else {
      // signIn fetches the stored hash through this callback, which has three answers: an error if
      // the database fails, an empty value for an unknown name, or the hash. It also fills
      // credential and account outside, and both stay empty unless an account was found.
      result = ctx.signIns.signIn(name, req.remote_addr, Param(req, "password"), std::time(nullptr),
                                  [&]() -> Result<std::optional<std::string>> {
                                    // Borrows directly instead of through reader(), because a
                                    // failure has to reach signIn as a Status and not as an
                                    // exception.
                                    auto db = ctx.readers.borrow();
                                    if (!db.ok()) return db.status();
                                    auto u = WebUserByName(**db, name);
                                    if (!u.ok()) return u.status();
                                    if (!*u) return std::optional<std::string>();
                                    credential = (**u).passwordHash;
                                    account = **u;
                                    return std::optional<std::string>(credential);
                                  });
    }
    // The right password of a disabled account (or of one whose role this server does not
    // know) is refused, and only then says why.
    const auto accountRole = account ? ParseRole(account->role) : std::nullopt;
    // Past this point kSignedIn implies an account that is enabled and has a known role; the
    // dereference of accountRole below relies on it.
    if (result.outcome == SignInOutcome::kSignedIn &&
        (!account || account->disabled || !accountRole))
      result = {SignInOutcome::kWrong,
                account && account->disabled
                    ? "This account is disabled. Ask the shop's owner to enable it."
                    : "This account has no role the back office knows; ask the shop's owner."};
    if (result.outcome != SignInOutcome::kSignedIn) {
      // A malformed name is logged as "?", so raw text from the form does not get into the log
      // line.
      ctx.log("back-office sign-in as \"" + (CheckUserName(name).ok() ? name : "?") + "\" from " +
              req.remote_addr + " refused: " + result.message);
      return ShowSignIn(res, result.message, name, 401, next);
    }
    const Role role = *accountRole;
    // The session gets the hash that was just checked, not a fresh read. If the password changes
    // in the meantime, CurrentSession sees the difference on the next request.
    const Session s = ctx.sessions.create(name, role, credential);
    ctx.log("web user \"" + name + "\" (" + RoleName(role) + ") signed in from " + req.remote_addr);
    // With no Max-Age the cookie lasts until the browser ends its session. HttpOnly hides it from
    // scripts, and Strict keeps it off requests that start on another site.
    res.set_header("Set-Cookie", std::string(kCookie) + "=" + s.token +
                                     "; Path=/; Secure; HttpOnly; SameSite=Strict");
    Redirect(res, next.empty() ? HomeFor(role) : next);
  });
  // Signing out is a post through RoutePost, so a link or a foreign form cannot do it: the
  // session's token is required.
  RoutePost(server, ctx, "/signout",
            [](WebContext& c, const httplib::Request&, httplib::Response& res, const Session& s) {
              c.sessions.remove(s.token);
              c.log("web user \"" + s.user + "\" signed out");
              // A browser deletes a cookie only when name and path match those it was set with, so
              // both must stay the same as at sign-in.
              res.set_header("Set-Cookie", std::string(kCookie) +
                                               "=; Path=/; Max-Age=0; Secure; HttpOnly; "
                                               "SameSite=Strict");
              Redirect(res, "/signin?out=1");
            });
}

}  // namespace

// Built once on first use and then shared by registration, the menu and MayOpen. The order of
// groups counts twice: it is the menu's order, and httplib tries handlers in the order they were
// registered, so the earlier of two matching patterns wins.
const std::vector<Route>& BackOfficeRoutes() {
  static const std::vector<Route> routes = [] {
    std::vector<Route> all;
    for (const auto* group :
         {&ItemRoutes(), &CustomerRoutes(), &OperatorRoutes(), &SettingsRoutes(), &TillRoutes(),
          &SalesRoutes(), &ReportRoutes(), &ChangesRoutes(), &JournalRoutes(), &AccountRoutes(),
          &RetiredItemRoutes(), &StockRoutes(), &BulkItemRoutes(), &OfflineRoutes()})
      all.insert(all.end(), group->begin(), group->end());
    return all;
  }();
  return routes;
}

// The right travels from the table into the wrapper, so the page handlers need no role check of
// their own to be covered. A method other than kGet is registered as a post.
void RegisterRoutes(httplib::Server& server, WebContext& ctx, const std::vector<Route>& routes) {
  for (const Route& r : routes) {
    if (r.method == Method::kGet)
      RouteGet(server, ctx, r.path, r.handler, r.right);
    else
      RoutePost(server, ctx, r.path, r.handler, r.right);
  }
}

namespace {

// The role's refusal: logged, and a page saying what the role may not do.
bool RefusedByRole(WebContext& ctx, const httplib::Request& req, httplib::Response& res,
                   const Session& s, Right right) {
  // False means the role may go on. True means the refusal page has already been written and the
  // caller must return without touching the response.
  if (RoleHas(s.role, right)) return false;
  ctx.log("web user \"" + s.user + "\" (" + RoleName(s.role) + ") was refused " + req.method + " " +
          req.path);
  Frame f = FrameFor(s, "Refused", "");
  f.error = RefusalText(s.role, right);
  SendPage(res, Page(f, "<p><a href=\"/\">Back to the back office</a></p>"), 403);
  return true;
}

}  // namespace

// The handler and the right are copied into the lambda because the arguments are gone when a
// request arrives; the context is held by reference and must outlive the server.
void RouteGet(httplib::Server& server, WebContext& ctx, const std::string& path, PageHandler h,
              Right right) {
  server.Get(path, [&ctx, h, right](const httplib::Request& req, httplib::Response& res) {
    auto s = CurrentSession(ctx, req);
    if (!s) {
      // The target includes the query, so the user returns to the same view. It is encoded because
      // in "/items?a=1&b=2" the part after "&" would otherwise become a parameter of /signin.
      const std::string next = SafeNext(req.target);
      return Redirect(res, next.empty() || next == "/"
                               ? "/signin"
                               : "/signin?next=" + httplib::detail::encode_query_param(next));
    }
    if (RefusedByRole(ctx, req, res, *s, right)) return;
    h(ctx, req, res, *s);
  });
}

// The page handler runs only after session, token and role have passed, in that order, so it can
// rely on the session it is given. An ended session gets a refusal and not a redirect, since a
// redirect could not carry the posted form along.
void RoutePost(httplib::Server& server, WebContext& ctx, const std::string& path, PageHandler h,
               Right right) {
  server.Post(path, [&ctx, h, right](const httplib::Request& req, httplib::Response& res) {
    auto s = CurrentSession(ctx, req);
    if (!s) return Refused(res, "Your session has ended. Sign in again; nothing was changed.");
    std::string token = Param(req, "csrf");
    // In a multipart form, as used for uploads, the token arrives as a part of the body and not as
    // a parameter.
    if (token.empty() && req.has_file("csrf")) token = req.get_file_value("csrf").content;
    if (!SameToken(token, s->csrf)) {
      ctx.log("web user \"" + s->user + "\": a form without its security token was refused");
      return Refused(res,
                     "This form did not carry this session's security token (it may be old or "
                     "come from another site). Nothing was changed.");
    }
    if (RefusedByRole(ctx, req, res, *s, right)) return;
    h(ctx, req, res, *s);
  });
}

BackOffice::BackOffice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Stopping comes first because destroying a thread that is still joinable ends the process.
BackOffice::~BackOffice() { stop(); }
std::uint16_t BackOffice::port() const { return impl_->port; }

// Stopping the server makes the listening call return, and the join then waits for the thread to
// finish. A second call finds nothing to join. A page handler must not call it, as it would wait
// for itself.
void BackOffice::stop() {
  if (impl_->server) impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

// Each failure returns before the thread exists, so the partly built Impl is simply released. The
// steps depend on their order: handlers need the context and guard, and serving needs the handlers
// and a bound port.
Result<std::unique_ptr<BackOffice>> BackOffice::Start(const BackOfficeOptions& options) {
  if (!HasShopTls(options.database))
    return Status::Invalid("the back office needs the shop's certificates: run init --db " +
                           options.database);
  auto db = Connection::open(options.database, SqliteDb::Mode::kReadWrite);
  if (!db.ok()) return db.status();
  auto vault = PinVault::open(PinVault::keyPathFor(options.database), false);
  if (!vault.ok()) return vault.status();
  auto impl = std::make_unique<Impl>();
  auto journal = journal::Journal::open(options.database, false);
  if (!journal.ok()) return journal.status();
  impl->ctx =
      std::make_unique<WebContext>(options, std::move(db).value(), std::move(vault).value());
  impl->ctx->journal = std::move(*journal);
  {
    // Chart.js is read once and served from memory. A file that is missing, unreadable or empty
    // leaves the text empty in each case, so one test covers them and the start fails early.
    std::ifstream chart(ORVO_CHARTJS_FILE, std::ios::binary);
    std::ostringstream text;
    text << chart.rdbuf();
    impl->chartJs = text.str();
    if (impl->chartJs.empty())
      return Status::IoError(std::string("Chart.js is missing: ") + ORVO_CHARTJS_FILE +
                             " (Debian package libjs-chart.js)");
  }
  const ShopTlsFiles files = ShopTlsFiles::For(options.database);
  impl->server = std::make_unique<httplib::SSLServer>(files.certificate.c_str(), files.key.c_str());
  httplib::SSLServer& server = *impl->server;
  if (!server.is_valid())
    return Status::IoError("the server's certificate or key cannot be loaded (" +
                           files.certificate + ")");
  // Browsers of the last ten years speak TLS 1.2; nothing older is offered.
  auto guard = HttpGuard::Install(server, HttpLimits{}, options.log);
  if (!guard.ok()) return guard.status();
  impl->guard = std::move(guard).value();
  // The guard is now owned by Impl; this bare pointer, like those to the context and the chart
  // text, stays valid while requests run because Impl outlives the serving thread.
  HttpGuard* watch = impl->guard.get();
  // 64 shifted left by 20 is 67108864 bytes, or 64 MiB, the limit for uploads. The pre-routing
  // check holds the sign-in form to 16384.
  server.set_payload_max_length(64u << 20);
  server.set_read_timeout(10, 0);
  server.set_keep_alive_max_count(100);
  WebContext& ctx = *impl->ctx;
  // Before any body is read: a stranger's post is refused unread, so nobody without a session
  // makes the server take in an upload.
  server.set_pre_routing_handler(
      [watch, &ctx](const httplib::Request& req, httplib::Response& res) {
        // Comes before the decisions below so that the guard also sees the posts they refuse.
        watch->requestBegins(req);
        if (req.method != "POST") return httplib::Server::HandlerResponse::Unhandled;
        const bool signIn = req.path == "/signin";
        // A declared length of 16384 passes and 16385 gets 413. Other posts need a live session
        // here; their form token is inside the unread body, so RoutePost checks it later.
        if (signIn ? std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) <=
                         kSignInBodyLimit
                   : CurrentSession(ctx, req).has_value())
          return httplib::Server::HandlerResponse::Unhandled;
        // On a connection kept open, the unread body would be taken for the start of the next
        // request.
        res.set_header("Connection", "close");  // the body is not read
        if (signIn) {
          SendPage(res, "", 413);
        } else {
          Refused(res, "Your session has ended. Sign in again; nothing was changed.");
        }
        return httplib::Server::HandlerResponse::Handled;
      });
  server.set_post_routing_handler([watch](const httplib::Request& req, httplib::Response& res) {
    CommonHeaders(res);
    watch->requestEnds(req);
  });
  const std::string* chartJs = &impl->chartJs;
  // The static texts need no session, since the sign-in page must be styled before there is one.
  server.Get("/static/style.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kStyleCss, "text/css; charset=utf-8");
  });
  server.Get("/static/chart.min.js", [chartJs](const httplib::Request&, httplib::Response& res) {
    res.set_content(*chartJs, "text/javascript; charset=utf-8");
  });
  server.Get("/static/sales-chart.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kSalesChartJs, "text/javascript; charset=utf-8");
  });
  server.Get("/", [&ctx](const httplib::Request& req, httplib::Response& res) {
    auto s = CurrentSession(ctx, req);
    Redirect(res, s ? HomeFor(s->role) : "/signin");
  });
  RegisterSignIn(server, ctx);
  RegisterRoutes(server, ctx, BackOfficeRoutes());
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Pages that already explain themselves, such as a 403 or a failed sign-in, are left alone.
    // Bare errors are filled in: an unknown path's 404, or the 413 above, which was sent with an
    // empty body for this purpose.
    if (!res.body.empty()) return;
    Frame f;
    f.title = res.status == 404 ? "Not found" : "Error " + std::to_string(res.status);
    f.error = res.status == 404 ? "There is no such page." : "The request could not be served.";
    SendPage(res, Page(f, "<p><a href=\"/sales\">Back to the back office</a></p>"), res.status);
  });
  server.set_exception_handler(
      [&ctx](const httplib::Request& req, httplib::Response& res, std::exception_ptr e) {
        Frame f;
        f.title = "Error";
        f.error = "The request failed; nothing was changed.";
        // Rethrowing is the way to learn the type of a stored exception. Only a database failure
        // shows its own message; anything else keeps the general text, in the page and in the log.
        try {
          if (e) std::rethrow_exception(e);
        } catch (const DatabaseUnavailable& failed) {
          f.error = std::string("The shop database failed: ") + failed.what();
        } catch (...) {
        }
        ctx.log("back office: a request for " + req.path + " failed: " + f.error);
        SendPage(res, Page(f, ""), 500);
      });

  // Binding happens here and not in the thread, so a port already taken is reported to the caller
  // and port() is right as soon as Start returns.
  if (options.port == 0) {
    const int port = server.bind_to_any_port(options.host);
    if (port <= 0) return Status::IoError("cannot listen on " + options.host);
    impl->port = static_cast<std::uint16_t>(port);
  } else {
    if (!server.bind_to_port(options.host, options.port))
      return Status::IoError("cannot listen on " + options.host + ":" +
                             std::to_string(options.port));
    impl->port = options.port;
  }
  // The unique_ptr is moved into the BackOffice below, so the thread uses the object's address,
  // which the move does not change.
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->server->listen_after_bind(); });
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<BackOffice>(new BackOffice(std::move(impl)));
}

}  // namespace orvo::web
