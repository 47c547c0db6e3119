// Backup, restore and check of a shop database and its key files.
#include "admin/shop_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "admin/shop_admin.h"
#include "admin/shop_check_pg.h"
#include "admin/shop_tls.h"
#include "admin/stock_check.h"
#include "journal/journal_shop.h"
#include "shop/pin_vault.h"
#include "store/pg_db.h"
#include "store/schema.h"
#include "store/sqlite_db.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

// A table of this name marks a file as a backup: BackupShop adds it to the copy, RestoreShop
// refuses a file without it and drops it from the restored shop. The SQL in StoreKeyFiles,
// LoadKeyFiles and RestoreShop spells the name out, so a new name must be changed there too.
constexpr char kKeyTable[] = "backup_key_files";
// With SQLite's default page size of 4096 bytes, one step copies 4 MiB between two progress calls.
constexpr int kPagesPerStep = 1024;

// Reads errno when called, so it belongs straight after the failing call, before anything else can
// overwrite the value.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// A bare file name has an empty parent path, which open() and stat() would reject, so "shop.db"
// gives "." while "/srv/shop.db" gives "/srv".
std::string FolderOf(const std::string& path) {
  const std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// A new name from link() or rename() is an entry in the folder, not in the file, so it needs an
// fsync of the folder itself. This is best effort: by the time it runs the file is already in
// place, and a failure is not reported.
void SyncFolder(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);  // the rename is made durable where the file system allows it
  ::close(fd);
}

// fsync flushes the file's data whichever descriptor wrote it, so a fresh read-only one is enough
// after SQLite has closed its own.
Status SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::IoError(Errno("cannot open " + path));
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return Status::IoError(Errno("cannot write " + path + " to disk"));
  return Status::Ok();
}

// A new owner-only file beside `path`, named after it; its name is returned.
Result<std::string> MakeTempBeside(const std::string& path) {
  // mkostemp replaces the six X characters in this buffer, so "b.db" becomes something like
  // "b.db.partial-a1B2c3". The file must share the folder of its final name, because link() and
  // rename() do not work across file systems.
  std::string name = path + ".partial-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Status::IoError(Errno("cannot write in " + FolderOf(path)));
  ::close(fd);
  return name;
}

// The SQLite result as a message a shop owner can act on.
std::string DescribeSqlite(int rc, const std::string& path) {
  // Extended result codes keep the primary code in the low byte: SQLITE_IOERR_WRITE is 778, and
  // 778 & 0xff is 10, SQLITE_IOERR. Without the mask the detailed codes would all fall through to
  // the default text.
  switch (rc & 0xff) {
    case SQLITE_FULL:
      return "the disk holding " + path + " is full";
    case SQLITE_IOERR:
      return "cannot write " + path + " (disk full, file size limit or device error)";
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return "cannot write " + path + " (read-only or not allowed)";
    default:
      return path + ": " + sqlite3_errstr(rc);
  }
}

// Owns one SQLite connection and closes it on every way out of a scope. Callers that must know
// whether the close worked call close() themselves; the destructor then finds a null handle and
// does nothing.
class RawDb {
 public:
  ~RawDb() { close(); }
  int open(const std::string& path, int flags) {
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, and that handle must be closed
    // as well, so it stays in db_ whatever rc says. It is null only when no memory could be had
    // for it.
    if (db_) {
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, 10000);
    }
    return rc;
  }
  int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  int close() {
    const int rc = db_ ? sqlite3_close(db_) : SQLITE_OK;
    db_ = nullptr;
    return rc;
  }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Copies every page of `from` into `to`, calling `progress` after each step.
