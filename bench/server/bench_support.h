// What the server benchmarks share: the 20-line sale they commit, a started orvo-server and
// the port it names in the first line it prints, the copy of a shop with its files, and the
// machine's load.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "serverlink/record_text.h"
#include "serverlink/transaction_record.h"

namespace orvo {

constexpr int kBenchSaleLines = 20;

// A cash sale of items 1-20, one line each at 1.47, from till `computer`.
inline std::unique_ptr<TransactionRecord> BenchSale20(const std::string& computer) {
  auto sale = std::make_unique<TransactionRecord>();
  std::memset(sale.get(), 0, sizeof *sale);
  for (int i = 0; i < kBenchSaleLines; ++i) {
    sale->itemNumbers[i] = i + 1;
    WriteText(sale->descriptions[i], "Bench item " + std::to_string(i + 1));
    sale->taxable[i] = 1.25f;
    sale->tax1[i] = 0.22f;
    sale->lineTotal[i] = 1.47f;
  }
  sale->count = kBenchSaleLines;
  sale->totalTaxable = sale->subtotal = 25.0f;
  sale->totalTax1 = 4.4f;
  sale->grandTotal = sale->paidCash = 29.4f;
  sale->clerk = 1;
  WriteText(sale->paymentType, "Cash");
  WriteText(sale->time, "12:00");
  WriteText(sale->computerName, computer);
  return sale;
}

// Reads the server's first line from `fd` and closes it: "orvo-server: serving DB on
// HOST:PORT (pictures from ...)". 0 when the server stopped before it, or named no port.
inline int ServingPort(int fd) {
  FILE* in = fdopen(fd, "r");
  if (in == nullptr) {
    close(fd);
    return 0;
  }
  int port = 0;
  char line[512];
  if (std::fgets(line, sizeof line, in)) {
    const std::string text(line);
    const auto end = text.find(" (pictures");
    const auto colon = end == std::string::npos ? end : text.rfind(':', end);
    if (colon != std::string::npos) port = std::atoi(text.c_str() + colon + 1);
  }
  std::fclose(in);
  return port;
}

// Copies the shop database `from` to `to` with every file made beside it (its keys, the
// journal's key, certificates: "FROM.key" becomes "TO.key"); false when one failed.
inline bool CopyShopFiles(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  const fs::path source(from);
  const std::string name = source.filename().string();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(source.parent_path(), ec)) {
    const std::string file = e.path().filename().string();
    if (file.rfind(name, 0) != 0) continue;
    const std::string suffix = file.substr(name.size());
    if (!suffix.empty() && suffix[0] != '.') continue;  // another shop whose name starts so
    if (suffix == ".ready" || suffix == ".log" || suffix == "-wal" || suffix == "-shm") continue;
    fs::copy_file(e.path(), to + suffix, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return !ec;
}

// /proc/loadavg as it reads, for the figures' heading.
inline std::string LoadText() {
  std::ifstream in("/proc/loadavg");
  std::string s;
  std::getline(in, s);
  return s;
}

// `binary serve --db DB --listen 127.0.0.1:0 --allow-plain 127.0.0.0/8 EXTRA...` (the bench's
// tills come from loopback), its log (a line per commit) in DB.log, not in the figures; stopped
// with the object. Its standard output is the caller's to read (takeOutput).
class BenchServer {
 public:
  BenchServer(const std::string& binary, const std::string& db,
              const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {binary,     "serve",       "--db",          db,
                                     "--listen", "127.0.0.1:0", "--allow-plain", "127.0.0.0/8"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string logFile = db + ".log";
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) dup2(log, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~BenchServer() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;

  // The read end of its standard output, once (-1 after, or when it could not start).
  int takeOutput() {
    const int fd = out_;
    out_ = -1;
    return fd;
  }
  pid_t pid() const { return pid_; }
  // A line of /proc/PID/status in MiB ("VmRSS", "VmHWM").
  double memoryMiB(const char* field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field) + 1) / 1024;
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace orvo
