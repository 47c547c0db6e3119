// Writes a throw-away CUPS configuration with a capturing backend and runs cupsd on it.
#include "private_cupsd.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace orvo {

namespace fs = std::filesystem;

namespace {

// Runs a scheduler of its own in a new folder under /tmp and hands back the documents it received.
// start() writes the configuration and a small backend script, forks cupsd and waits until its
// socket answers. Each print job then passes through the backend, which stores it as a file named
// after queue and job id, and jobs() polls the folder for those files. Shared() keeps one instance
// for the whole process, and stop() ends the daemon and deletes the folder.
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kCupsServerBin = "/usr/lib/cups";

// Closes the stream before testing it, so that an error in the final flush is noticed too. By
// default only the owner can read and write the file.
bool Write(const fs::path& p, const std::string& text,
           fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  if (!f) return false;
  std::error_code ec;
  fs::permissions(p, perms, ec);
  return !ec;
}

bool CanConnect(const fs::path& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Copies at most one byte less than the array holds, so the zeroed address keeps its terminator.
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Whether a program in the folder can be run (a temporary folder may be mounted noexec).
bool RunsHere(const fs::path& program) {
  // Works because the backend script, when run without arguments, prints one line and exits with
  // 0. If the exec fails, the child leaves with 127 through _exit, which skips the exit handlers
  // inherited from the test process.
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The backend keeps every job as <queue>-<job id>.job in the folder of its device URI.
constexpr const char* kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Job capture"'; exit 0; }
out="${DEVICE_URI#capture:}-$1.job"
if [ -n "$6" ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi || exit 1
mv "$out.part" "$out"
)";

}  // namespace

// Each failure returns a sentence for the skip message, and success an empty string. CUPS_SERVER
// is set only once the socket has answered, so a failed start leaves the environment as it was.
std::string PrivateCupsd::start(const std::vector<std::string>& queues) {
  if (::access(kCupsd, X_OK) != 0) return "cupsd is not installed";
  char tmpl[] = "/tmp/orvo-cupsd-XXXXXX";
  // mkdtemp fills in the X characters in place, so dir_ can only be taken from tmpl afterwards.
  if (!::mkdtemp(tmpl)) return "no temporary folder";
  dir_ = tmpl;
  const fs::path sock = dir_ / "cups.sock";
  std::error_code ec;
  for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "bin/backend"}) {
    fs::create_directories(dir_ / sub, ec);
  }
  // ServerBin names a single folder, so the installed helpers are linked in beside the private
  // backend folder.
  for (const char* sub : {"filter", "daemon", "cgi-bin", "monitor", "notifier"}) {
    fs::create_directory_symlink(fs::path(kCupsServerBin) / sub, dir_ / "bin" / sub, ec);
  }
  const std::string d = dir_.string();
  bool ok =
      Write(dir_ / "cupsd.conf",
            "Listen " + sock.string() +
                "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  ok = ok && Write(dir_ / "cups-files.conf",
                   "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nTempDir " + d +
                       "/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nErrorLog " + d +
                       "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                       "/log/page_log\nServerBin " + d + "/bin\nDataDir /usr/share/cups\n");
  // For queue Kitchen the device URI ends in /out/Kitchen, and the backend turns job 7 into
  // out/Kitchen-7.job. The first queue gets the DefaultPrinter tag.
  std::ostringstream printers;
  for (std::size_t i = 0; i < queues.size(); ++i) {
    printers << (i == 0 ? "<DefaultPrinter " : "<Printer ") << queues[i] << ">\nInfo " << queues[i]
             << "\nMakeModel Capture\nDeviceURI capture:" << d << "/out/" << queues[i]
             << "\nState Idle\nAccepting Yes\nShared No\n</"
             << (i == 0 ? "DefaultPrinter" : "Printer") << ">\n";
  }
  ok = ok && Write(dir_ / "printers.conf", printers.str());
  // The script needs the execute bit. It writes to a .part name and renames it when complete, so
  // jobs(), which accepts only .job files, does not pick up half a document.
  ok = ok && Write(dir_ / "bin/backend/capture", kBackend, fs::perms::owner_all);
  if (!ok) return "cannot write the cupsd configuration in " + d;
  if (!RunsHere(dir_ / "bin/backend/capture")) return "programs cannot be run from " + d;

  // These strings must outlive argv, which only points into them.
  const std::string conf = d + "/cupsd.conf";
  const std::string files = d + "/cups-files.conf";
  const char* argv[] = {kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  const std::string errors = d + "/log/stderr";
  // Taken before the fork so that the child can compare it with its current parent.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) {
    pid_ = -1;
    return "cupsd cannot be started";
  }
  if (pid_ == 0) {
    // The scheduler goes when the test process goes, however it ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would ever come; a changed parent id
    // reveals that case.
    if (::getppid() != parent) ::_exit(1);
    const int out = ::open("/dev/null", O_WRONLY);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) ::dup2(out, 1);
    if (err >= 0) ::dup2(err, 2);
    ::execv(kCupsd, const_cast<char**>(argv));
    ::_exit(127);
  }
  // Allows 250 tries with pauses of 20 ms, about five seconds, and gives up early if the daemon
  // has exited.
  for (int i = 0; i < 250 && !CanConnect(sock); ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has already collected the process, so its id must be forgotten or stop() could
      // signal an unrelated process.
      pid_ = -1;
      return "cupsd stopped at once (see " + d + "/log)";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!CanConnect(sock)) return "cupsd does not answer on " + sock.string();
  ::setenv("CUPS_SERVER", sock.c_str(), 1);
  return {};
}

// A count of 0 returns at once with whatever is there, which callers use to count earlier jobs.
// When the time runs out, the result may hold fewer than `count` documents.
std::vector<std::string> PrivateCupsd::jobs(const std::string& queue, std::size_t count,
                                            std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<std::pair<long, fs::path>> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_ / "out", ec)) {
      const std::string name = e.path().filename().string();
      const std::string prefix = queue + "-";
      if (name.rfind(prefix, 0) != 0 || e.path().extension() != ".job") continue;
      // atol stops at the dot, so "Kitchen-12.job" gives 12. Sorting by number puts job 9 before
      // job 12, which sorting by name would not.
      found.emplace_back(std::atol(name.c_str() + prefix.size()), e.path());
    }
    if (found.size() >= count || std::chrono::steady_clock::now() >= until) {
      std::sort(found.begin(), found.end());
      std::vector<std::string> out;
      for (const auto& f : found) {
        std::ifstream in(f.second, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      return out;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

namespace {
PrivateCupsd* g_shared = nullptr;
void StopShared() {
  delete g_shared;
  g_shared = nullptr;
}
}  // namespace

// Even a failed start is kept and not tried again; its reason stays in failure_ for every later
// caller. The exit handler deletes the instance, which stops the daemon when the process exits
// normally.
PrivateCupsd& PrivateCupsd::Shared() {
  if (!g_shared) {
    g_shared = new PrivateCupsd;
    g_shared->failure_ = g_shared->start({"Receipts", "Kitchen"});
    std::atexit(StopShared);
  }
  return *g_shared;
}

// Waits for the daemon to end before deleting the folder it writes to. Resetting pid_ and dir_
// makes a second call do nothing.
void PrivateCupsd::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    dir_.clear();
  }
}

PrivateCupsd::~PrivateCupsd() { stop(); }

}  // namespace orvo
