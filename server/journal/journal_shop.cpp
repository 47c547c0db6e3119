// Each command opens the shop, works in one transaction and closes it again.
#include "journal/journal_shop.h"

#include <chrono>

#include "journal/journal.h"

namespace orvo::journal {
namespace {

// Joins a shop's database to its key file and runs the journal's operations on the two. Functions
// that take only a database name open their own connection through OpenShop, which refuses a shop
// that does not exist; NoteChange, WithEntry and ReadJournalState work on the caller's connection.
// NoteChange and NoteShopEvent count the entries before opening the journal, because only an empty
// journal may get a new key.
Result<Connection> OpenShop(const std::string& database) {
  auto exists = ShopExists(database);
  if (!exists.ok()) return exists.status();
  if (!*exists) return Status::NotFound("no shop database " + database + " (make one with init)");
  return Connection::open(database, SqliteDb::Mode::kReadWrite);
}

Result<JournalKey> KeyOf(const std::string& database) {
  // The false means a missing key file is an error. A key pair made here could not verify the
  // signatures already in the journal.
  return JournalKey::open(JournalKey::pathFor(database), false);
}

std::string Summary(const VerifyReport& r) {
  if (r.sound()) return "sound";
  // Relies on an unsound report listing at least one problem; front() of an empty list is
  // undefined.
  return r.problems.front().what;
}

}  // namespace

Result<VerifyReport> VerifyShopJournal(const std::string& database, std::int64_t from,
                                       std::int64_t to) {
  // A zero bound is open and skips the order check: 5 and 0 pass, 5 and 3 are refused.
  if (from < 0 || to < 0 || (to > 0 && to < from))
    return Status::Invalid("--from and --to are entry numbers, from at most to");
  auto c = OpenShop(database);
  if (!c.ok()) return c.status();
  auto key = KeyOf(database);
  if (!key.ok()) return key.status();
  // One read snapshot, without the write lock: the tills go on committing meanwhile.
  if (Status s =
          c->db().exec(c->postgres() ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN");
      !s.ok())
    return s;
  // The result is examined only after the ROLLBACK, so the snapshot is ended when verification
  // fails too.
  auto report = VerifyJournal(*c, key->publicKey(), from, to);
  // Deliberately unchecked: a read-only snapshot has nothing to keep.
  (void)c->db().exec("ROLLBACK");
  if (!report.ok()) return report.status();
  CheckRow row{UtcStamp(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count()),
               report->entries, report->sound(), Summary(*report)};
  // Marks a partial check as such, so that its result is not taken for one of the whole journal.
  if (from > 0 || to > 0) {
    row.what = "entries " + std::to_string(report->firstSeq) + " to " +
               std::to_string(report->lastSeq) + ": " + row.what;
  }
  // The outcome needs a transaction of its own, since the snapshot was read-only. If storing it
  // fails, the caller gets that error and not the report.
  Transaction txn(c->db());
  if (Status s = txn.begin(); !s.ok()) return s;
  if (Status s = PutLastCheck(*c, row); !s.ok()) return s;
  if (Status s = txn.commit(); !s.ok()) return s;
  return report;
}

Result<ExportOutcome> ExportShopJournal(const std::string& database, const std::string& fromDay,
                                        const std::string& toDay, const std::string& path) {
  auto c = OpenShop(database);
  if (!c.ok()) return c.status();
  auto key = KeyOf(database);
  if (!key.ok()) return key.status();
  return ExportJournal(*c, key->publicKey(), fromDay, toDay, path);
}

Result<std::string> ShopJournalPublicKey(const std::string& database) {
  auto key = KeyOf(database);
  if (!key.ok()) return key.status();
  return Hex(key->publicKey());
}

Status CloseShopTillDay(const std::string& database, const std::string& till) {
  auto c = OpenShop(database);
  if (!c.ok()) return c.status();
  // Does not ask for a new key, unlike the note functions below.
  auto journal = Journal::open(database, false);
  if (!journal.ok()) return journal.status();
  Transaction txn(c->db());
  if (Status s = txn.begin(); !s.ok()) return s;
  if (Status s = (*journal)->closeDay(*c, till); !s.ok()) return s;
  return txn.commit();
}

// Begins and commits nothing: the entry lasts only if the caller's transaction commits.
Status NoteChange(Connection& c, const std::string& database, const std::string& what) {
  auto entries = EntryCount(c);
  if (!entries.ok()) return entries.status();
  auto journal = Journal::open(database, *entries == 0);
  if (!journal.ok()) return journal.status();
  return (*journal)->appendNote(c, kChange, "admin", what);
}

// The change runs first and its entry second, and a failure of either returns before the commit.
// `change` must work on `c` and must not commit by itself, or it could stand without its entry.
Status WithEntry(Connection& c, const std::string& database, const std::string& what,
                 const std::function<Status()>& change) {
  Transaction txn(c.db());
  if (Status s = txn.begin(); !s.ok()) return s;
  if (Status s = change(); !s.ok()) return s;
  if (Status s = NoteChange(c, database, what); !s.ok()) return s;
  return txn.commit();
}

Status NoteShopEvent(const std::string& database, const char* kind, const std::string& what) {
  auto c = OpenShop(database);
  if (!c.ok()) return c.status();
  auto entries = EntryCount(*c);
  if (!entries.ok()) return entries.status();
  auto journal = Journal::open(database, *entries == 0);
  if (!journal.ok()) return journal.status();
  Transaction txn(c->db());
  if (Status s = txn.begin(); !s.ok()) return s;
  if (Status s = (*journal)->appendNote(*c, kind, "admin", what); !s.ok()) return s;
  return txn.commit();
}

Result<JournalState> ReadJournalState(Connection& c) {
  JournalState state;
  auto count = EntryCount(c);
  if (!count.ok()) return count.status();
  state.entries = *count;
  auto head = ReadHead(c);
  if (!head.ok()) return head.status();
  // An empty journal has no head, and the hash then stays an empty string.
  if (*head) state.headHash = Hex((*head)->hash);
  auto check = LastCheck(c);
  if (!check.ok()) return check.status();
  state.lastCheck = *check;
  return state;
}

}  // namespace orvo::journal