int CopyPages(sqlite3* to, sqlite3* from, const CopyProgress& progress, std::uint64_t* pages) {
  sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
  // A failed init leaves its error in the destination connection, not in the source.
  if (!b) return sqlite3_extended_errcode(to);
  int rc = SQLITE_OK;
  for (;;) {
    rc = sqlite3_backup_step(b, kPagesPerStep);
    const auto total = static_cast<std::uint64_t>(sqlite3_backup_pagecount(b));
    const auto left = static_cast<std::uint64_t>(sqlite3_backup_remaining(b));
    if (pages) *pages = total;
    if (progress) progress(total - left, total);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_OK) continue;
    // A lock held elsewhere does not end the copy: the same step is tried again after 5 ms, and
    // progress may hear the same numbers twice.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    break;
  }
  // The backup object must be finished on failure too, or it leaks and keeps its destination
  // connection from closing. An error from the loop takes precedence over the result of the
  // finish.
  const int finish = sqlite3_backup_finish(b);
  return rc == SQLITE_DONE ? finish : rc;
}

// Answers false as well when the query cannot be prepared, so an unreadable file looks like one
// without the table. ShopProblem therefore asks for the version first.
bool HasTable(sqlite3* db, const char* name) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1, &s,
                         nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
  const bool found = sqlite3_step(s) == SQLITE_ROW;
  sqlite3_finalize(s);
  return found;
}

// Gives -1 when the file cannot be read as a database, which differs from 0, the value SQLite
// reports for a database whose version was never set.
int UserVersion(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  int v = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    v = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  return v;
}

// The integrity check's complaints; empty when the file is sound. A file that is not a
// database at all gives the one complaint SQLite makes about it.
std::vector<std::string> IntegrityProblems(sqlite3* db) {
  std::vector<std::string> problems;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK) {
    problems.push_back(sqlite3_errmsg(db));
    return problems;
  }
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const std::string line = text ? text : "";
    if (line != "ok") problems.push_back(line);
  }
  // A step that ends in anything but SQLITE_DONE means the check itself broke off, which counts as
  // a problem. The message is read before the finalize, while it still belongs to this statement.
  if (rc != SQLITE_DONE) problems.push_back(sqlite3_errmsg(db));
  sqlite3_finalize(s);
  return problems;
}

// Why `db` is not a shop this program can use; empty when it is.
std::string ShopProblem(sqlite3* db, const std::string& path) {
  const int version = UserVersion(db);
  if (version < 0) return path + " is not a shop database (" + sqlite3_errmsg(db) + ")";
  // Opening a file proves little, since SQLite does not read it until the first query. A set
  // version and three tables tell a shop from an empty file or some other program's database.
  if (version == 0 || !HasTable(db, "items") || !HasTable(db, "transactions") ||
      !HasTable(db, "settings"))
    return path + " is not a shop database";
  // Only newer schemas are refused; an older one passes. If the latest known version were 7, a
  // file at 8 would be turned away and one at 5 accepted.
  if (version > LatestSchemaVersion())
    return path + " has schema version " + std::to_string(version) +
           ", newer than this orvo-server knows (" + std::to_string(LatestSchemaVersion()) +
           "): restore it with the newer orvo-server that made it";
  return {};
}

struct KeyFile {
  std::string name;  // what follows the database's name, e.g. ".key"
  unsigned mode = 0600;
  std::string data;
};

Result<std::vector<KeyFile>> ReadKeyFiles(const std::string& dbPath) {
  std::vector<KeyFile> files;
  for (const std::string& path : ShopKeyFiles(dbPath)) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;  // a shop made before it had certificates
    auto data = ReadWholeFile(path);
    if (!data.ok()) return data.status();
    // Only the part after the database path is stored, so a backup can be restored under another
    // name: "/srv/shop.db.key" for the shop "/srv/shop.db" becomes ".key". The mask drops the file
    // type bits, so a mode of 0100600 is kept as 0600.
    files.push_back({path.substr(dbPath.size()), st.st_mode & 0777u, std::move(*data)});
  }
  return files;
}

