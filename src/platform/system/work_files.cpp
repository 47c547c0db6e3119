// POSIX file helpers for the working folder.
#include "platform/system/work_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace orvo {
namespace {

// Turns POSIX file calls into Status results; one helper adds the path and the system's reason,
// and reports a missing file as NotFound so that callers can tell it from a real I/O failure.
// Whole-file reads open, drain and close a descriptor within one call. AppendFile and InputFile
// each own a descriptor, where -1 means none: a move hands it over and the destructor closes it.
// InputFile keeps its own position and fills its buffer from there, so a seek only has to drop
// what is buffered.
Status Fail(const char* what, const std::filesystem::path& file, int err) {
  std::string msg = std::string(what) + " " + file.string() + ": " + std::strerror(err);
  return err == ENOENT ? Status::NotFound(msg) : Status::IoError(msg);
}

// Reads until end of file instead of asking for the size first, so a file that grows or shrinks
// meanwhile does not upset it. An empty file gives an empty buffer, not an error.
template <typename Buffer>
Result<Buffer> ReadAll(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open", file, errno);
  Buffer out;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close() may overwrite errno.
      int err = errno;
      ::close(fd);
      return Fail("cannot read", file, err);
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  ::close(fd);
  return out;
}

}  // namespace

Result<std::string> ReadWholeFile(const std::filesystem::path& file) {
  return ReadAll<std::string>(file);
}
Result<Bytes> ReadWholeFileBytes(const std::filesystem::path& file) { return ReadAll<Bytes>(file); }

Result<std::uint64_t> FileSize(const std::filesystem::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return Fail("cannot stat", file, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

// Also true for a folder, and false when stat fails for another reason, such as a parent folder
// that may not be searched.
bool FileExists(const std::filesystem::path& file) {
  struct stat st;
  return ::stat(file.c_str(), &st) == 0;
}

Status RemoveFile(const std::filesystem::path& file) {
  if (::unlink(file.c_str()) != 0) return Fail("cannot remove", file, errno);
  return Status::Ok();
}

Status SyncFile(const std::filesystem::path& file) {
  // fsync works on a read-only descriptor; O_NONBLOCK keeps the open from waiting if the path is a
  // pipe.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open", file, errno);
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) return Fail("cannot flush", file, err);
  return Status::Ok();
}

// Both paths must be on the same file system, or rename fails. The message names only `from`, even
// when the trouble lies with `to`.
Status RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail("cannot rename", from, errno);
  return Status::Ok();
}

Result<AppendFile> AppendFile::Open(const std::filesystem::path& file) {
  // Non-blocking for the open only: a pipe in the file's place is refused, not waited on.
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return Fail("cannot open", file, errno);
  struct stat st;
  // Checks the open descriptor, not the path, so the file tested is the very one written to.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::IoError("not a regular file: " + file.string());
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return AppendFile(fd);
}

AppendFile::AppendFile(AppendFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}
AppendFile::~AppendFile() {
  if (fd_ >= 0) ::close(fd_);
}

// One write() may take only part: of 10 bytes, 6 taken leaves 4 for the next round. After a
// failure the part already written stays in the file.
Status AppendFile::write(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::IoError(std::string("cannot write: ") + std::strerror(errno));
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return Status::Ok();
}

Result<InputFile> InputFile::Open(const std::filesystem::path& file) {
  // Non-blocking only for the open itself: a pipe must not hold us up before it is refused.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open", file, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::IoError("not a regular file: " + file.string());
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return InputFile(fd);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      position_(other.position_),
      buffer_(std::move(other.buffer_)),
      at_(other.at_),
      end_(other.end_) {}
InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    position_ = other.position_;
    buffer_ = std::move(other.buffer_);
    at_ = other.at_;
    end_ = other.end_;
  }
  return *this;
}
InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Called once the buffer is used up. End of file and a read error both give false, so callers
// cannot tell them apart.
bool InputFile::fill() {
  constexpr std::size_t kChunk = 65536;
  if (fd_ < 0) return false;
  buffer_.resize(kChunk);
  for (;;) {
    // position_ is the file offset of buffer_[at_]; pread uses it directly and leaves the kernel's
    // own offset alone.
    ssize_t n = ::pread(fd_, buffer_.data(), kChunk, static_cast<off_t>(position_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      at_ = end_ = 0;
      return false;
    }
    at_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }
}

std::string InputFile::read(std::size_t n) {
  std::string out;
  while (out.size() < n) {
    if (at_ == end_ && !fill()) break;
    // With an empty buffer, 100000 bytes of a large file may come as 65536 and then 34464.
    const std::size_t take = std::min(n - out.size(), end_ - at_);
    out.append(buffer_, at_, take);
    at_ += take;
    position_ += take;
  }
  return out;
}

void InputFile::seek(std::uint64_t offset) {
  position_ = offset;
  at_ = end_ = 0;
}

Status AppendToFile(const std::filesystem::path& file, std::string_view data) {
  auto f = AppendFile::Open(file);
  if (!f.ok()) return f.status();
  return f->write(data);
}

}  // namespace orvo
