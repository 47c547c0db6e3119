// The admin commands over the admin library.
#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "admin/shop_admin.h"
#include "admin/shop_migrate.h"
#include "admin/shop_tls.h"
#include "cli/pin_input.h"
#include "cli/progress.h"
#include "demo/demo_shop.h"
#include "journal/journal_key.h"
#include "platform/base/number_text.h"
#include "shop/pin_vault.h"
#include "store/connection.h"
#include "store/pg_db.h"

namespace orvo {
namespace {

// Runs the admin commands: each calls the library, turns the outcome into text and returns 0 on
// success or 1 on failure. Errors go to standard error and results to standard output, so an
// exported CSV can be piped without messages mixed in. Import and export also drive a Progress,
// which they end with finish on success and abandon on failure. The commands share no state, but
// CmdTillConfig runs CmdEnrolTill as its first half and passes on its exit code.
int Fail(const Status& s) {
  std::cerr << "orvo-server: " << s.message() << "\n";
  return 1;
}

// The rows of `text` (lines after the heading; a quoted line break counts too, which only
// makes the count run slightly ahead).
std::size_t RowsIn(std::string_view text) {
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  // Takes off the heading: three line breaks give 2 rows. The test keeps an empty text at 0, where
  // the unsigned subtraction would wrap to a huge number.
  return lines > 0 ? lines - 1 : 0;
}

// The rows of a CSV file, counted by its lines in pieces (memory stays small): the total the
// import's progress is measured against. 0 when it cannot be read (the import says why).
std::size_t RowsInFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::size_t lines = 0;
  char buffer[1 << 16];
  // Ends when nothing more is read, at the end of the file or on a read error. The count is only a
  // progress total, so a short one does no harm to the import.
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, f))
    lines += static_cast<std::size_t>(std::count(buffer, buffer + n, '\n'));
  std::fclose(f);
  return lines > 0 ? lines - 1 : 0;
}

// Writes the CSV to standard output or, through a temporary file renamed into place, to
// `outPath`, in pieces, telling `progress` the rows written.
Status WriteCsvOut(const std::string& outPath, const std::string& text, Progress& progress) {
  // One MiB at a time, so that progress can be told between writes.
  constexpr std::size_t kPiece = 1 << 20;
  const std::size_t total = RowsIn(text);
  std::string temp;
  int fd = STDOUT_FILENO;
  if (!outPath.empty()) {
    // The temporary file lies in the same folder because rename cannot cross file systems.
    // mkostemp replaces the six X's in place, so temp afterwards holds the real name.
    temp = outPath + ".partial-XXXXXX";
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    // mkostemp makes the file readable by its owner only; the mode is widened so that other users
    // can read the export.
    if (fd < 0 || ::fchmod(fd, 0644) != 0)
      return Status::IoError("cannot write beside " + outPath + ": " + std::strerror(errno));
  }
  auto fail = [&](const std::string& what) {
    // The message is built first, since close and unlink may overwrite errno. An empty temp means
    // standard output, which is neither closed nor removed.
    const Status s = Status::IoError(what + ": " + std::strerror(errno));
    if (!temp.empty()) {
      ::close(fd);
      ::unlink(temp.c_str());
    }
    return s;
  };
  std::size_t done = 0, lines = 0;
  while (done < text.size()) {
    const std::size_t n = std::min(kPiece, text.size() - done);
    const ssize_t wrote = ::write(fd, text.data() + done, n);
    // A write may take fewer bytes than asked, so the loop goes on from what was really written
    // and not from n.
    if (wrote <= 0) return fail("cannot write " + (outPath.empty() ? "the output" : outPath));
    const char* piece = text.data() + done;
    lines += static_cast<std::size_t>(std::count(piece, piece + wrote, '\n'));
    done += static_cast<std::size_t>(wrote);
    // The first line break belongs to the heading: after 5 line breaks 4 rows are reported. Before
    // the first one the count stays at 0.
    progress.update(std::min(lines > 0 ? lines - 1 : 0, total), total);
  }
  if (!temp.empty()) {
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) return fail("cannot write " + outPath);
    ::close(fd);
    // The rename replaces an existing file in one step, so readers see the old export or the whole
    // new one. The descriptor is already closed here, so fail, which would close it again, is not
    // used.
    if (::rename(temp.c_str(), outPath.c_str()) != 0) {
      const Status s = Status::IoError("cannot name " + outPath + ": " + std::strerror(errno));
      ::unlink(temp.c_str());
      return s;
    }
  }
  progress.update(total, total);
  return Status::Ok();
}

}  // namespace

// Call it before any thread starts, since threads inherit the mask. SIGINT and SIGTERM then stay
// pending until something waits for them or unblocks them. With SIGPIPE ignored, writing to a
// closed pipe returns an error that the caller can report.
void BlockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // Over a file size limit a write fails (and is reported) instead of killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
}

