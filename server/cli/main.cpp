// orvo-server: the reference Orvo server and its admin command line.
#include <CLI/CLI.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/cmd_journal.h"
#include "cli/commands.h"

namespace {

// What the command line sets; the subcommands' callbacks read it once parsing is done.
struct Args {
  // One value behind every --db option, relative to the working directory when it is a plain file
  // name. A subcommand that is not given --db leaves it at shop.db.
  std::string db = "shop.db";
  // The exit code. The chosen subcommand's callback stores its result here and main returns it
  // after parsing.
  int rc = 0;
  // Only `listen` is named, so the other members keep the defaults of ServeOptions, such as 15
  // idle minutes and 1024 connections. `db` stays empty until serve's callback fills it.
  orvo::ServeOptions so{.listen = "127.0.0.1:7135"};
  // Several subcommands share these: `name` serves set-operator, enrol-till and revoke-till, and
  // `out` serves the exports, till-config and enrol-till. That works because one run accepts a
  // single top-level subcommand, so no two of them write the same member.
  std::string csv, out, name, pin, settingName, settingValue, server, till, caKey, webUser, dir,
      file, from, to;
  std::vector<std::string> serverNames;
  int number = 0, limit = 50;
  // `withShop` starts as true because its flag is a negative one: giving --no-shop turns it off.
  bool hidden = false, pinFromArg = false, withShop = true, replace = false, lines = false;
  bool setStock = false;
};

// Binds --db of `cmd` to the one shared `a.db`. An option that is absent writes nothing, so a
// parent and its nested subcommand can both have it and the value given to either is kept.
void DbOption(Args& a, CLI::App* cmd) {
  cmd->add_option("--db", a.db, "shop database file, or a postgresql:// address")
      ->capture_default_str();
}

// Import and export of items and customers.
void AddExchangeCommands(CLI::App& app, Args& a) {
  auto* importItems =
      app.add_subcommand("import-items",
                         "add items, or set the columns the CSV file has of known ones (all or "
                         "nothing)");
  DbOption(a, importItems);
  importItems->add_option("file", a.csv, "CSV file")->required();
  importItems->add_flag("--set-stock", a.setStock,
                        "the file's stock column replaces the stock of known items (recorded as "
                        "stock adjustments); without it only new items take it");
  // The `false` selects items. `a.setStock` is passed on only here, since import-customers has no
  // such flag.
  importItems->callback([&a] { a.rc = orvo::CmdImport(a.db, a.csv, false, a.setStock); });
  auto* importCustomers = app.add_subcommand(
      "import-customers", "add or replace customers from a CSV file (all or nothing)");
  DbOption(a, importCustomers);
  importCustomers->add_option("file", a.csv, "CSV file")->required();
  // Here `true` selects customers, and the stock argument keeps its default of false.
  importCustomers->callback([&a] { a.rc = orvo::CmdImport(a.db, a.csv, true); });
  auto* exportItems = app.add_subcommand("export-items", "write every item as CSV");
  DbOption(a, exportItems);
  exportItems->add_option("--out", a.out, "file to write (default: standard output)");
  // Without --out the path is empty, which is how CmdExport learns that no file was named.
  exportItems->callback([&a] { a.rc = orvo::CmdExport(a.db, a.out, false); });
  auto* exportCustomers = app.add_subcommand("export-customers", "write every customer as CSV");
  DbOption(a, exportCustomers);
  exportCustomers->add_option("--out", a.out, "file to write (default: standard output)");
  exportCustomers->callback([&a] { a.rc = orvo::CmdExport(a.db, a.out, true); });
}

// Making a shop, and serving it with its limits.
void AddInitAndServe(CLI::App& app, Args& a) {
  auto* init = app.add_subcommand("init", "make a new shop database with default settings");
  DbOption(a, init);
  // One text for init and server-certificate, which both fill `a.serverNames`, so that their help
  // cannot drift apart.
  const char* kServerNameHelp =
      "a further host name or address the server's certificate names (beside this computer's "
      "name, localhost, 127.0.0.1 and ::1)";
  // The target is a vector, so the option takes more than one name: `--server-name a b` and a
  // repeated --server-name both add to the list.
  init->add_option("--server-name", a.serverNames, kServerNameHelp);
  init->callback([&a] { a.rc = orvo::CmdInit(a.db, a.serverNames); });
  auto* certificate =
      app.add_subcommand("server-certificate",
                         "give the server a new certificate of the shop's CA (tills keep theirs)");
  DbOption(a, certificate);
  certificate->add_option("--server-name", a.serverNames, kServerNameHelp);
  certificate->add_option("--ca-key", a.caKey,
                          "the CA key, when it is kept away from the database");
  // `a.caKey` is empty unless --ca-key was given; enrol-till uses the same member in the same way.
  certificate->callback([&a] { a.rc = orvo::CmdServerCertificate(a.db, a.serverNames, a.caKey); });

  auto* serve = app.add_subcommand(
      "serve", "answer the tills (loopback unless --listen names another address)");
  DbOption(a, serve);
  // The default shown in the help is read from `a.so.listen` at this moment, so Args must hold its
  // defaults before the options are registered. The same goes for each capture_default_str below.
  serve->add_option("--listen", a.so.listen, "ADDR:PORT to listen on (port 0 picks a free one)")
      ->capture_default_str();
  serve->add_option("--pictures", a.so.pictures,
                    "picture folder (default: 'pictures' beside the database)");
  serve->add_option("--allow-plain", a.so.allowPlain,
                    "address block (CIDR) whose clients may speak plain RPC without TLS; "
                    "loopback only when named (127.0.0.1/32)");
  serve->add_option("--idle-minutes", a.so.idleMinutes, "close an association idle this long")
      ->capture_default_str();
  serve
      ->add_option("--setup-seconds", a.so.setupSeconds,
                   "a connection must finish TLS and bind within this time")
      ->capture_default_str();
  serve
      ->add_option("--max-per-till", a.so.maxPerTill,
                   "connections one till certificate may hold (its quietest gives way)")
      ->capture_default_str();
  serve
      ->add_option("--max-per-address", a.so.maxPerAddress, "connections one peer address may hold")
      ->capture_default_str();
  serve->add_option("--max-connections", a.so.maxConnections, "connections in all")
      ->capture_default_str();
  // The range check runs during parsing: 0 or 86401 ends the program with a usage error before
  // CmdServe is called, while 1 and 86400 are accepted.
  serve
      ->add_option("--replay-time", a.so.replaySeconds,
                   "seconds after which a till's retry of its last sale is no longer a replay")
      ->check(CLI::Range(1, 86400))
      ->capture_default_str();
  serve->add_option("--web", a.so.web,
                    "also serve the back office over HTTPS on ADDR:PORT (port 0 picks a free "
                    "one; loopback unless an address is given)");
  // The shared --db option writes `a.db`, but CmdServe reads the path from its options, so it is
  // copied over first. Without the copy the server would be given an empty database name.
  serve->callback([&a] {
    a.so.db = a.db;
    a.rc = orvo::CmdServe(a.so);
  });
}

// Operators and shop settings.
void AddPeopleAndSettings(CLI::App& app, Args& a) {
  auto* setOperator = app.add_subcommand(
      "set-operator",
      "add or change an operator (number 1-99); the PIN of 1-9 digits is asked for, or read "
      "from standard input");
  DbOption(a, setOperator);
  // Positionals are filled in the order they are added, so number, name and pin must stay in this
  // order. `set-operator 7 Ann` leaves the PIN empty.
  setOperator->add_option("number", a.number, "operator number 1-99")->required();
  setOperator->add_option("name", a.name, "operator name")->required();
  // Accepted by the parser even without --pin-from-arg. Both the text and the flag go to
  // CmdSetOperator, which uses the argument only when the flag is set.
  setOperator->add_option("pin", a.pin, "the PIN, only with --pin-from-arg");
  setOperator->add_flag("--pin-from-arg", a.pinFromArg,
                        "take the PIN from the command line (other users can see it)");
  setOperator->add_flag("--hidden", a.hidden, "leave the operator out of the logon list");
  setOperator->callback(
      [&a] { a.rc = orvo::CmdSetOperator(a.db, a.number, a.name, a.pin, a.pinFromArg, a.hidden); });

  auto* settings =
      app.add_subcommand("settings", "list the shop settings, or set one: settings NAME VALUE");
  DbOption(a, settings);
  settings->add_option("name", a.settingName, "setting to change");
  settings->add_option("value", a.settingValue, "its new value");
  // Whether a value was given is asked of the parser, not judged by an empty string: `settings
  // NAME` shows, while `settings NAME ""` sets an empty value. `settings` is captured by value
  // because the local pointer is gone when the callback runs; the App it points to is owned by
  // `app`.
  settings->callback([&a, settings] {
    a.rc = orvo::CmdSettings(a.db, a.settingName, a.settingValue, settings->count("value") > 0);
  });
}

// Till configuration, enrolment and revocation.
void AddTillCommands(CLI::App& app, Args& a) {
  auto* tillConfig = app.add_subcommand(
      "till-config", "write a till's orvc.cfg that contacts this server at its first start");
  // Not made with DbOption because the help differs: here the database is a source of settings. It
  // still binds the shared `a.db`.
  tillConfig->add_option("--db", a.db, "shop database whose settings the file starts with")
      ->capture_default_str();
  tillConfig->add_option("--server", a.server, "HOST:PORT of the server as the till reaches it")
      ->required();
  tillConfig->add_option("--out", a.out, "DIR/orvc.cfg to write")->required();
  // The leading `!` makes this a negative flag: `--no-shop` stores false in `withShop`, and
  // leaving it out keeps true.
  tillConfig->add_flag("!--no-shop", a.withShop,
                       "use default settings instead of the shop database's");
  // Left out, the name is empty and only the configuration is asked for.
  tillConfig->add_option("--till", a.till,
                         "enrol the till under this name and put its credentials beside the file");
  tillConfig->callback(
      [&a] { a.rc = orvo::CmdTillConfig(a.db, a.server, a.out, a.till, a.withShop); });

  auto* enrol = app.add_subcommand(
      "enrol-till", "give a till its certificate: writes till.pem, till-key.pem and shop-ca.pem");
  DbOption(a, enrol);
  enrol->add_option("name", a.name, "the till's name (letters, digits, - _ .)")->required();
  // A folder here, while till-config's --out names a file; both are kept in `a.out`.
  enrol->add_option("--out", a.out, "the till's folder")->required();
  enrol->add_option("--ca-key", a.caKey, "the CA key, when it is kept away from the database");
  enrol->add_flag("--replace", a.replace, "enrol again: a new certificate, the old one stops");
  enrol->callback([&a] { a.rc = orvo::CmdEnrolTill(a.db, a.name, a.out, a.caKey, a.replace); });
  auto* tills = app.add_subcommand("tills", "list the enrolled and revoked tills");
  DbOption(a, tills);
  tills->callback([&a] { a.rc = orvo::CmdTills(a.db); });
  auto* revoke =
      app.add_subcommand("revoke-till", "refuse a till from now on and close its open connections");
  DbOption(a, revoke);
  revoke->add_option("name", a.name, "the till's name")->required();
  revoke->callback([&a] { a.rc = orvo::CmdRevokeTill(a.db, a.name); });
}

// The transaction list and the back-office accounts.
void AddRecordCommands(CLI::App& app, Args& a) {
  auto* transactions =
      app.add_subcommand("transactions", "list the newest committed sales and refunds");
  DbOption(a, transactions);
  // The default is 50 from Args; `--limit 0` replaces it and lists everything.
  transactions->add_option("--limit", a.limit, "how many (0 = all)")->capture_default_str();
  transactions->add_flag("--lines", a.lines, "show each transaction's lines");
  transactions->callback([&a] { a.rc = orvo::CmdTransactions(a.db, a.limit, a.lines); });

  auto* webUsers = app.add_subcommand(
      "web-user", "back-office accounts: web-user add NAME, web-user remove NAME");
  // Zero is allowed so that a bare `web-user` is a valid command, which lists the accounts; at
  // most one of add and remove may follow.
  webUsers->require_subcommand(0, 1);
  DbOption(a, webUsers);
  auto* webUserAdd = webUsers->add_subcommand(
      "add", "add a back-office user or give one a new password (read from standard input)");
  // With --db on both levels, `web-user --db X add NAME` and `web-user add NAME --db X` reach the
  // same database.
  DbOption(a, webUserAdd);
  webUserAdd->add_option("name", a.webUser, "user name")->required();
  webUserAdd->callback([&a] { a.rc = orvo::CmdWebUserAdd(a.db, a.webUser); });
  auto* webUserRemove = webUsers->add_subcommand("remove", "remove a back-office user");
  DbOption(a, webUserRemove);
  webUserRemove->add_option("name", a.webUser, "user name")->required();
  webUserRemove->callback([&a] { a.rc = orvo::CmdWebUserRemove(a.db, a.webUser); });
  // A parent's callback runs as well when a nested subcommand was used, after the nested one.
  // Without the test, `web-user add NAME` would go on to list the accounts and overwrite its exit
  // code with that of the list.
  webUsers->callback([&a, webUsers] {
    if (webUsers->get_subcommands().empty()) a.rc = orvo::CmdWebUsers(a.db);
  });
}

// Demo, backup, restore, check and migrate.
void AddMaintenanceCommands(CLI::App& app, Args& a) {
  auto* demo = app.add_subcommand("demo", "make the demo shop in a new folder DIR");
  // The demo takes a folder and no --db, so the default shop.db plays no part in it.
  demo->add_option("dir", a.dir, "folder to make")->required();
  demo->callback([&a] { a.rc = orvo::CmdDemo(a.dir); });

  auto* backup = app.add_subcommand(
      "backup", "copy the shop and its keys into FILE (owner-only) while the server runs");
  DbOption(a, backup);
  backup->add_option("file", a.file, "the backup file to make (must not exist)")->required();
  backup->callback([&a] { a.rc = orvo::CmdBackup(a.db, a.file); });
  auto* restore = app.add_subcommand(
      "restore", "put a backup back in place of the shop (the server must be stopped)");
  DbOption(a, restore);
  restore->add_option("file", a.file, "a file made by backup")->required();
  restore->callback([&a] { a.rc = orvo::CmdRestore(a.db, a.file); });
  auto* check = app.add_subcommand(
      "check",
      "the schema version check and the integrity check (on PostgreSQL: consistency queries)");
  DbOption(a, check);
  check->callback([&a] { a.rc = orvo::CmdCheck(a.db); });
  auto* migrate = app.add_subcommand(
      "migrate", "copy a shop file into an empty PostgreSQL database and check the counts");
  // Both ends are required and kept apart from `a.db`: a migration has no default, so forgetting
  // --from cannot quietly pick the shop.db of the working directory.
  migrate->add_option("--from", a.from, "shop database file")->required();
  migrate
      ->add_option("--to", a.to,
                   "postgresql:// address (its password from PGPASSFILE or a service file)")
      ->required();
  migrate->callback([&a] { a.rc = orvo::CmdMigrate(a.from, a.to); });
}

}  // namespace

