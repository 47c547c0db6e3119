// The admin commands of orvo-server; each prints its outcome and returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace orvo {

void BlockStopSignals();
// `serverNames`: further host names and addresses the server's certificate names.
int CmdInit(const std::string& db, const std::vector<std::string>& serverNames = {});
// A new server certificate of the shop's CA, with these further names.
int CmdServerCertificate(const std::string& db, const std::vector<std::string>& serverNames,
                         const std::string& caKey);

struct ServeOptions {
  std::string db, listen, pictures;
  std::vector<std::string> allowPlain;  // address blocks that may speak plain RPC
  int idleMinutes = 15;
  int setupSeconds = 10;
  int maxPerAddress = 32;
  int maxPerTill = 4;  // connections one till certificate may hold
  int maxConnections = 1024;
  int replaySeconds = 600;  // a retry of a till's last sale is a replay this long after it
  std::string web;          // ADDR:PORT of the back office; empty: none
};
int CmdServe(const ServeOptions& options);
int CmdImport(const std::string& db, const std::string& csvPath, bool customers,
              bool setStock = false);
int CmdExport(const std::string& db, const std::string& outPath, bool customers);
// The PIN comes from `pinArg` only when `pinFromArg` (with a warning); otherwise from a
// prompt on a terminal or one line of standard input.
int CmdSetOperator(const std::string& db, int number, const std::string& name,
                   const std::string& pinArg, bool pinFromArg, bool hidden);
int CmdSettings(const std::string& db, const std::string& name, const std::string& value, bool set);
// With a till name, the till is enrolled too and its credentials go beside orvc.cfg.
int CmdTillConfig(const std::string& db, const std::string& server, const std::string& out,
                  const std::string& till, bool withShop);
int CmdEnrolTill(const std::string& db, const std::string& name, const std::string& dir,
                 const std::string& caKey, bool replace);
int CmdTills(const std::string& db);
int CmdRevokeTill(const std::string& db, const std::string& name);
int CmdTransactions(const std::string& db, int limit, bool lines);
int CmdDemo(const std::string& dir);
// The password comes from a prompt without echo on a terminal, else one line of input.
int CmdWebUserAdd(const std::string& db, const std::string& name);
int CmdWebUsers(const std::string& db);
// Removes a back-office account; its sessions end at their next request.
int CmdWebUserRemove(const std::string& db, const std::string& name);
// A consistent copy of the shop with its keys / a copy put back / the integrity check.
int CmdBackup(const std::string& db, const std::string& out);
int CmdRestore(const std::string& db, const std::string& backup);
int CmdCheck(const std::string& db);
int CmdMigrate(const std::string& from, const std::string& to);

}  // namespace orvo