// Creates the table even when there are no files to store, because RestoreShop takes its presence
// as the sign of a backup. CREATE TABLE fails if the database already has one, so a restored shop
// must not keep it.
int StoreKeyFiles(sqlite3* db, const std::vector<KeyFile>& files) {
  int rc = sqlite3_exec(db,
                        "CREATE TABLE backup_key_files(name TEXT PRIMARY KEY, mode INTEGER NOT "
                        "NULL, data BLOB NOT NULL)",
                        nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(db, "INSERT INTO backup_key_files(name, mode, data) VALUES(?, ?, ?)", -1,
                          &s, nullptr);
  if (rc != SQLITE_OK) return rc;
  for (const KeyFile& f : files) {
    sqlite3_bind_text(s, 1, f.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, static_cast<int>(f.mode));
    sqlite3_bind_blob(s, 3, f.data.data(), static_cast<int>(f.data.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) break;
    // A finished INSERT reports SQLITE_DONE, which is turned into SQLITE_OK so that callers can
    // test for one success value.
    rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  return rc;
}

std::vector<KeyFile> LoadKeyFiles(sqlite3* db) {
  std::vector<KeyFile> files;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, mode, data FROM backup_key_files", -1, &s, nullptr) !=
      SQLITE_OK)
    return files;
  while (sqlite3_step(s) == SQLITE_ROW) {
    KeyFile f;
    f.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    f.mode = static_cast<unsigned>(sqlite3_column_int(s, 1)) & 0777u;
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, 2));
    f.data.assign(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
    files.push_back(std::move(f));
  }
  sqlite3_finalize(s);
  return files;
}

// Only the shop's own key files come out of a backup, whatever names a file carries.
bool IsKeySuffix(const std::string& suffix) {
  // An empty database path leaves just the suffixes, in the same form as the names ReadKeyFiles
  // stores.
  for (const std::string& known : ShopKeyFiles(""))
    if (suffix == known) return true;
  return false;
}

Status WriteOwned(const std::string& path, const std::string& data, unsigned mode, uid_t uid,
                  gid_t gid) {
  // O_TRUNC lets a ".restoring" file left by an interrupted restore be overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return Status::IoError(Errno("cannot write " + path));
  // The mode given to open() is narrowed by the umask and ignored for a file that already exists,
  // so it is set again here. Ownership is changed only as root, since other users may not give
  // files away.
  bool ok = ::fchmod(fd, mode) == 0;
  if (ok && ::geteuid() == 0) ok = ::fchown(fd, uid, gid) == 0;
  std::size_t done = 0;
  while (ok && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // The text is built before close() and unlink(), which may change errno. It is used only when a
  // step above failed.
  const std::string message = Errno("cannot write " + path);
  ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());
    return Status::IoError(message);
  }
  return Status::Ok();
}

}  // namespace

// Backup and restore both work from this list. Each path must be `dbPath` followed by a fixed
// suffix, because ReadKeyFiles cuts off the length of `dbPath` and IsKeySuffix passes an empty
// one. An entry taken out here makes RestoreShop refuse older backups that still carry that file.
std::vector<std::string> ShopKeyFiles(const std::string& dbPath) {
  const ShopTlsFiles tls = ShopTlsFiles::For(dbPath);
  return {PinVault::keyPathFor(dbPath),
          tls.authority,
          tls.authorityKey,
          tls.certificate,
          tls.key,
          journal::JournalKey::pathFor(dbPath)};
}

