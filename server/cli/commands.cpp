// The admin commands over the admin library.
#include "cli/commands.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "admin/shop_admin.h"
#include "admin/shop_tls.h"
#include "cli/pin_input.h"
#include "demo/demo_shop.h"

namespace orvo {
namespace {

int Fail(const Status& s) {
  std::cerr << "orvo-server: " << s.message() << "\n";
  return 1;
}

}  // namespace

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

int CmdInit(const std::string& db) {
  const ShopTlsFiles tls = ShopTlsFiles::For(db);
  // A shop made before it had certificates gets them from a second init.
  const bool existing = std::filesystem::exists(db);
  if (existing && HasShopTls(db))
    return Fail(Status::Invalid(db + " already exists; nothing was changed"));
  if (!existing) {
    if (Status s = CreateShop(db); !s.ok()) return Fail(s);
  }
  if (Status s = CreateShopTls(db); !s.ok()) return Fail(s);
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

int CmdImport(const std::string& db, const std::string& csvPath, bool customers) {
  auto n = customers ? ImportCustomersFile(db, csvPath) : ImportItemsFile(db, csvPath);
  if (!n.ok()) {
    std::cerr << "orvo-server: " << csvPath << " " << n.status().message() << "\n";
    return 1;
  }
  std::cout << "Imported " << *n << (customers ? " customer(s)" : " item(s)") << " from " << csvPath
            << ".\n";
  return 0;
}

int CmdExport(const std::string& db, const std::string& outPath, bool customers) {
  auto text = customers ? ExportCustomersCsv(db) : ExportItemsCsv(db);
  if (!text.ok()) return Fail(text.status());
  if (outPath.empty()) {
    std::cout << *text;
    return 0;
  }
  if (Status s = WriteFileAtomically(outPath, text->data(), text->size()); !s.ok()) return Fail(s);
  return 0;
}

int CmdSetOperator(const std::string& db, int number, const std::string& name,
                   const std::string& pinArg, bool pinFromArg, bool hidden) {
  std::string pin = pinArg;
  if (!pinArg.empty() && !pinFromArg)
    return Fail(Status::Invalid(
        "a PIN on the command line is visible to every user of this computer; leave it out "
        "to be asked for it (or give it on standard input), or add --pin-from-arg"));
  if (pinFromArg) {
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
  if (!till.empty()) {
    const std::string dir = std::filesystem::path(out).parent_path().string();
    if (int rc = CmdEnrolTill(db, till, dir.empty() ? "." : dir, "", false); rc != 0) return rc;
  }
  if (Status s = WriteTillConfig(withShop ? db : std::string(), server, out); !s.ok())
    return Fail(s);
  std::cout << "Wrote " << out << ": the till contacts " << server << " when it starts"
            << (till.empty() ? " (plain RPC: only a server on the same computer, or one "
                               "started with --allow-plain, takes it).\n"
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

int CmdDemo(const std::string& dir) {
  auto demo = MakeDemoShop(dir);
  if (!demo.ok()) return Fail(demo.status());
  std::cout << "Demo shop in " << dir << ": " << demo->items << " items, " << demo->customers
            << " customers, " << demo->pictures << " pictures.\nOperators (number, name, PIN):\n";
  for (const OperatorRow& op : demo->operators) {
    std::printf("  %d  %-14s %s\n", op.number, op.name.c_str(), op.pin.c_str());
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace orvo
