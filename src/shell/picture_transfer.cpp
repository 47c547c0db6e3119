// Picture transfer: the file comes in 2000-byte chunks through operation 4. The first reply
// carries the file's size; later replies carry non-zero when their chunk was sent.
#include "shell/picture_transfer.h"

#include <unistd.h>

#include <cstdio>

#include "platform/base/cp1252.h"
#include "platform/ui/ui.h"
#include "serverlink/picture_chunk.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

constexpr std::size_t kNameLimit = 39;

void StoreFailed(Terminal& t) {
  t.sys.ui->messageBox(Owner::kMainWindow, "Unable to store bitmap", "Problem");
}
void CallFailed(Terminal& t, const Status& st) {
  ShowCallFailure(*t.sys.ui, CallFailure::kPicture, st);
}

bool WriteAll(std::FILE* f, const std::uint8_t* data, std::size_t n) {
  return n == 0 || std::fwrite(data, 1, n, f) == n;
}

// Where a picture is written until it is whole.
std::filesystem::path PartFile(const std::filesystem::path& file) {
  std::filesystem::path part = file;
  part += ".part";
  return part;
}

void Discard(std::FILE* f, const std::filesystem::path& part) {
  std::fclose(f);
  std::remove(part.c_str());
}

}  // namespace

std::filesystem::path PictureFile(const std::filesystem::path& folder, std::string_view name) {
  if (name.size() > kNameLimit) name = name.substr(0, kNameLimit);
  return folder / Cp1252ToUtf8(name);  // file names on this system are UTF-8
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;  // separators, drive
  if (name.find("..") != std::string_view::npos) return false;             // parent reference
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

PictureOutcome TransferPicture(Terminal& t, std::string_view name) {
  if (name.size() > kNameLimit) name = name.substr(0, kNameLimit);
  if (!IsPlainFileName(name)) return PictureOutcome::kNotPlain;
  const std::filesystem::path file = PictureFile(t.sys.folder, name);

  PictureChunk chunk{};
  WriteText(chunk.fileName, name);
  chunk.offsetOrSize = 0;
  if (Status st = t.sys.server->pictureChunk(chunk); !st.ok()) {
    CallFailed(t, st);
    return PictureOutcome::kCallFailed;
  }
  if (chunk.offsetOrSize <= 0) return PictureOutcome::kNotOnServer;
  if (chunk.offsetOrSize > kMaxPictureBytes) {
    StoreFailed(t);
    return PictureOutcome::kTooLarge;
  }

  std::int64_t remaining = chunk.offsetOrSize;
  const std::filesystem::path part = PartFile(file);
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (f == nullptr) {
    StoreFailed(t);
    return PictureOutcome::kNotWritable;
  }
  const auto first = static_cast<std::size_t>(
      remaining < PictureChunk::kChunkSize ? remaining : PictureChunk::kChunkSize);
  bool written = WriteAll(f, chunk.data, first);
  remaining -= PictureChunk::kChunkSize;
  std::int32_t offset = PictureChunk::kChunkSize;
  while (remaining > 0) {
    WriteText(chunk.fileName, name);
    chunk.offsetOrSize = offset;
    if (Status st = t.sys.server->pictureChunk(chunk); !st.ok()) {
      Discard(f, part);
      CallFailed(t, st);
      return PictureOutcome::kCallFailed;
    }
    if (chunk.offsetOrSize == 0) {
      Discard(f, part);
      std::remove(file.c_str());
      return PictureOutcome::kRefused;
    }
    const auto n = static_cast<std::size_t>(
        remaining < PictureChunk::kChunkSize ? remaining : PictureChunk::kChunkSize);
    written = WriteAll(f, chunk.data, n) && written;
    remaining -= PictureChunk::kChunkSize;
    offset += PictureChunk::kChunkSize;
  }
  // On disk before the rename, so that the name never points at a picture still in flight.
  written = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0 && written;
  if (std::fclose(f) != 0) written = false;
  if (!written || std::rename(part.c_str(), file.c_str()) != 0) {
    // A disk that fills up mid-way must not leave a picture that looks whole.
    std::remove(part.c_str());
    StoreFailed(t);
    return PictureOutcome::kNotWritable;
  }
  return PictureOutcome::kStored;
}

}  // namespace orvo
