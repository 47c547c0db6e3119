// The admin commands over the admin library.
#include "cli/commands.h"

#include <csignal>
#include <cstdio>
#include <iostream>

#include "admin/shop_admin.h"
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
}

int CmdInit(const std::string& db) {
  if (Status s = CreateShop(db); !s.ok()) return Fail(s);
  std::cout << "Made the shop database " << db << " (key file " << db << ".key).\n"
            << "It has no operators yet: add them with set-operator NUMBER NAME PIN.\n";
  return 0;
}

int CmdImport(const std::string& db, const std::string& csvPath, bool customers) {
  auto text = ReadWholeFile(csvPath);
  if (!text.ok()) return Fail(text.status());
  auto n = customers ? ImportCustomersCsv(db, *text) : ImportItemsCsv(db, *text);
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
                   const std::string& pin, bool hidden) {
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

int CmdTillConfig(const std::string& db, const std::string& server, const std::string& out) {
  if (Status s = WriteTillConfig(db, server, out); !s.ok()) return Fail(s);
  std::cout << "Wrote " << out << ": the till contacts " << server << " when it starts.\n";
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
