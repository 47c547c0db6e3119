// Temporary file, fsync, rename, fsync of the folder.
#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace orvo {
namespace {

// Replaces a file by filling a temporary sibling and renaming it over the target. Permissions,
// content and the flush to disk are all settled before the rename, so the target name leads to
// either the old file or the finished new one. Once the temporary file is open, a failure up to
// and including the rename removes it and is reported through Fail.
Status Fail(const std::string& what, const std::filesystem::path& p, int err) {
  return Status::IoError(what + " " + p.string() + ": " + std::strerror(err));
}

// A write may take only part of the data, say 10 of 16 bytes, so the loop moves on by what was
// taken and tries again after a signal. On false, errno still holds the reason.
bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

std::filesystem::path AtomicTempPath(const std::filesystem::path& file) {
  std::filesystem::path tmp = file;
  // Appends to the name itself, giving "orvc.cfg.tmp" for "orvc.cfg"; staying in the same folder
  // lets rename work, since it cannot cross file systems.
  tmp += ".tmp";
  return tmp;
}

Status WriteFileAtomic(const std::filesystem::path& file, ByteSpan data,
                       const AtomicWriteOptions& options) {
  const std::filesystem::path tmp = AtomicTempPath(file);
  std::optional<unsigned> mode = options.mode;
  struct stat old {};
  // The mask drops the file type bits and keeps the permissions.
  if (!mode && ::stat(file.c_str(), &old) == 0) mode = old.st_mode & 07777;

  // With O_NOFOLLOW a symbolic link under the temporary name makes the open fail instead of
  // truncating the file it points to.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                        mode ? *mode : 0666);
  if (fd < 0) return Fail("cannot create", tmp, errno);
  // A temporary file left by a crash keeps its old permissions through O_TRUNC.
  if (mode && ::fchmod(fd, *mode) != 0) {
    // Saved first, because close and unlink may overwrite errno.
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return Fail("cannot set permissions of", tmp, err);
  }

  if (!WriteAll(fd, data.data(), data.size()) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return Fail("cannot write", tmp, err);
  }
  // Close can still report a failed write, so its result counts before the rename.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return Fail("cannot write", tmp, err);
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return Fail("cannot replace", file, err);
  }
  // Make the rename durable; a folder that cannot be synced (some file systems) still
  // holds the complete new file.
  std::filesystem::path dir = file.parent_path();
  // A bare file name has no parent path; its folder is the current one.
  if (dir.empty()) dir = ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return Status::Ok();
}

}  // namespace orvo
