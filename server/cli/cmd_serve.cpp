// serve: the shop server on the RPC runtime until SIGINT or SIGTERM.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>

#include "admin/shop_backup.h"
#include "admin/shop_tls.h"
#include "cli/commands.h"
#include "platform/base/coding.h"
#include "platform/rpc/rpc_server.h"
#include "serverlink/operations.h"
#include "service/shop_service.h"
#include "service/till_registry.h"
#include "store/pg_db.h"
#include "web/back_office.h"

namespace orvo {
namespace {

// "host:port", "[v6]:port" or ":port"/"port" (loopback).
bool SplitListen(const std::string& listen, std::string& host, std::uint16_t& port) {
  std::string portText;
  if (!listen.empty() && listen.front() == '[') {
    const auto close = listen.find("]:");
    if (close == std::string::npos) return false;
    // In "[::1]:8443" the closing bracket is at index 4: three characters from index 1 are the
    // host, and the port starts at index 6, past "]:".
    host = listen.substr(1, close - 1);
    portText = listen.substr(close + 2);
  } else {
    const auto colon = listen.rfind(':');
    host = colon == std::string::npos ? "127.0.0.1" : listen.substr(0, colon);
    portText = colon == std::string::npos ? listen : listen.substr(colon + 1);
    if (host.empty()) host = "127.0.0.1";
  }
  // Five digits at most keep the sum below at 99999 or less, so it cannot overflow before it is
  // compared with 65535. Port 0 passes and leaves the choice to the system.
  if (portText.empty() || portText.size() > 5) return false;
  unsigned value = 0;
  for (char ch : portText) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + static_cast<unsigned>(ch - '0');
  }
  if (value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// "/srv/shop.db" gives "/srv" and a bare "shop.db" gives ".". For "/shop.db" the result is empty,
// which still works for CmdServe because it appends "/pictures".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// True when standard error is the systemd journal's stream, which stamps each line itself.
bool StderrIsJournal() {
  // systemd sets the variable to the device and inode of the journal stream. Child processes
  // inherit it even when their standard error goes elsewhere, so its presence alone proves nothing
  // and the numbers are compared with the real descriptor.
  const char* stream = std::getenv("JOURNAL_STREAM");
  struct stat st {};
  if (!stream || ::fstat(STDERR_FILENO, &st) != 0) return false;
  return std::string(stream) == std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// One line per event on standard error, with the UTC time unless the journal adds its own.
void LogLine(const std::string& line) {
  // The RPC server, the shop and the back office all get this function as their log, so calls may
  // come from several threads. The lock keeps each line whole, and the journal test is made once,
  // on the first call.
  static std::mutex mu;
  static const bool journal = StderrIsJournal();
  if (journal) {
    std::lock_guard lock(mu);
    std::fprintf(stderr, "orvo-server: %s\n", line.c_str());
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::lock_guard lock(mu);
  std::fprintf(stderr, "%s orvo-server: %s\n", stamp, line.c_str());
}

// The commits, with the till that sent them: who sold what is on record.
void LogCommit(const rpc::RpcCall& call, const Status& outcome, ByteSpan stubOut) {
  const auto op = static_cast<Op>(call.opnum);
  if (op != Op::kCommitSale && op != Op::kCommitRefund) return;
  const std::string what = op == Op::kCommitSale ? "sale" : "refund";
  const std::string who = call.tillName.empty() ? "plain link " + std::string(call.peer)
                                                : "till \"" + std::string(call.tillName) + "\" (" +
                                                      std::string(call.peer) + ")";
  if (!outcome.ok() || stubOut.size() < 4) {
    LogLine(what + " from " + who + " failed: " + outcome.message());
    return;
  }
  const auto answer = static_cast<std::int32_t>(LoadU32(stubOut.data() + stubOut.size() - 4));
  if (answer >= answer::kNumberOffset && ShopServer::AnsweredAsReplay()) return;  // logged once
  if (answer >= answer::kNumberOffset)
    LogLine(what + " from " + who + " stored as number " +
            std::to_string(answer - answer::kNumberOffset));
  else
    LogLine(what + " from " + who + " refused with code " + std::to_string(answer));
}

// Room for every connection the limits allow, and the database's files beside them.
void AllowDescriptorsFor(std::size_t connections) {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return;
  // For 1000 connections this asks for 1256 descriptors.
  const rlim_t want = static_cast<rlim_t>(connections) + 256;
  if (r.rlim_cur >= want) return;
  // Only the soft limit is raised, and no further than the hard one, which a process may do
  // without special rights. Falling short is logged and does not stop the start.
  r.rlim_cur = std::min(want, r.rlim_max);
  if (::setrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur < want)
    LogLine("only " + std::to_string(r.rlim_cur) + " file descriptors are allowed: fewer than " +
            std::to_string(connections) + " connections can be served at once");
}

// The enrolled tills need no reload: the registry reads them at every admission.
void Reload(const std::string& db, rpc::RpcServer& server) {
  if (!HasShopTls(db)) {
    LogLine("reload: the shop has no certificates; nothing to reload");
    return;
  }
  // The new files are loaded completely before the server is touched, so a broken or mismatched
  // certificate leaves the one in use in place.
  auto context = tls::TlsContext::Load(tls::TlsContext::Role::kServer,
                                       ShopTlsFiles::For(db).serverCredentials());
  if (!context.ok()) {
    LogLine("reload: kept the certificate in use: " + context.status().message());
    return;
  }
  server.replaceTls(*context);
  LogLine("reloaded the server certificate; " + std::to_string(server.connectionCount()) +
          " connection(s) kept");
}

// SIGINT, SIGTERM and SIGHUP, blocked before any thread starts so that every thread leaves
// them to the loop of WaitForStop.
sigset_t BlockServeSignals() {
  sigset_t waited;
  sigemptyset(&waited);
  sigaddset(&waited, SIGINT);
  sigaddset(&waited, SIGTERM);
  sigaddset(&waited, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &waited, nullptr);
  return waited;
}

// The address and the connection limits of the options; false (said on standard error) when
// one is malformed.
bool ReadListenAndLimits(const ServeOptions& o, std::string& host, std::uint16_t& port,
                         rpc::RpcServerOptions& rpcOptions) {
  if (!SplitListen(o.listen, host, port)) {
    std::cerr << "orvo-server: --listen wants ADDR:PORT, not \"" << o.listen << "\"\n";
    return false;
  }
  for (const std::string& text : o.allowPlain) {
    auto block = rpc::AddressBlock::Parse(text);
    if (!block) {
      std::cerr << "orvo-server: --allow-plain wants an address block such as 192.168.1.0/24, "
                   "not \""
                << text << "\"\n";
      return false;
    }
    rpcOptions.plainAllowed.push_back(*block);
  }
  if (o.idleMinutes < 1 || o.setupSeconds < 1 || o.maxPerAddress < 1 || o.maxConnections < 1 ||
      o.maxPerTill < 1) {
    std::cerr << "orvo-server: the limits must be at least 1\n";
    return false;
  }
  rpcOptions.idleTimeout = std::chrono::minutes(o.idleMinutes);
  rpcOptions.setupTimeout = std::chrono::seconds(o.setupSeconds);
  rpcOptions.maxPerAddress = static_cast<std::size_t>(o.maxPerAddress);
  rpcOptions.maxPerTill = static_cast<std::size_t>(o.maxPerTill);
  rpcOptions.maxConnections = static_cast<std::size_t>(o.maxConnections);
  rpcOptions.log = LogLine;
  return true;
}

// With the shop's certificates: TLS and the enrolled tills' admission (`tills` is set).
// Without: plain connections only. False (said on standard error) when they cannot be read.
bool SetUpTls(const std::string& db, rpc::RpcServerOptions& rpcOptions,
              std::unique_ptr<TillRegistry>& tills) {
  if (!HasShopTls(db)) {
    LogLine("the shop has no certificates (run init --db " + db +
            "): only plain connections from the --allow-plain blocks are taken");
    return true;
  }
  auto context = tls::TlsContext::Load(tls::TlsContext::Role::kServer,
                                       ShopTlsFiles::For(db).serverCredentials());
  if (!context.ok()) {
    std::cerr << "orvo-server: " << context.status().message() << "\n";
    return false;
  }
  auto registry = TillRegistry::Open(db);
  if (!registry.ok()) {
    std::cerr << "orvo-server: " << registry.status().message() << "\n";
    return false;
  }
  tills = std::move(registry).value();
  rpcOptions.tls = *context;
  rpcOptions.admit = [registry = tills.get()](const rpc::TlsPeer& peer) {
    return registry->admit(peer);
  };
  return true;
}

// A till revoked while the server runs loses its open connections at once.
void CloseRevokedTills(TillRegistry& tills, rpc::RpcServer& server) {
  tills.watch([&server](const std::set<std::string>& gone) {
    const std::size_t n = server.closeTillConnections(
        [&gone](std::string_view name) { return gone.count(std::string(name)) > 0; });
    for (const std::string& name : gone)
      LogLine("till \"" + name + "\" is no longer enrolled; its connections are closed");
    if (n > 0) LogLine("closed " + std::to_string(n) + " connection(s) of revoked tills");
  });
}

// The back office of --web; the exit code when it cannot start (`started` stays empty),
// 0 otherwise. `shown` is its host as a URL writes it.
int StartBackOffice(const ServeOptions& o, TillRegistry* tills, rpc::RpcServer& server,
                    ShopServer& shop, std::unique_ptr<web::BackOffice>& started,
                    std::string& shown) {
  web::BackOfficeOptions wo;
  wo.database = o.db;
  wo.shop = &shop;
  if (!SplitListen(o.web, wo.host, wo.port)) {
    std::cerr << "orvo-server: --web wants ADDR:PORT, not \"" << o.web << "\"\n";
    return 2;
  }
  wo.log = LogLine;
  if (tills) wo.tillsLastSeen = [tills] { return tills->lastSeen(); };
  wo.tillsConnected = [&server] { return server.connectedTills(); };
  auto office = web::BackOffice::Start(wo);
  if (!office.ok()) {
    std::cerr << "orvo-server: the back office cannot start: " << office.status().message() << "\n";
    return 1;
  }
  started = std::move(office).value();
  shown = wo.host.find(':') != std::string::npos ? "[" + wo.host + "]" : wo.host;
  return 0;
}

// SIGHUP reloads what the server reads from files (its certificate, the enrolled tills)
// and keeps every connection; SIGINT and SIGTERM return.
void WaitForStop(const sigset_t& waited, const std::string& db, rpc::RpcServer& server) {
  for (;;) {
    int signal = 0;
    sigwait(&waited, &signal);
    if (signal != SIGHUP) return;
    Reload(db, server);
  }
}

}  // namespace

int CmdServe(const ServeOptions& o) {
  const sigset_t waited = BlockServeSignals();
  std::string host;
  std::uint16_t port = 0;
  rpc::RpcServerOptions rpcOptions;
  if (!ReadListenAndLimits(o, host, port, rpcOptions)) return 2;
  AllowDescriptorsFor(rpcOptions.maxConnections);

  ShopServer::Options options{
      o.db, o.pictures.empty() ? FolderOf(ShopFilesBase(o.db)) + "/pictures" : o.pictures};
  options.replayWindow = std::chrono::seconds(o.replaySeconds);
  options.log = LogLine;
  SetDatabaseLog(LogLine);
  auto shop = ShopServer::open(options);
  if (!shop.ok()) {
    std::cerr << "orvo-server: " << shop.status().message() << "\n";
    return 1;
  }
  // One server per shop, and no restore under a running one.
  auto hold = ShopHold::Take(o.db);
  if (!hold.ok()) {
    std::cerr << "orvo-server: " << hold.status().message() << "\n";
    return 1;
  }
  std::unique_ptr<TillRegistry> tills;
  if (!SetUpTls(o.db, rpcOptions, tills)) return 1;
  ShopService service(**shop);
  rpc::RpcServer server(rpcOptions);
  ServeOrvo(server, service, LogCommit);
  auto bound = server.listen(host, port);
  if (!bound.ok()) {
    std::cerr << "orvo-server: cannot listen on " << o.listen << ": " << bound.status().message()
              << "\n";
    return 1;
  }
  if (tills) CloseRevokedTills(*tills, server);
  std::unique_ptr<web::BackOffice> backOffice;
  std::string webHost;
  if (!o.web.empty()) {
    if (int rc = StartBackOffice(o, tills.get(), server, **shop, backOffice, webHost); rc != 0)
      return rc;
  }
  std::printf("orvo-server: serving %s on %s:%u (pictures from %s)\n", o.db.c_str(), host.c_str(),
              static_cast<unsigned>(*bound), options.pictureFolder.c_str());
  if (backOffice) {
    std::printf("orvo-server: back office on https://%s:%u/\n", webHost.c_str(),
                static_cast<unsigned>(backOffice->port()));
  }
  std::fflush(stdout);

  WaitForStop(waited, o.db, server);
  if (backOffice) backOffice->stop();
  if (tills) tills->stop();
  server.stop();
  std::printf("orvo-server: stopped\n");
  return 0;
}

}  // namespace orvo