Result<BackupOutcome> BackupShop(const std::string& dbPath, const std::string& outPath,
                                 const CopyProgress& progress) {
  if (!fs::exists(dbPath)) return Status::NotFound("no shop database " + dbPath);
  // symlink_status does not follow links, so a dangling symlink at `outPath` counts as an existing
  // name too.
  std::error_code ec;
  if (fs::exists(fs::symlink_status(outPath, ec)))
    return Status::Invalid(outPath + " already exists: give a new file name (nothing was written)");

  RawDb src;
  if (int rc = src.open(dbPath, SQLITE_OPEN_READONLY); rc != SQLITE_OK)
    return Status::IoError("cannot open " + dbPath + ": " + sqlite3_errstr(rc));
  // One read transaction for the whole copy: every page comes from the same moment, and the
  // tills' commits meanwhile neither wait for it nor make it start again.
  if (src.exec("BEGIN") != SQLITE_OK || src.exec("SELECT count(*) FROM sqlite_master") != SQLITE_OK)
    return Status::IoError("cannot read " + dbPath + ": " + sqlite3_errmsg(src.get()));
  // Runs inside the read transaction, so the schema checked here is the one that gets copied.
  if (std::string problem = ShopProblem(src.get(), dbPath); !problem.empty())
    return Status::Invalid(problem);
  BackupOutcome outcome;
  outcome.schemaVersion = UserVersion(src.get());
  auto keys = ReadKeyFiles(dbPath);
  if (!keys.ok()) return keys.status();

  auto temp = MakeTempBeside(outPath);
  if (!temp.ok()) return temp.status();
  // Every failure after the temporary file exists goes through here, so no partial file or
  // rollback journal stays behind. The messages name `outPath`, the name the user gave, not the
  // temporary one.
  auto fail = [&](const std::string& message) {
    ::unlink(temp->c_str());
    ::unlink((*temp + "-journal").c_str());
    return Status::IoError(message + "; no backup was written");
  };
  RawDb dst;
  if (int rc = dst.open(*temp, SQLITE_OPEN_READWRITE); rc != SQLITE_OK)
    return fail(DescribeSqlite(rc, outPath));
  (void)dst.exec("PRAGMA synchronous=FULL");  // the default; said here because it matters
  std::uint64_t pages = 0;
  if (int rc = CopyPages(dst.get(), src.get(), progress, &pages); rc != SQLITE_OK)
    return fail(DescribeSqlite(rc, outPath));
  (void)src.exec("COMMIT");
  // The copy is one self-contained file: no write-ahead log beside it.
  if (int rc = dst.exec("PRAGMA journal_mode=DELETE"); rc != SQLITE_OK)
    return fail(DescribeSqlite(rc, outPath));
  // Must come after CopyPages, which overwrites the whole destination: a table created earlier
  // would be gone.
  if (int rc = StoreKeyFiles(dst.get(), *keys); rc != SQLITE_OK)
    return fail(DescribeSqlite(rc, outPath));
  // Closed here rather than by the destructor so that an error is seen, and before the sync so
  // that SQLite has written all it will write. The final name is given only after both, so it
  // cannot point to an unfinished file after a crash.
  if (int rc = dst.close(); rc != SQLITE_OK) return fail(DescribeSqlite(rc, outPath));
  if (Status s = SyncFile(*temp); !s.ok()) return fail(s.message());
  // link() refuses an existing name: a file made meanwhile is never replaced.
  if (::link(temp->c_str(), outPath.c_str()) != 0) return fail(Errno("cannot name " + outPath));
  ::unlink(temp->c_str());
  SyncFolder(outPath);
  struct stat st {};
  if (::stat(outPath.c_str(), &st) == 0) outcome.bytes = static_cast<std::uint64_t>(st.st_size);
  for (const KeyFile& k : *keys) outcome.keyFiles.push_back(dbPath + k.name);
  return outcome;
}

// The lock belongs to the open descriptor, not to the file's existence: the kernel drops it when
// the descriptor closes, even if the process dies. A ".lock" file left on disk therefore means
// nothing by itself.
Result<ShopHold> ShopHold::Take(const std::string& dbPath) {
  // Several servers share a PostgreSQL database by design: there is no file to hold.
  if (IsPostgresTarget(dbPath)) return ShopHold(-1);
  const std::string lock = dbPath + ".lock";
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Status::IoError(Errno("cannot open " + lock));
  // LOCK_NB makes a taken lock fail at once instead of waiting for the server to stop.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return Status::Refused("a server or a restore is using " + dbPath +
                           " (stop the server first, e.g. systemctl stop orvo-server)");
  }
  return ShopHold(fd);
}