int CmdInit(const std::string& db, const std::vector<std::string>& serverNames) {
  const ShopTlsFiles tls = ShopTlsFiles::For(db);
  // A shop made before it had certificates gets them from a second init.
  auto exists = ShopExists(db);
  if (!exists.ok()) return Fail(exists.status());
  const bool existing = *exists;
  // Only a shop that has both its database and its certificates is refused. An existing shop
  // without certificates skips CreateShop and gets only those.
  if (existing && HasShopTls(db))
    return Fail(Status::Invalid(db + " already exists; nothing was changed"));
  if (!existing) {
    if (Status s = CreateShop(db); !s.ok()) return Fail(s);
  }
  // Runs after the database is made. If it fails the database stays, and a later init can go on
  // from there as long as no certificates are found.
  if (Status s = CreateShopTls(db, serverNames); !s.ok()) return Fail(s);
  if (!existing) std::cout << "Made the shop database " << db << " (key file " << db << ".key).\n";
  std::cout << "Made the shop's certificate authority " << tls.authority << " (its key "
            << tls.authorityKey << " signs tills: keep it owner-only or offline)\n"
            << "and the server's certificate " << tls.certificate << ".\n";
  if (!existing)
    std::cout << "It has no operators yet: add them with set-operator NUMBER NAME (the PIN is "
                 "asked for).\n";
  std::cout << "Enrol each till with enrol-till NAME --out DIR (or till-config --till NAME).\n";
  return 0;
}

int CmdImport(const std::string& db, const std::string& csvPath, bool customers, bool setStock) {
  // A steady clock, so a change of the system time cannot distort the duration. It starts before
  // the rows are counted, so that pass is part of the time printed.
  const auto start = std::chrono::steady_clock::now();
  const char* unit = customers ? "customers" : "items";
  Progress progress(customers ? "import-customers" : "import-items", unit, RowsInFile(csvPath));
  const RowProgress report = [&progress](std::size_t stored) { progress.update(stored); };
  // Filled by the item import only and empty for customers, which also take no notice of setStock.
  std::string summary;
  auto n = customers ? ImportCustomersFile(db, csvPath, report)
                     : ImportItemsFile(db, csvPath, report, setStock, &summary);
  if (!n.ok()) {
    // The progress display is ended before the error is printed, and the same order holds for the
    // success message below.
    progress.abandon();
    std::cerr << "orvo-server: " << csvPath << " " << n.status().message() << "\n";
    return 1;
  }
  // Gives the number really imported, which can differ from the estimate made by counting lines.
  progress.finish(*n);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "Imported " << *n << (customers ? " customer(s)" : " item(s)") << " from " << csvPath
            << " in one transaction, " << CFormat("%.2f", seconds) << " s.\n";
  if (!summary.empty()) std::cout << "Items: " << summary << ".\n";
  return 0;
}

int CmdExport(const std::string& db, const std::string& outPath, bool customers) {
  // The whole CSV is built in memory before the output is opened, so a failed export leaves an
  // existing file untouched.
  auto text = customers ? ExportCustomersCsv(db) : ExportItemsCsv(db);
  if (!text.ok()) return Fail(text.status());
  Progress progress(customers ? "export-customers" : "export-items",
                    customers ? "customers" : "items");
  if (Status s = WriteCsvOut(outPath, *text, progress); !s.ok()) {
    progress.abandon();
    return Fail(s);
  }
  progress.finish();
  return 0;
}

int CmdSetOperator(const std::string& db, int number, const std::string& name,
                   const std::string& pinArg, bool pinFromArg, bool hidden) {
  std::string pin = pinArg;
  // A PIN argument is refused unless --pin-from-arg accepts the exposure. This comes before any
  // prompt or change to the database.
  if (!pinArg.empty() && !pinFromArg)
    return Fail(Status::Invalid(
        "a PIN on the command line is visible to every user of this computer; leave it out "
        "to be asked for it (or give it on standard input), or add --pin-from-arg"));
  if (pinFromArg) {
    // Without this test an empty PIN would be passed on to SetOperator, as the flag also skips the
    // prompt.
    if (pinArg.empty()) return Fail(Status::Invalid("--pin-from-arg wants the PIN after the name"));
    std::cerr << "orvo-server: warning: the PIN was given as an argument, which other users "
                 "can see in the process list\n";
  } else {
    auto read = ReadPin("PIN for operator " + std::to_string(number) + " (1 to 9 digits): ");
    if (!read.ok()) return Fail(read.status());
    pin = *read;
  }
  OperatorRow op{number, name, pin, hidden};
  if (Status s = SetOperator(db, op); !s.ok()) return Fail(s);
  std::cout << "Operator " << number << " is " << name << ".\n";
  return 0;
}

