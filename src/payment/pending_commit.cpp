// pending.dat: magic, kind, the record as sent, the answer when there is one, and a checksum
// that tells a damaged file from a commit.
#include "payment/pending_commit.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system/atomic_file.h"
#include "platform/system/work_files.h"

namespace orvo {
namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'O', 'P', 'N', 'D', '1'};
// The head is 16 bytes: magic at 0, kind at 8, the answered flag at 9, two zero bytes, the record
// size at 12. DecodePendingCommit reads these by fixed offset, so it and EncodePendingCommit
// change together.
constexpr std::size_t kHead = sizeof kMagic + 4 + 4;  // magic, kind and flags, record size
constexpr std::size_t kAnswerSize =
    4 + 4 + 8 * std::tuple_size_v<decltype(TillCounters::value)> + 8;

std::uint64_t Checksum(const std::uint8_t* p, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

// Tested on the raw byte before it is cast to the enum; a new PendingKind must be added here too,
// or its files are rejected as an unknown layout.
bool KnownKind(std::uint8_t k) {
  return k == static_cast<std::uint8_t>(PendingKind::kSale) ||
         k == static_cast<std::uint8_t>(PendingKind::kAccountSale) ||
         k == static_cast<std::uint8_t>(PendingKind::kRefund);
}

}  // namespace

Bytes EncodePendingCommit(const PendingCommit& p) {
  Bytes out;
  out.reserve(kHead + sizeof(TransactionRecord) + kAnswerSize + 8);
  PutBytes(out, ByteSpan(reinterpret_cast<const std::uint8_t*>(kMagic), sizeof kMagic));
  PutU8(out, static_cast<std::uint8_t>(p.kind));
  PutU8(out, p.answer ? 1 : 0);
  PutZeros(out, 2);
  PutU32(out, sizeof(TransactionRecord));
  // The record goes out as its bytes in memory. The stored size catches a struct that has grown or
  // shrunk, but fields reordered within the same size need a new magic.
  PutBytes(out, ByteSpan(reinterpret_cast<const std::uint8_t*>(&p.record), sizeof p.record));
  if (p.answer) {
    const PendingAnswer& a = *p.answer;
    PutU32(out, static_cast<std::uint32_t>(a.r));
    PutU32(out, static_cast<std::uint32_t>(a.counterDay));
    for (double v : a.counters.value) PutU64(out, std::bit_cast<std::uint64_t>(v));
    PutU64(out, a.logSize);
  }
  // Covers everything before it: the argument is worked out before these eight bytes are appended.
  PutU64(out, Checksum(out.data(), out.size()));
  return out;
}

Result<PendingCommit> DecodePendingCommit(ByteSpan bytes) {
  const std::size_t bare = kHead + sizeof(TransactionRecord) + 8;
  // Two lengths pass, with and without an answer, so the fixed offsets read below lie inside the
  // buffer.
  if (bytes.size() != bare && bytes.size() != bare + kAnswerSize)
    return Status::Corrupt("pending commit of " + std::to_string(bytes.size()) + " bytes");
  const std::uint8_t* p = bytes.data();
  if (std::memcmp(p, kMagic, sizeof kMagic) != 0)
    return Status::Corrupt("not a pending commit of this version");
  if (Checksum(p, bytes.size() - 8) != LoadU64(p + bytes.size() - 8))
    return Status::Corrupt("pending commit damaged (checksum)");
  const std::uint8_t kind = p[8], answered = p[9];
  // The flag must agree with the length: answered = 1 in a file of the bare length would send the
  // answer's loads past its end.
  if (!KnownKind(kind) || answered > 1 || (answered == 1) != (bytes.size() != bare) ||
      LoadU32(p + 12) != sizeof(TransactionRecord))
    return Status::Corrupt("pending commit with an unknown layout");

  PendingCommit c;
  c.kind = static_cast<PendingKind>(kind);
  // Copied rather than cast, because the buffer need not be aligned for a TransactionRecord.
  std::memcpy(&c.record, p + kHead, sizeof c.record);
  if (answered) {
    const std::uint8_t* a = p + kHead + sizeof(TransactionRecord);
    PendingAnswer ans;
    ans.r = static_cast<std::int32_t>(LoadU32(a));
    ans.counterDay = static_cast<std::int32_t>(LoadU32(a + 4));
    a += 8;
    for (double& v : ans.counters.value) {
      v = std::bit_cast<double>(LoadU64(a));
      a += 8;
    }
    ans.logSize = LoadU64(a);
    c.answer = ans;
  }
  return c;
}

Status WritePendingCommit(const std::filesystem::path& file, const PendingCommit& p) {
  const Bytes image = EncodePendingCommit(p);
  return WriteFileAtomic(file, image, AtomicWriteOptions{0600});
}

Result<std::optional<PendingCommit>> ReadPendingCommit(const std::filesystem::path& file) {
  Result<Bytes> bytes = ReadWholeFileBytes(file);
  if (!bytes.ok()) {
    // A missing file gives an Ok, empty optional; other read errors are passed on, so an
    // unreadable commit is not taken for none.
    if (bytes.status().code() == Status::Code::kNotFound) return std::optional<PendingCommit>{};
    return bytes.status();
  }
  Result<PendingCommit> c = DecodePendingCommit(*bytes);
  if (!c.ok()) return Status::Corrupt(file.string() + ": " + c.status().message());
  return std::optional<PendingCommit>(std::move(*c));
}

Status RemovePendingCommit(const std::filesystem::path& file) {
  const Status s = RemoveFile(file);
  // A file already gone still goes on to the directory sync, since an earlier removal may not have
  // reached the disk.
  if (!s.ok() && s.code() != Status::Code::kNotFound) return s;
  std::filesystem::path dir = file.parent_path();
  // A bare name such as pending.dat has an empty parent path, which open() would refuse; it means
  // the current directory.
  if (dir.empty()) dir = ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);  // the removal lasts: a power cut must not bring the commit back
    ::close(dfd);
  }
  return Status::Ok();
}

}  // namespace orvo
