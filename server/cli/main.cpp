// orvo-server: the reference Orvo server and its admin command line.
#include <CLI/CLI.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A few malloc arenas, not one per busy thread: a server with a thread per till would
  // otherwise keep the scattered memory of every rush, which no trim gives back.
  mallopt(M_ARENA_MAX, 8);
#endif
  orvo::BlockStopSignals();  // before any thread starts, so that serve can wait for them
  CLI::App app{"orvo-server: the Orvo shop server (SQLite or PostgreSQL) and its admin commands"};
  app.require_subcommand(1);
  std::string db = "shop.db";
  auto dbOption = [&db](CLI::App* cmd) {
    cmd->add_option("--db", db, "shop database file, or a postgresql:// address")
        ->capture_default_str();
  };
  int rc = 0;

  auto* init = app.add_subcommand("init", "make a new shop database with default settings");
  dbOption(init);
  std::vector<std::string> serverNames;
  const char* kServerNameHelp =
      "a further host name or address the server's certificate names (beside this computer's "
      "name, localhost, 127.0.0.1 and ::1)";
  init->add_option("--server-name", serverNames, kServerNameHelp);
  init->callback([&] { rc = orvo::CmdInit(db, serverNames); });
  auto* certificate =
      app.add_subcommand("server-certificate",
                         "give the server a new certificate of the shop's CA (tills keep theirs)");
  dbOption(certificate);
  certificate->add_option("--server-name", serverNames, kServerNameHelp);
  std::string certificateCaKey;
  certificate->add_option("--ca-key", certificateCaKey,
                          "the CA key, when it is kept away from the database");
  certificate->callback(
      [&] { rc = orvo::CmdServerCertificate(db, serverNames, certificateCaKey); });

  orvo::ServeOptions so;
  so.listen = "127.0.0.1:7135";
  auto* serve = app.add_subcommand(
      "serve", "answer the tills (loopback unless --listen names another address)");
  dbOption(serve);
  serve->add_option("--listen", so.listen, "ADDR:PORT to listen on (port 0 picks a free one)")
      ->capture_default_str();
  serve->add_option("--pictures", so.pictures,
                    "picture folder (default: 'pictures' beside the database)");
  serve->add_option("--allow-plain", so.allowPlain,
                    "address block (CIDR) whose clients may speak plain RPC without TLS; "
                    "loopback only when named (127.0.0.1/32)");
  serve->add_option("--idle-minutes", so.idleMinutes, "close an association idle this long")
      ->capture_default_str();
  serve
      ->add_option("--setup-seconds", so.setupSeconds,
                   "a connection must finish TLS and bind within this time")
      ->capture_default_str();
  serve
      ->add_option("--max-per-till", so.maxPerTill,
                   "connections one till certificate may hold (its quietest gives way)")
      ->capture_default_str();
  serve->add_option("--max-per-address", so.maxPerAddress, "connections one peer address may hold")
      ->capture_default_str();
  serve->add_option("--max-connections", so.maxConnections, "connections in all")
      ->capture_default_str();
  serve
      ->add_option("--replay-time", so.replaySeconds,
                   "seconds after which a till's retry of its last sale is no longer a replay")
      ->check(CLI::Range(1, 86400))
      ->capture_default_str();
  serve->add_option("--web", so.web,
                    "also serve the back office over HTTPS on ADDR:PORT (port 0 picks a free "
                    "one; loopback unless an address is given)");
  serve->callback([&] {
    so.db = db;
    rc = orvo::CmdServe(so);
  });

  std::string csv, out;
  auto* importItems =
      app.add_subcommand("import-items", "add or replace items from a CSV file (all or nothing)");
  dbOption(importItems);
  importItems->add_option("file", csv, "CSV file")->required();
  importItems->callback([&] { rc = orvo::CmdImport(db, csv, false); });
  auto* importCustomers = app.add_subcommand(
      "import-customers", "add or replace customers from a CSV file (all or nothing)");
  dbOption(importCustomers);
  importCustomers->add_option("file", csv, "CSV file")->required();
  importCustomers->callback([&] { rc = orvo::CmdImport(db, csv, true); });
  auto* exportItems = app.add_subcommand("export-items", "write every item as CSV");
  dbOption(exportItems);
  exportItems->add_option("--out", out, "file to write (default: standard output)");
  exportItems->callback([&] { rc = orvo::CmdExport(db, out, false); });
  auto* exportCustomers = app.add_subcommand("export-customers", "write every customer as CSV");
  dbOption(exportCustomers);
  exportCustomers->add_option("--out", out, "file to write (default: standard output)");
  exportCustomers->callback([&] { rc = orvo::CmdExport(db, out, true); });

  int number = 0;
  std::string name, pin;
  bool hidden = false, pinFromArg = false;
  auto* setOperator = app.add_subcommand(
      "set-operator",
      "add or change an operator (number 1-99); the PIN of 1-9 digits is asked for, or read "
      "from standard input");
  dbOption(setOperator);
  setOperator->add_option("number", number, "operator number 1-99")->required();
  setOperator->add_option("name", name, "operator name")->required();
  setOperator->add_option("pin", pin, "the PIN, only with --pin-from-arg");
  setOperator->add_flag("--pin-from-arg", pinFromArg,
                        "take the PIN from the command line (other users can see it)");
  setOperator->add_flag("--hidden", hidden, "leave the operator out of the logon list");
  setOperator->callback(
      [&] { rc = orvo::CmdSetOperator(db, number, name, pin, pinFromArg, hidden); });

  std::string settingName, settingValue;
  auto* settings =
      app.add_subcommand("settings", "list the shop settings, or set one: settings NAME VALUE");
  dbOption(settings);
  settings->add_option("name", settingName, "setting to change");
  settings->add_option("value", settingValue, "its new value");
  settings->callback(
      [&] { rc = orvo::CmdSettings(db, settingName, settingValue, settings->count("value") > 0); });

  std::string server, till;
  bool withShop = true;
  auto* tillConfig = app.add_subcommand(
      "till-config", "write a till's orvc.cfg that contacts this server at its first start");
  tillConfig->add_option("--db", db, "shop database whose settings the file starts with")
      ->capture_default_str();
  tillConfig->add_option("--server", server, "HOST:PORT of the server as the till reaches it")
      ->required();
  tillConfig->add_option("--out", out, "DIR/orvc.cfg to write")->required();
  tillConfig->add_flag("!--no-shop", withShop,
                       "use default settings instead of the shop database's");
  tillConfig->add_option("--till", till,
                         "enrol the till under this name and put its credentials beside the file");
  tillConfig->callback([&] { rc = orvo::CmdTillConfig(db, server, out, till, withShop); });

  std::string caKey;
  bool replace = false;
  auto* enrol = app.add_subcommand(
      "enrol-till", "give a till its certificate: writes till.pem, till-key.pem and shop-ca.pem");
  dbOption(enrol);
  enrol->add_option("name", name, "the till's name (letters, digits, - _ .)")->required();
  enrol->add_option("--out", out, "the till's folder")->required();
  enrol->add_option("--ca-key", caKey, "the CA key, when it is kept away from the database");
  enrol->add_flag("--replace", replace, "enrol again: a new certificate, the old one stops");
  enrol->callback([&] { rc = orvo::CmdEnrolTill(db, name, out, caKey, replace); });
  auto* tills = app.add_subcommand("tills", "list the enrolled and revoked tills");
  dbOption(tills);
  tills->callback([&] { rc = orvo::CmdTills(db); });
  auto* revoke =
      app.add_subcommand("revoke-till", "refuse a till from now on and close its open connections");
  dbOption(revoke);
  revoke->add_option("name", name, "the till's name")->required();
  revoke->callback([&] { rc = orvo::CmdRevokeTill(db, name); });

  int limit = 50;
  bool lines = false;
  auto* transactions =
      app.add_subcommand("transactions", "list the newest committed sales and refunds");
  dbOption(transactions);
  transactions->add_option("--limit", limit, "how many (0 = all)")->capture_default_str();
  transactions->add_flag("--lines", lines, "show each transaction's lines");
  transactions->callback([&] { rc = orvo::CmdTransactions(db, limit, lines); });

  std::string webUser;
  auto* webUsers = app.add_subcommand("web-user", "back-office accounts: web-user add NAME");
  webUsers->require_subcommand(0, 1);
  dbOption(webUsers);
  auto* webUserAdd = webUsers->add_subcommand(
      "add", "add a back-office user or give one a new password (read from standard input)");
  dbOption(webUserAdd);
  webUserAdd->add_option("name", webUser, "user name")->required();
  webUserAdd->callback([&] { rc = orvo::CmdWebUserAdd(db, webUser); });
  webUsers->callback([&] {
    if (webUsers->get_subcommands().empty()) rc = orvo::CmdWebUsers(db);
  });

  std::string dir;
  auto* demo = app.add_subcommand("demo", "make the demo shop in a new folder DIR");
  demo->add_option("dir", dir, "folder to make")->required();
  demo->callback([&] { rc = orvo::CmdDemo(dir); });

  std::string file;
  auto* backup = app.add_subcommand(
      "backup", "copy the shop and its keys into FILE (owner-only) while the server runs");
  dbOption(backup);
  backup->add_option("file", file, "the backup file to make (must not exist)")->required();
  backup->callback([&] { rc = orvo::CmdBackup(db, file); });
  auto* restore = app.add_subcommand(
      "restore", "put a backup back in place of the shop (the server must be stopped)");
  dbOption(restore);
  restore->add_option("file", file, "a file made by backup")->required();
  restore->callback([&] { rc = orvo::CmdRestore(db, file); });
  auto* check = app.add_subcommand(
      "check",
      "the schema version check and the integrity check (on PostgreSQL: consistency queries)");
  dbOption(check);
  check->callback([&] { rc = orvo::CmdCheck(db); });
  std::string from, to;
  auto* migrate = app.add_subcommand(
      "migrate", "copy a shop file into an empty PostgreSQL database and check the counts");
  migrate->add_option("--from", from, "shop database file")->required();
  migrate
      ->add_option("--to", to,
                   "postgresql:// address (its password from PGPASSFILE or a service file)")
      ->required();
  migrate->callback([&] { rc = orvo::CmdMigrate(from, to); });

  CLI11_PARSE(app, argc, argv);
  return rc;
}
