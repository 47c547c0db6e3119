// What every page handler shares: the database (one connection, one request at a time), the
// sessions, the change log, and the request helpers around cpp-httplib.
#pragma once

#include <httplib.h>

#include <ctime>
#include <functional>
#include <mutex>
#include <string>

#include "journal/journal.h"
#include "shop/pin_vault.h"
#include "store/connection.h"
#include "web/back_office.h"
#include "web/html.h"
#include "web/import_jobs.h"
#include "web/row_form.h"
#include "web/sessions.h"

namespace orvo::web {

struct WebContext {
  BackOfficeOptions options;
  std::mutex dbMutex;
  Connection db;
  SessionTable sessions;
  ImportJobs imports;
  PinVault vault;                             // operator PINs are stored sealed with the shop's key
  std::unique_ptr<journal::Journal> journal;  // every change here is an entry

  WebContext(BackOfficeOptions o, Connection c, PinVault v)
      : options(std::move(o)), db(std::move(c)), vault(std::move(v)) {}
  // Records a change in the web_changes table and the journal (inside the caller's
  // transaction) and the log.
  Status logChange(const Session& who, const std::string& what);
  void log(const std::string& line) const {
    if (options.log) options.log(line);
  }
};

using PageHandler =
    std::function<void(WebContext&, const httplib::Request&, httplib::Response&, const Session&)>;

// GET pages need a session (else to the sign-in page); POSTs need a session and the session's
// CSRF token (else refused with 403 and nothing changed).
void RouteGet(httplib::Server& server, WebContext& ctx, const std::string& path, PageHandler h);
void RoutePost(httplib::Server& server, WebContext& ctx, const std::string& path, PageHandler h);

void SendPage(httplib::Response& res, const std::string& html, int status = 200);
void Redirect(httplib::Response& res, const std::string& to);
// A frame for the signed-in user.
Frame FrameFor(const Session& s, const std::string& title, const std::string& active);
std::string NowUtc();
// The request's parameter (query or form).
std::string Param(const httplib::Request& req, const std::string& name);

void RegisterItemPages(httplib::Server& server, WebContext& ctx);
void RegisterCustomerPages(httplib::Server& server, WebContext& ctx);
void RegisterOperatorPages(httplib::Server& server, WebContext& ctx);
void RegisterSettingsPages(httplib::Server& server, WebContext& ctx);
void RegisterTillPages(httplib::Server& server, WebContext& ctx);
void RegisterSalesPages(httplib::Server& server, WebContext& ctx);
void RegisterChangesPage(httplib::Server& server, WebContext& ctx);
void RegisterJournalPages(httplib::Server& server, WebContext& ctx);

}  // namespace orvo::web
