// The journal's state for the owner (entries, newest hash, public key, last verified), a
// verify on demand and the export of a period as the inspector's file. The secret key is
// never shown: only its public half.
#include "journal/journal_shop.h"
#include "web/web_context.h"

namespace orvo::web {
namespace {

// Only the label is escaped. The value goes in as HTML so that it can hold a code element, which
// means each caller must escape its own text first.
std::string Row(const std::string& label, const std::string& value) {
  return "<tr><th>" + Escape(label) + "</th><td>" + value + "</td></tr>";
}

std::string RenderJournal(const journal::JournalState& state, const std::string& publicKey,
                          const std::string& csrf) {
  std::string out = "<table class=\"record\">";
  out += Row("Entries", std::to_string(state.entries));
  out += Row("Newest entry's hash", "<code>" + Escape(state.headHash) + "</code>");
  out += Row("Public key (Ed25519)", "<code>" + Escape(publicKey) + "</code>");
  std::string last = "never";
  // Without an earlier check the row keeps the word "never".
  if (state.lastCheck) {
    const journal::CheckRow& k = *state.lastCheck;
    // Gives for example "<time>: 12 entries, sound"; when the check failed, the reason in k.what
    // follows "NOT sound". The parts are escaped here because Row does not escape its value.
    last = Escape(k.at) + ": " + std::to_string(k.entries) + " entries, " +
           (k.sound ? std::string("sound") : "NOT sound: " + Escape(k.what));
  }
  out += Row("Last verified", last);
  out += "</table><form method=\"post\" action=\"/journal/verify\">" + CsrfField(csrf) +
         "<button type=\"submit\">Verify now</button></form>";
  out +=
      "<h2>Export</h2><p>The entries of a period (UTC days) as a file an inspector verifies "
      "with the public key above.</p><form method=\"get\" action=\"/journal/export\">" +
      TextInput("from", "From (YYYY-MM-DD)", "", "required") +
      TextInput("to", "To (YYYY-MM-DD)", "", "required") +
      "<button type=\"submit\">Export</button></form>";
  return out;
}

void ShowJournal(WebContext& c, Connection& db, httplib::Response& res, Frame f, int status = 200) {
  auto state = journal::ReadJournalState(db);
  if (!state.ok()) {
    // A failed read replaces any error the caller had set, and the answer is 500 whatever status
    // was passed in.
    f.error = state.status().message();
    return SendPage(res, Page(f, ""), 500);
  }
  SendPage(res, Page(f, RenderJournal(*state, journal::Hex(c.journal->publicKey()), f.csrf)),
           status);
}

void GetJournal(WebContext& c, const httplib::Request& req, httplib::Response& res,
                const Session& s) {
  Frame f = FrameFor(s, "Journal", "/journal");
  // This parameter is set by the redirect at the end of PostJournalVerify.
  if (req.has_param("verified")) f.notice = "The journal was verified.";
  auto db = c.reader();
  ShowJournal(c, *db, res, f);
}

void PostJournalVerify(WebContext& c, const httplib::Request&, httplib::Response& res,
                       const Session& s) {
  // Held until the handler returns, so it also covers the read of c.db in ShowJournal on the
  // failure path.
  std::lock_guard lock(c.dbMutex);
  auto report = journal::VerifyShopJournal(c.options.database);
  // An error here means that no report came back. The verdict of a report is not read here; after
  // the redirect the page reads the journal's state again and shows its last check.
  if (!report.ok()) {
    Frame f = FrameFor(s, "Journal", "/journal");
    f.error = "The journal could not be verified: " + report.status().message();
    return ShowJournal(c, c.db, res, f, 500);
  }
  // Ending in a redirect means that reloading the resulting page repeats a GET and does not run
  // the verify again.
  Redirect(res, "/journal?verified=1");
}

void GetJournalExport(WebContext& c, const httplib::Request& req, httplib::Response& res,
                      const Session& s) {
  const std::string from = Param(req, "from"), to = Param(req, "to");
  // Taken before the export because both ExportText and the error page use the shared connection
  // c.db.
  std::lock_guard lock(c.dbMutex);
  journal::ExportOutcome outcome;
  auto text = journal::ExportText(c.db, c.journal->publicKey(), from, to, outcome);
  if (!text.ok()) {
    Frame f = FrameFor(s, "Journal", "/journal");
    f.error = text.status().message() + "; nothing was exported.";
    // A refused export answers with the journal page and status 422 instead of a file, and leaves
    // before the log line, so only exports that produced text are logged.
    return ShowJournal(c, c.db, res, f, 422);
  }
  c.log("web user \"" + s.user + "\" exported the journal from " + from + " to " + to);
  res.set_header("Cache-Control", "no-store");
  // The dates were checked to be plain YYYY-MM-DD: safe in the header.
  res.set_header("Content-Disposition",
                 "attachment; filename=\"journal-" + from + "-" + to + ".jsonl\"");
  res.set_content(*text, "application/jsonl; charset=utf-8");
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The export asks for the owner's right, while viewing and verifying ask for the
// manager's.
const std::vector<Route>& JournalRoutes() {
  static const std::vector<Route> routes = {
      {Method::kGet, "/journal", &GetJournal, Right::kManage},
      {Method::kPost, "/journal/verify", &PostJournalVerify, Right::kManage},
      {Method::kGet, "/journal/export", &GetJournalExport, Right::kOwner},
  };
  return routes;
}

}  // namespace orvo::web
