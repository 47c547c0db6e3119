// Replacing a logo picture whole or not at all.
#include "printing/logo_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace orvo {

namespace {

// Copies the source into a temporary file beside the target, flushes it to disk and renames it
// over the target. Until the rename the target is untouched, and a failure after the temporary
// file was created removes that file again. The error texts are built from errno, so they are made
// before the clean-up calls that could change it.
std::string Why(const char* what, const std::filesystem::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

// Copies all of `in` to `out`; false on any read or write failure.
bool CopyAll(int in, int out) {
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than asked, so the loop goes on from the first unwritten byte.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

}  // namespace

Status ReplaceFile(const std::filesystem::path& source, const std::filesystem::path& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Status::IoError(Why("cannot open", source));
  std::string tmpl =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp puts the name it chose into tmpl, which the later rename needs. Sharing the target's
  // folder keeps that rename within one file system.
  const int out = ::mkstemp(tmpl.data());
  if (out < 0) {
    const Status s = Status::IoError(Why("cannot create a file beside", target));
    ::close(in);
    return s;
  }
  const bool copied = CopyAll(in, out);
  ::close(in);
  const bool flushed = copied && ::fsync(out) == 0;
  const bool closed = ::close(out) == 0;
  if (!copied || !flushed || !closed) {
    const Status s = Status::IoError(Why("cannot copy", source));
    ::unlink(tmpl.c_str());
    return s;
  }
  ::chmod(tmpl.c_str(), 0644);
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    const Status s = Status::IoError(Why("cannot replace", target));
    ::unlink(tmpl.c_str());
    return s;
  }
  return Status::Ok();
}

}  // namespace orvo