// Process-wide setup comes first, then the subcommands are registered, then parsing runs the
// chosen one's callback. The whole command, including serve, therefore runs inside the parse step.
int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A few malloc arenas, not one per busy thread: a server with a thread per till would
  // otherwise keep the scattered memory of every rush, which no trim gives back.
  mallopt(M_ARENA_MAX, 8);
#endif
  orvo::BlockStopSignals();  // before any thread starts, so that serve can wait for them
  CLI::App app{"orvo-server: the Orvo shop server (SQLite or PostgreSQL) and its admin commands"};
  // Exactly one subcommand: none at all is a usage error. The shared members of Args depend on
  // this.
  app.require_subcommand(1);
  // The options and callbacks hold references to this object, so it must live until parsing has
  // ended.
  Args a;
  // The functions need one common signature, or the list has no single type to loop over. Their
  // order is the order in which the help lists the subcommands.
  for (auto add : {AddInitAndServe, AddExchangeCommands, AddPeopleAndSettings, AddTillCommands,
                   AddRecordCommands, AddMaintenanceCommands})
    add(app, a);
  // Args is private to this file, so the journal commands get only the exit code to write to.
  orvo::AddJournalCommands(app, a.rc);
  // On a usage error or --help this macro prints the text and returns from main with the parser's
  // own code; the line below is reached only after a normal parse.
  CLI11_PARSE(app, argc, argv);
  return a.rc;
}
