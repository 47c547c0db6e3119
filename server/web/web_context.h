// What every page handler shares: the database (a reader connection for each request's reads,
// and one connection, one request at a time, for the writes), the sessions, the change log, and
// the request helpers around cpp-httplib.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "service/reader_pool.h"
#include "shop/pin_vault.h"
#include "store/connection.h"
#include "web/accounts.h"
#include "web/back_office.h"
#include "web/html.h"
#include "web/import_jobs.h"
#include "web/roles.h"
#include "web/row_form.h"
#include "web/sessions.h"

namespace orvo::web {

// No reader connection could be had: the request ends with the database's failure on its page.
struct DatabaseUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The back office's readers: a report of a busy month sorts millions of lines, and several at
// once must not hold them all in memory.
inline ReaderPool::Limits ReaderLimits() {
  ReaderPool::Limits limits;
  limits.spillToFiles = true;
  return limits;
}

struct WebContext {
  BackOfficeOptions options;
  std::mutex dbMutex;  // held by the writes (and the reads that decide them) on `db`
  Connection db;
  ReaderPool readers;  // pages that only read take one of these, so they run side by side
  SessionTable sessions;
  SignInGate signIns;
  ImportJobs imports;
  PinVault vault;                             // operator PINs are stored sealed with the shop's key
  std::unique_ptr<journal::Journal> journal;  // every change here is an entry

  WebContext(BackOfficeOptions o, Connection c, PinVault v)
      : options(std::move(o)),
        db(std::move(c)),
        readers(options.database, ReaderLimits()),
        vault(std::move(v)) {}
  // A reader for this request's reads; it sees what was committed before it was borrowed.
  // Throws DatabaseUnavailable when none can be opened.
  ReaderPool::Lease reader();
  // Records a change in the web_changes table and the journal (inside the caller's
  // transaction) and the log.
  Status logChange(const Session& who, const std::string& what);
  // Writes the row with `write` and records `what`, in one transaction.
  template <typename Row>
  Status storeLogged(const Session& who, Status (*write)(Connection&, const Row&), const Row& row,
                     const std::string& what) {
    Transaction txn(db.db());
    Status st = txn.begin();
    if (st.ok()) st = write(db, row);
    if (st.ok()) st = logChange(who, what);
    if (st.ok()) st = txn.commit();
    return st;
  }
  void log(const std::string& line) const {
    if (options.log) options.log(line);
  }
};

using PageHandler =
    std::function<void(WebContext&, const httplib::Request&, httplib::Response&, const Session&)>;

// GET pages need a session (else to the sign-in page, which comes back to the page); POSTs
// need a session and the session's CSRF token (else refused with 403 and nothing changed).
// Both need the session's role to have `right` (else refused with 403).
void RouteGet(httplib::Server& server, WebContext& ctx, const std::string& path, PageHandler h,
              Right right = Right::kSignedIn);
void RoutePost(httplib::Server& server, WebContext& ctx, const std::string& path, PageHandler h,
               Right right = Right::kSignedIn);

void SendPage(httplib::Response& res, const std::string& html, int status = 200);
void Redirect(httplib::Response& res, const std::string& to);
// A frame for the signed-in user, its navigation only the pages the user's role may open.
Frame FrameFor(const Session& s, const std::string& title, const std::string& active);
std::string NowUtc();
// The request's parameter (query or form).
std::string Param(const httplib::Request& req, const std::string& name);

enum class Method : std::uint8_t { kGet, kPost };
using PageFunction = void (*)(WebContext&, const httplib::Request&, httplib::Response&,
                              const Session&);
struct Route {
  Method method;
  const char* path;
  PageFunction handler;
  Right right;
};

// The pages' routes, each group in the file of its pages.
const std::vector<Route>& ItemRoutes();
const std::vector<Route>& CustomerRoutes();
const std::vector<Route>& OperatorRoutes();
const std::vector<Route>& SettingsRoutes();
const std::vector<Route>& TillRoutes();
const std::vector<Route>& SalesRoutes();
const std::vector<Route>& ReportRoutes();
const std::vector<Route>& ChangesRoutes();
const std::vector<Route>& JournalRoutes();
const std::vector<Route>& AccountRoutes();
const std::vector<Route>& RetiredItemRoutes();
const std::vector<Route>& StockRoutes();
const std::vector<Route>& BulkItemRoutes();
const std::vector<Route>& OfflineRoutes();
// Every page of the back office but sign-in and sign-out, in registration order.
const std::vector<Route>& BackOfficeRoutes();
// Registers each route behind the check of its right (GETs and POSTs as RouteGet/RoutePost).
void RegisterRoutes(httplib::Server& server, WebContext& ctx, const std::vector<Route>& routes);
// Whether the role may open the page of this GET path (by its route's right).
bool MayOpen(Role role, const std::string& path);

}  // namespace orvo::web
