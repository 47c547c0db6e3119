// serve: the shop server on the RPC runtime until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <iostream>

#include "cli/commands.h"
#include "platform/rpc/rpc_server.h"
#include "service/shop_service.h"

namespace orvo {
namespace {

// "host:port", "[v6]:port" or ":port"/"port" (loopback).
bool SplitListen(const std::string& listen, std::string& host, std::uint16_t& port) {
  std::string portText;
  if (!listen.empty() && listen.front() == '[') {
    const auto close = listen.find("]:");
    if (close == std::string::npos) return false;
    host = listen.substr(1, close - 1);
    portText = listen.substr(close + 2);
  } else {
    const auto colon = listen.rfind(':');
    host = colon == std::string::npos ? "127.0.0.1" : listen.substr(0, colon);
    portText = colon == std::string::npos ? listen : listen.substr(colon + 1);
    if (host.empty()) host = "127.0.0.1";
  }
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

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int CmdServe(const std::string& db, const std::string& listen, const std::string& pictures) {
  std::string host;
  std::uint16_t port = 0;
  if (!SplitListen(listen, host, port)) {
    std::cerr << "orvo-server: --listen wants ADDR:PORT, not \"" << listen << "\"\n";
    return 2;
  }
  ShopServer::Options options{db, pictures.empty() ? FolderOf(db) + "/pictures" : pictures};
  auto shop = ShopServer::open(options);
  if (!shop.ok()) {
    std::cerr << "orvo-server: " << shop.status().message() << "\n";
    return 1;
  }
  ShopService service(**shop);
  rpc::RpcServer server;
  ServeOrvo(server, service);
  auto bound = server.listen(host, port);
  if (!bound.ok()) {
    std::cerr << "orvo-server: cannot listen on " << listen << ": " << bound.status().message()
              << "\n";
    return 1;
  }
  std::printf("orvo-server: serving %s on %s:%u (pictures from %s)\n", db.c_str(), host.c_str(),
              static_cast<unsigned>(*bound), options.pictureFolder.c_str());
  std::fflush(stdout);

  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  int signal = 0;
  sigwait(&set, &signal);
  server.stop();
  std::printf("orvo-server: stopped\n");
  return 0;
}

}  // namespace orvo
