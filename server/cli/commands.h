// The admin commands of orvo-server; each prints its outcome and returns the exit code.
#pragma once

#include <string>

namespace orvo {

void BlockStopSignals();
int CmdInit(const std::string& db);
int CmdServe(const std::string& db, const std::string& listen, const std::string& pictures);
int CmdImport(const std::string& db, const std::string& csvPath, bool customers);
int CmdExport(const std::string& db, const std::string& outPath, bool customers);
int CmdSetOperator(const std::string& db, int number, const std::string& name,
                   const std::string& pin, bool hidden);
int CmdSettings(const std::string& db, const std::string& name, const std::string& value, bool set);
int CmdTillConfig(const std::string& db, const std::string& server, const std::string& out);
int CmdTransactions(const std::string& db, int limit, bool lines);
int CmdDemo(const std::string& dir);

}  // namespace orvo