int CmdSettings(const std::string& db, const std::string& name, const std::string& value,
                bool set) {
  // No name lists the settings. A name without a value is an error, not a query, and set tells a
  // missing value from one given as empty text.
  if (name.empty()) {
    auto list = ListSettings(db);
    if (!list.ok()) return Fail(list.status());
    std::cout << *list;
    return 0;
  }
  if (!set) return Fail(Status::Invalid("give the new value: settings " + name + " VALUE"));
  if (Status s = SetSetting(db, name, value); !s.ok()) return Fail(s);
  std::cout << name << " = " << value << "\n";
  return 0;
}

int CmdTillConfig(const std::string& db, const std::string& server, const std::string& out,
                  const std::string& till, bool withShop) {
  // The till's folder may not exist yet (a new till): it is made, as enrol-till makes it.
  const std::filesystem::path folder = std::filesystem::path(out).parent_path();
  std::error_code ec;
  // For a bare file name the folder is empty and nothing is made; ec then stays clear and the
  // check below passes.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return Fail(Status::IoError("cannot make " + folder.string() + ": " + ec.message()));
  if (!till.empty()) {
    const std::string dir = std::filesystem::path(out).parent_path().string();
    // Enrolment comes first, so when it fails no configuration is written. CmdEnrolTill has
    // already printed the error. A bare file name puts the till's files in the current folder, and
    // replace is false, so this route never asks to replace an enrolment.
    if (int rc = CmdEnrolTill(db, till, dir.empty() ? "." : dir, "", false); rc != 0) return rc;
  }
  // The shop database is named to WriteTillConfig only when withShop asks for it; otherwise an
  // empty string is passed.
  if (Status s = WriteTillConfig(withShop ? db : std::string(), server, out); !s.ok())
    return Fail(s);
  std::cout << "Wrote " << out << ": the till contacts " << server << " when it starts"
            << (till.empty() ? " (plain RPC: only a server started with --allow-plain naming "
                               "the till's address takes it).\n"
                             : ".\n");
  return 0;
}

int CmdEnrolTill(const std::string& db, const std::string& name, const std::string& dir,
                 const std::string& caKey, bool replace) {
  EnrolOptions options;
  options.authorityKey = caKey;
  options.replace = replace;
  if (Status s = EnrolTill(db, name, dir, options); !s.ok()) return Fail(s);
  std::cout << "Enrolled the till \"" << name << "\": wrote " << kTillCertificateFile << ", "
            << kTillKeyFile << " (owner-only) and " << kTillAuthorityFile << " to " << dir << ".\n";
  return 0;
}

int CmdTills(const std::string& db) {
  auto report = TillsReport(db);
  if (!report.ok()) return Fail(report.status());
  std::cout << *report;
  return 0;
}

int CmdRevokeTill(const std::string& db, const std::string& name) {
  if (Status s = RevokeTillNamed(db, name); !s.ok()) return Fail(s);
  std::cout << "Revoked the till \"" << name
            << "\": a running server closes its connections within a second.\n";
  return 0;
}

int CmdTransactions(const std::string& db, int limit, bool lines) {
  auto report = TransactionsReport(db, limit, lines);
  if (!report.ok()) return Fail(report.status());
  std::cout << *report;
  return 0;
}

int CmdMigrate(const std::string& from, const std::string& to) {
  auto done = MigrateShop(from, to);
  if (!done.ok()) return Fail(done.status());
  // Reached only when the whole migration succeeded, so a failure prints no table counts.
  for (const MigratedTable& t : *done)
    std::printf("%-18s %lld row(s), counts match\n", t.name.c_str(),
                static_cast<long long>(t.rows));
  // The keys are files, not rows: the server on the database finds them by ORVO_SHOP_FILES.
  const std::string base = ShopFilesBase(to);
  // Nothing is moved here; the old and new paths are only printed. The database key and the
  // journal key get their paths from their own classes, while the .pem files take the base of the
  // target as their prefix.
  std::printf(
      "copied. Move the shop's key files yourself: %s to %s, %s to %s, and each %s.*.pem to "
      "%s.*.pem (ORVO_SHOP_FILES=%s names them for the server)\n",
      PinVault::keyPathFor(from).c_str(), PinVault::keyPathFor(to).c_str(),
      journal::JournalKey::pathFor(from).c_str(), journal::JournalKey::pathFor(to).c_str(),
      from.c_str(), base.c_str(), base.c_str());
  return 0;
}

int CmdDemo(const std::string& dir) {
  auto demo = MakeDemoShop(dir);
  if (!demo.ok()) return Fail(demo.status());
  std::cout << "Demo shop in " << dir << ": " << demo->items << " items, " << demo->customers
            << " customers, " << demo->pictures << " pictures.\nOperators (number, name, PIN):\n";
  // These PINs are printed in clear because the user needs them to sign in to the demo shop just
  // made.
  for (const OperatorRow& op : demo->operators) {
    std::printf("  %d  %-14s %s\n", op.number, op.name.c_str(), op.pin.c_str());
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace orvo