ShopHold::~ShopHold() {
  if (fd_ >= 0) ::close(fd_);
}

// Works in three stages: check the backup, write everything beside its final name, then swap by
// renaming. Up to the first rename a failure only has to delete the new files, so steps that can
// fail belong before that point.
Status RestoreShop(const std::string& backupPath, const std::string& dbPath,
                   const CopyProgress& progress) {
  if (!fs::exists(backupPath))
    return Status::NotFound("no backup file " + backupPath + "; nothing was changed");
  RawDb backup;
  if (int rc = backup.open(backupPath, SQLITE_OPEN_READONLY); rc != SQLITE_OK)
    return Status::Invalid(backupPath + " is not a shop backup (" + sqlite3_errstr(rc) + ")");
  if (std::string problem = ShopProblem(backup.get(), backupPath); !problem.empty())
    return Status::Invalid(problem + "; nothing was changed");
  if (!HasTable(backup.get(), kKeyTable))
    return Status::Invalid(backupPath +
                           " is a shop database, not a backup (make one with orvo-server "
                           "backup); nothing was changed");
  if (auto problems = IntegrityProblems(backup.get()); !problems.empty())
    return Status::Corrupt(backupPath + " is damaged (" + problems.front() +
                           "); nothing was changed");

  // Held until the function returns, so no server that takes the same lock can start between the
  // renames.
  auto hold = ShopHold::Take(dbPath);
  if (!hold.ok()) return Status::Refused(hold.status().message() + "; nothing was changed");

  // The restored files belong to whoever owns the shop's folder (the service's user when
  // root restores), never to root by accident.
  struct stat owner {};
  // An existing shop file decides the owner; the folder is asked only when there is no shop at
  // `dbPath` yet.
  if (::stat(fs::exists(dbPath) ? dbPath.c_str() : FolderOf(dbPath).c_str(), &owner) != 0)
    return Status::IoError(Errno("cannot reach " + FolderOf(dbPath)));

  auto temp = MakeTempBeside(dbPath);
  if (!temp.ok()) return temp.status();
  std::vector<std::string> written = {*temp};
  auto fail = [&](const std::string& message) {
    for (const std::string& f : written) ::unlink(f.c_str());
    ::unlink((*temp + "-journal").c_str());
    return Status::IoError(message + "; the shop was not changed");
  };
  std::vector<KeyFile> keys;
  {
    RawDb copy;
    if (int rc = copy.open(*temp, SQLITE_OPEN_READWRITE); rc != SQLITE_OK)
      return fail(DescribeSqlite(rc, dbPath));
    if (int rc = CopyPages(copy.get(), backup.get(), progress, nullptr); rc != SQLITE_OK)
      return fail(DescribeSqlite(rc, dbPath));
    // The keys are read from the copy before the next step drops their table.
    keys = LoadKeyFiles(copy.get());
    // A shop that kept this table would pass for a backup, and its own next backup would fail on
    // creating the table again.
    if (int rc = copy.exec("DROP TABLE backup_key_files"); rc != SQLITE_OK)
      return fail(DescribeSqlite(rc, dbPath));
    // The journal mode is stored in the database file, so the restored shop opens in WAL mode from
    // the start.
    if (int rc = copy.exec("PRAGMA journal_mode=WAL"); rc != SQLITE_OK)
      return fail(DescribeSqlite(rc, dbPath));
    // Closing the last connection folds the log into the file and removes it. The rename below
    // moves only the main file, so nothing may remain in a log beside the temporary name.
    if (int rc = copy.close(); rc != SQLITE_OK) return fail(DescribeSqlite(rc, dbPath));
  }
  if (::geteuid() == 0 && ::chown(temp->c_str(), owner.st_uid, owner.st_gid) != 0)
    return fail(Errno("cannot give " + dbPath + " to its owner"));
  if (Status s = SyncFile(*temp); !s.ok()) return fail(s.message());
  std::vector<std::pair<std::string, std::string>> keyMoves;  // temp file, final name
  for (const KeyFile& k : keys) {
    // The name becomes part of a path, so it is checked before any file is written under it.
    if (!IsKeySuffix(k.name))
      return fail(backupPath + " carries an unknown file \"" + k.name + "\"");
    const std::string target = dbPath + k.name;
    const std::string part = target + ".restoring";
    if (Status s = WriteOwned(part, k.data, k.mode, owner.st_uid, owner.st_gid); !s.ok())
      return fail(s.message());
    // Listed only after a successful write, since WriteOwned removes its own file when it fails.
    written.push_back(part);
    keyMoves.emplace_back(part, target);
  }

  // Everything is written: the old shop steps aside (kept as .before-restore) and the new one
  // takes its place. Its log is folded in first, so the kept copy is whole on its own.
  if (fs::exists(dbPath)) {
    RawDb old;
    if (old.open(dbPath, SQLITE_OPEN_READWRITE) == SQLITE_OK)
      (void)old.exec("PRAGMA wal_checkpoint(TRUNCATE)");  // best effort: it is being replaced
    if (old.close() != SQLITE_OK) return fail("cannot close " + dbPath);
    // rename() replaces an existing target, so only the shop from the latest restore is kept under
    // this name.
    if (::rename(dbPath.c_str(), (dbPath + ".before-restore").c_str()) != 0)
      return fail(Errno("cannot keep the old shop as " + dbPath + ".before-restore"));
  }
  // SQLite finds the log by the database's name and would take a leftover one for the new file's,
  // so both must be gone before the new database gets that name.
  for (const char* suffix : {"-wal", "-shm"}) ::unlink((dbPath + suffix).c_str());
  if (::rename(temp->c_str(), dbPath.c_str()) != 0)
    return Status::IoError(Errno("cannot put the restored shop in place at " + dbPath));
  for (const auto& [part, target] : keyMoves) {
    if (fs::exists(target)) (void)::rename(target.c_str(), (target + ".before-restore").c_str());
    if (::rename(part.c_str(), target.c_str()) != 0)
      return Status::IoError(Errno("cannot put the key file " + target + " in place"));
  }
  SyncFolder(dbPath);
  // The event goes into the restored database, so it is noted after the swap. The hold is still
  // taken at this point.
  return journal::NoteShopEvent(dbPath, journal::kRestore, "restored from " + backupPath);
}

