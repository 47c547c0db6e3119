// Runs the orvo-server program as a child process, as a shop would, and reads the port it
// reports when it serves.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvo::testing {

inline std::string ServerBinary() { return std::string(ORVO_BINARY_DIR) + "/bin/orvo-server"; }

// Runs orvo-server with `args` to the end; returns its exit code, output in `out`. `input`
// (no quotes in it) is its standard input; without it, the input is empty.
inline int RunServerCommand(const std::vector<std::string>& args, std::string* out = nullptr,
                            const std::string& input = {}) {
  std::string cmd = "printf '" + input + "' | " + ServerBinary();
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
  const int status = pclose(p);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ServerProcess {
 public:
  // Starts `orvo-server serve --db db --listen LISTEN ARGS...`; port() is 0 when it did not
  // start. Its log (standard error) goes to `logFile` when one is named.
  explicit ServerProcess(const std::string& db, const std::vector<std::string>& args = {},
                         const std::string& listen = "127.0.0.1:0", const std::string& logFile = {},
                         bool plainLoopback = true) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      if (!logFile.empty()) {
        FILE* log = std::fopen(logFile.c_str(), "a");
        if (log) dup2(fileno(log), STDERR_FILENO);
      }
      const std::string bin = ServerBinary();
      std::vector<std::string> all = {bin, "serve", "--db", db, "--listen", listen};
      all.insert(all.end(), args.begin(), args.end());
      // The tests' tills speak plain from this computer, which must be named; a test that
      // names blocks of its own (or none: `plainLoopback` false) says everything.
      if (plainLoopback && std::find(args.begin(), args.end(), "--allow-plain") == args.end())
        all.insert(all.end(), {"--allow-plain", "127.0.0.0/8", "--allow-plain", "::1/128"});
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(bin.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    char line[512];
    if (in && std::fgets(line, sizeof line, in)) {
      // "orvo-server: serving DB on HOST:PORT (pictures from ...)"
      const std::string text(line);
      const auto end = text.find(" (pictures");
      const auto colon = end == std::string::npos ? end : text.rfind(':', end);
      if (colon != std::string::npos) port_ = std::stoi(text.substr(colon + 1));
    }
    // "orvo-server: back office on https://HOST:PORT/"
    if (in && std::find(args.begin(), args.end(), "--web") != args.end() &&
        std::fgets(line, sizeof line, in)) {
      const std::string text(line);
      const auto slash = text.rfind('/');
      const auto colon = slash == std::string::npos ? slash : text.rfind(':', slash);
      if (colon != std::string::npos) webPort_ = std::atoi(text.c_str() + colon + 1);
    }
    if (in) std::fclose(in);
  }
  ~ServerProcess() { stop(SIGTERM); }
  int port() const { return port_; }
  int webPort() const { return webPort_; }  // with --web
  pid_t pid() const { return pid_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Sends `sig` and lets the process go on.
  void signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }
  // Sends `sig` and waits for the process; returns its wait status.
  int stop(int sig) {
    int status = 0;
    if (pid_ > 0) {
      kill(pid_, sig);
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    return status;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int webPort_ = 0;
};

}  // namespace orvo::testing
