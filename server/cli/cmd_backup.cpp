// backup, restore and check: the shop's safety copies, with progress on standard error.
#include <cstdio>
#include <iostream>

#include "admin/shop_backup.h"
#include "admin/shop_check_pg.h"
#include "cli/commands.h"
#include "cli/progress.h"
#include "store/pg_db.h"
#include "store/sqlite_db.h"

namespace orvo {
namespace {

// Comes to 256, so 512 copied pages are shown as 2 MB.
constexpr double kPagesPerMb = 1024.0 * 1024.0 / 4096.0;  // the shop's 4 KiB pages

// The progress display shares standard error with the message, so it is ended first. Returns the
// exit code, for commands to pass straight on.
int Fail(Progress& progress, const Status& s) {
  progress.abandon();
  std::cerr << "orvo-server: " << s.message() << "\n";
  return 1;
}

CopyProgress Reporter(Progress& progress) {
  // Holds `progress` by reference, so the Progress has to outlive the copy; both commands keep it
  // as a local around the call.
  return [&progress](std::uint64_t done, std::uint64_t total) { progress.update(done, total); };
}

// Backup and restore copy shop files; a PostgreSQL shop is dumped with PostgreSQL's tools.
Status FilesOnly(const std::string& db, bool restore) {
  if (!IsPostgresTarget(db)) return Status::Ok();
  // A malformed target gets its own error; the advice, which prints the target, is built only for
  // one that passed.
  if (Status s = CheckPostgresTarget(db); !s.ok()) return s;
  // The advice travels as an error, so the command prints it, copies nothing and exits with 1.
  return Status::Invalid(PostgresBackupAdvice(db, restore));
}

}  // namespace

int CmdBackup(const std::string& db, const std::string& out) {
  // Comes before the Progress is made, so the message is printed here and not through Fail.
  if (Status s = FilesOnly(db, false); !s.ok()) {
    std::cerr << "orvo-server: " << s.message() << "\n";
    return 1;
  }
  Progress progress("backup", "MB", 0, kPagesPerMb);
  auto made = BackupShop(db, out, Reporter(progress));
  if (!made.ok()) return Fail(progress, made.status());
  progress.finish();
  std::cout << "Backed up " << db << " (schema " << made->schemaVersion << ") to " << out
            << " (owner-only), with " << made->keyFiles.size() << " key file(s).\n";
  return 0;
}

int CmdRestore(const std::string& db, const std::string& backup) {
  if (Status s = FilesOnly(db, true); !s.ok()) {
    std::cerr << "orvo-server: " << s.message() << "\n";
    return 1;
  }
  Progress progress("restore", "MB", 0, kPagesPerMb);
  // Source first, then destination: the reverse of this function's own parameters.
  auto restored = RestoreShop(backup, db, Reporter(progress));
  if (!restored.ok()) return Fail(progress, restored.status());
  progress.finish();
  std::cout << "Restored " << db << " from " << backup;
  if (restored->keptOld)
    std::cout << "; the shop it replaced is kept as " << db << ".before-restore";
  std::cout << ".\n";
  return 0;
}

int CmdCheck(const std::string& db) {
  auto checked = CheckShop(db);
  // The check could not be carried out. The exit code is 1, as for an unsound shop, but the
  // message goes to standard error and no findings are printed.
  if (!checked.ok()) {
    std::cerr << "orvo-server: " << checked.status().message() << "\n";
    return 1;
  }
  std::cout << db << ": schema version " << checked->schemaVersion << " (this program knows up to "
            << checked->latestVersion << ")\n";
  // What holds is listed even when there are problems, so the reader sees how far the check got.
  for (const std::string& p : checked->passed) std::cout << "  ok: " << p << "\n";
  for (const std::string& p : checked->problems) std::cout << "  problem: " << p << "\n";
  if (IsPostgresTarget(db)) {
    std::cout << (checked->sound ? "consistency check: ok (the pages themselves: pg_amcheck)\n"
                                 : "the shop is NOT sound\n");
  } else {
    std::cout << (checked->sound ? "integrity check: ok\n" : "the shop is NOT sound\n");
  }
  return checked->sound ? 0 : 1;
}

}  // namespace orvo