// A failed status means the check could not be carried out; faults found in the shop come back as
// `problems` in a successful result.
Result<CheckOutcome> CheckShop(const std::string& dbPath) {
  if (IsPostgresTarget(dbPath)) return CheckPostgresShop(dbPath);
  if (!fs::exists(dbPath)) return Status::NotFound("no shop database " + dbPath);
  RawDb db;
  if (int rc = db.open(dbPath, SQLITE_OPEN_READONLY); rc != SQLITE_OK)
    return Status::IoError("cannot open " + dbPath + ": " + sqlite3_errstr(rc));
  CheckOutcome out;
  out.latestVersion = LatestSchemaVersion();
  out.schemaVersion = UserVersion(db.get());
  out.problems = IntegrityProblems(db.get());
  // Each later check runs only if the earlier ones found nothing, because answers read from a
  // damaged or foreign file would mislead. A shop with an older schema skips the stock check and
  // can still be sound.
  if (out.problems.empty()) {
    if (std::string problem = ShopProblem(db.get(), dbPath); !problem.empty())
      out.problems.push_back(problem);
  }
  if (out.problems.empty() && out.schemaVersion >= kStockAdjustmentsVersion) {
    auto shop = SqliteDb::open(dbPath, SqliteDb::Mode::kReadOnly);
    if (!shop.ok()) return shop.status();
    if (Status s = CheckStockDrift(*shop, out); !s.ok()) return s;
  }
  // Worked out last, because CheckStockDrift is handed `out` as well.
  out.sound = out.problems.empty();
  return out;
}

}  // namespace orvo
