// Small file helpers for the working folder: whole reads, appends, size, exists, remove,
// rename. Every call opens and closes its file; nothing is held open between calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/coding.h"
#include "platform/base/status.h"

namespace orvo {

// NotFound when the file does not exist, IoError on any other failure.
Result<std::string> ReadWholeFile(const std::filesystem::path& file);
Result<Bytes> ReadWholeFileBytes(const std::filesystem::path& file);
Result<std::uint64_t> FileSize(const std::filesystem::path& file);
bool FileExists(const std::filesystem::path& file);
// NotFound when there was nothing to remove.
Status RemoveFile(const std::filesystem::path& file);
// Flushes the file's content to disk (after appends that must outlast a power cut).
Status SyncFile(const std::filesystem::path& file);
// Replaces `to` when it exists.
Status RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// A file open for appending (created when missing); closed when this goes. Other
// programs may read it meanwhile. Anything but a regular file is refused at Open.
class AppendFile {
 public:
  static Result<AppendFile> Open(const std::filesystem::path& file);
  AppendFile(AppendFile&& other) noexcept;
  AppendFile& operator=(AppendFile&& other) noexcept;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();
  Status write(std::string_view data);

 private:
  explicit AppendFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// A regular file open for reading from a position, read through a buffer; closed when this
// goes. Anything but a regular file (a folder, a pipe, a device) is refused at Open, so a
// reader never blocks on it.
class InputFile {
 public:
  static Result<InputFile> Open(const std::filesystem::path& file);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // The next byte (0-255), -1 at the end of the file or when reading fails.
  int next() {
    if (at_ == end_ && !fill()) return -1;
    ++position_;
    return static_cast<unsigned char>(buffer_[at_++]);
  }
  // Up to `n` bytes from the current position (fewer at the end of the file).
  std::string read(std::size_t n);
  // Moves to `offset` (past the end reads nothing).
  void seek(std::uint64_t offset);
  std::uint64_t position() const { return position_; }

 private:
  explicit InputFile(int fd) : fd_(fd) {}
  bool fill();
  int fd_ = -1;
  std::uint64_t position_ = 0;
  std::string buffer_;
  std::size_t at_ = 0, end_ = 0;
};

// Opens, appends the whole of `data`, closes.
Status AppendToFile(const std::filesystem::path& file, std::string_view data);

}  // namespace orvo
