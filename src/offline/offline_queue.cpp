// One file per offline sale: magic, number, flags, times, what selling it made of the till,
// the record, and a checksum that tells a damaged file from a sale.
#include "offline/offline_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/system/atomic_file.h"
#include "platform/system/work_files.h"

namespace orvo {
namespace {

// An array without a closing NUL, so sizeof gives exactly the eight bytes that are written and
// compared.
constexpr char kMagic[8] = {'O', 'R', 'V', 'O', 'O', 'F', 'F', '1'};
constexpr char kSuffix[] = ".sale";
constexpr char kMarksFile[] = "marks";
// A mark: number, what, three zeros, answer, checksum of the twelve bytes before it.
constexpr std::size_t kMarkSize = 16;
constexpr std::uint8_t kMarkApplied = 1, kMarkForwarded = 2, kMarkRefused = 3;
constexpr std::size_t kCounterCount = std::tuple_size_v<decltype(TillCounters::value)>;
// Every file has exactly this size, in the order EncodeOfflineSale writes: the second 4 is the
// four one-byte flags. A change to the size of TransactionRecord or to the number of counters
// changes it, and files written before then no longer decode.
constexpr std::size_t kSize =
    sizeof kMagic + 4 + 4 + 8 + 4 + 4 + 8 * kCounterCount + 8 + 4 + sizeof(TransactionRecord) + 8;

// Sale files store all 64 bits of this; a mark has room for the low 32 only.
std::uint64_t Checksum(const std::uint8_t* p, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

// Flushes the folder itself, since syncing a new file does not make its name last through a power
// cut. Done as far as it goes: a failure is not reported.
void SyncFolder(const std::filesystem::path& dir) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}

// The number of a file named like 00000017.sale, 0 for any other name.
std::int32_t NumberOfName(const std::string& name) {
  // sizeof kSuffix counts the closing NUL, hence the minus 1: a name has exactly 13 characters.
  // Eight digits fit an int32.
  if (name.size() != 8 + sizeof kSuffix - 1 || name.substr(8) != kSuffix) return 0;
  std::int32_t n = 0;
  for (int i = 0; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Compares the raw memory, so bytes behind the end of a text count too: the record must be the
// very same image, not just hold equal values.
bool SameRecord(const TransactionRecord& a, const TransactionRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

Bytes EncodeOfflineSale(const OfflineSale& s) {
  Bytes out;
  out.reserve(kSize);
  PutBytes(out, ByteSpan(reinterpret_cast<const std::uint8_t*>(kMagic), sizeof kMagic));
  PutU32(out, static_cast<std::uint32_t>(s.offlineNumber));
  PutU8(out, s.refund ? 1 : 0);
  PutU8(out, s.sentOnline ? 1 : 0);
  PutU8(out, s.applied ? 1 : 0);
  PutU8(out, static_cast<std::uint8_t>(s.state));
  PutU64(out, static_cast<std::uint64_t>(s.soldAt));
  PutU32(out, static_cast<std::uint32_t>(s.answer));
  PutU32(out, static_cast<std::uint32_t>(s.counterDay));
  // The bits of the double are kept, not a rounded text, so the counters read back exactly as they
  // were.
  for (double v : s.counters.value) PutU64(out, std::bit_cast<std::uint64_t>(v));
  PutU64(out, s.logSize);
  PutU32(out, sizeof(TransactionRecord));
  PutBytes(out, ByteSpan(reinterpret_cast<const std::uint8_t*>(&s.record), sizeof s.record));
  // Must come last: it covers everything written so far, which is what DecodeOfflineSale sums
  // again.
  PutU64(out, Checksum(out.data(), out.size()));
  return out;
}

Result<OfflineSale> DecodeOfflineSale(ByteSpan bytes) {
  // The exact size is checked first, so that the fixed offsets below all stay inside the bytes.
  if (bytes.size() != kSize)
    return Status::Corrupt("offline sale of " + std::to_string(bytes.size()) + " bytes");
  const std::uint8_t* p = bytes.data();
  if (std::memcmp(p, kMagic, sizeof kMagic) != 0)
    return Status::Corrupt("not an offline sale of this version");
  if (Checksum(p, kSize - 8) != LoadU64(p + kSize - 8))
    return Status::Corrupt("offline sale damaged (checksum)");
  OfflineSale s;
  p += sizeof kMagic;
  s.offlineNumber = static_cast<std::int32_t>(LoadU32(p));
  const std::uint8_t refund = p[4], sentOnline = p[5], applied = p[6], state = p[7];
  // Checked before the casts: a state above 2 has no OfflineState, and number 0 is what
  // NumberOfName uses for "not a sale".
  if (s.offlineNumber < 1 || refund > 1 || sentOnline > 1 || applied > 1 || state > 2)
    return Status::Corrupt("offline sale with an unknown layout");
  s.refund = refund == 1;
  s.sentOnline = sentOnline == 1;
  s.applied = applied == 1;
  s.state = static_cast<OfflineState>(state);
  p += 8;
  s.soldAt = static_cast<std::int64_t>(LoadU64(p));
  s.answer = static_cast<std::int32_t>(LoadU32(p + 8));
  s.counterDay = static_cast<std::int32_t>(LoadU32(p + 12));
  p += 16;
  for (double& v : s.counters.value) {
    v = std::bit_cast<double>(LoadU64(p));
    p += 8;
  }
  s.logSize = LoadU64(p);
  if (LoadU32(p + 8) != sizeof(TransactionRecord))
    return Status::Corrupt("offline sale with an unknown layout");
  std::memcpy(&s.record, p + 12, sizeof s.record);
  return s;
}

Result<std::unique_ptr<OfflineQueue>> OfflineQueue::Open(const std::filesystem::path& folder) {
  return Load(folder, true);
}

Result<std::unique_ptr<OfflineQueue>> OfflineQueue::Read(const std::filesystem::path& folder) {
  return Load(folder, false);
}

// Builds the queue in two passes: the sale files as they were first kept, then the journal
// replayed over them. The sale files are not rewritten by later marks, so applied, state and
// answer are right only after the second pass.
Result<std::unique_ptr<OfflineQueue>> OfflineQueue::Load(const std::filesystem::path& folder,
                                                         bool writing) {
  std::error_code ec;
  // Asked before the open below creates the journal; it decides whether the folder needs a sync at
  // the end.
  const bool created = !std::filesystem::exists(folder / kMarksFile, ec);
  if (writing && !std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directory(folder, ec);
    if (ec) return Status::IoError(folder.string() + ": " + ec.message());
    // A relative folder with a single name has an empty parent path, which stands for the current
    // directory.
    SyncFolder(folder.parent_path().empty() ? "." : folder.parent_path());
  }
  std::unique_ptr<OfflineQueue> q(new OfflineQueue(folder));
  std::int32_t highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // A damaged file keeps its number taken: name 00000017.sale.damaged.
    const std::string bare =
        name.size() > 8 && name.ends_with(".damaged") ? name.substr(0, name.size() - 8) : name;
    const std::int32_t number = NumberOfName(bare);
    if (number == 0) continue;
    // Raised before the file is judged, so damaged files count as well: with 00000016.sale and
    // 00000017.sale.damaged, the next number is 18.
    highest = std::max(highest, number);
    if (bare != name || (!writing && name.ends_with(".tmp"))) {
      if (bare != name) q->damaged_.push_back(name);
      continue;
    }
    Result<Bytes> bytes = ReadWholeFileBytes(entry.path());
    Result<OfflineSale> sale =
        bytes.ok() ? DecodeOfflineSale(*bytes) : Result<OfflineSale>(bytes.status());
    // The number inside must match the name, so a copy of one sale under another number is set
    // aside like a damaged file.
    if (!sale.ok() || sale->offlineNumber != number) {
      if (!writing) continue;
      const std::string aside = name + ".damaged";
      (void)RenameFile(entry.path(), folder / aside);
      q->damaged_.push_back(aside);
      continue;
    }
    q->sales_.push_back(std::move(*sale));
  }
  if (ec) return Status::IoError(folder.string() + ": " + ec.message());
  // The folder is listed in no particular order, but entry() searches by halves and unapplied()
  // takes the last sale as the newest, so both need this order.
  std::sort(q->sales_.begin(), q->sales_.end(), [](const OfflineSale& a, const OfflineSale& b) {
    return a.offlineNumber < b.offlineNumber;
  });
  std::sort(q->damaged_.begin(), q->damaged_.end());
  q->next_ = highest + 1;

  // The marks, up to the first that is not whole (a power cut while it was written); the
  // journal goes on from there.
  const std::filesystem::path marks = folder / kMarksFile;
  if (writing) {
    q->marks_ = ::open(marks.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (q->marks_ < 0) return Status::IoError(marks.string() + ": cannot open");
  }
  Result<Bytes> journal = ReadWholeFileBytes(marks);
  // For a reader, a missing journal means that nothing has been marked yet.
  if (!journal.ok() && journal.status().code() == Status::Code::kNotFound && !writing)
    journal = Bytes{};
  if (!journal.ok()) return journal.status();
  std::size_t good = 0;
  // Here good is the length of the journal known to be whole. With 53 bytes and three good marks
  // it ends at 48, and the 5 bytes behind it are cut off below.
  for (; good + kMarkSize <= journal->size(); good += kMarkSize) {
    const std::uint8_t* e = journal->data() + good;
    const std::uint8_t what = e[4];
    if (LoadU32(e + 12) != static_cast<std::uint32_t>(Checksum(e, 12)) || what < kMarkApplied ||
        what > kMarkRefused)
      break;
    OfflineSale* s = q->entry(static_cast<std::int32_t>(LoadU32(e)));
    // The mark still counts as whole, so the replay goes on to the marks behind it.
    if (s == nullptr) continue;  // a sale set aside as damaged
    if (what == kMarkApplied) {
      s->applied = true;
    } else {
      s->state = what == kMarkForwarded ? OfflineState::kForwarded : OfflineState::kRefused;
      s->answer = static_cast<std::int32_t>(LoadU32(e + 8));
    }
  }
  if (!writing) return q;
  // Without the cut, new marks would land behind the torn bytes, and the next replay, which stops
  // at the first bad mark, would not reach them.
  if (good != journal->size() && ::ftruncate(q->marks_, static_cast<off_t>(good)) != 0)
    return Status::IoError(marks.string() + ": cannot cut its torn end");
  // The journal is opened without O_APPEND, so its position starts at 0 and the next mark would
  // otherwise overwrite the first.
  if (::lseek(q->marks_, 0, SEEK_END) < 0) return Status::IoError(marks.string() + ": cannot seek");
  if (created) SyncFolder(folder);
  return q;
}

std::filesystem::path OfflineQueue::fileOf(std::int32_t number) const {
  char name[32];
  // Number 17 gives 00000017.sale, the form NumberOfName reads back.
  std::snprintf(name, sizeof name, "%08d%s", static_cast<int>(number), kSuffix);
  return folder_ / name;
}

Status OfflineQueue::write(const OfflineSale& s) const {
  const Bytes image = EncodeOfflineSale(s);
  return WriteFileAtomic(fileOf(s.offlineNumber), image, AtomicWriteOptions{0600});
}

// The number is used up only once the file is written; after a failed write the next sale gets the
// same one. Since next_ is above every number in the folder, adding at the back keeps sales_
// sorted.
Result<OfflineSale> OfflineQueue::add(OfflineSale s) {
  std::lock_guard lock(mu_);
  if (marks_ < 0) return Status::Invalid("the offline queue is open for reading only");
  // A ninth digit would make a name that NumberOfName does not know, and the sale would be passed
  // over at the next start.
  if (next_ > 99999999) return Status::Invalid("the till's offline numbers are used up");
  s.offlineNumber = next_;
  if (Status st = write(s); !st.ok()) return st;
  ++next_;
  sales_.push_back(s);
  return s;
}

// Points into sales_, so it holds only until the next add, which may move the sales. The mark
// methods use it under mu_.
OfflineSale* OfflineQueue::entry(std::int32_t number) {
  auto it =
      std::lower_bound(sales_.begin(), sales_.end(), number,
                       [](const OfflineSale& s, std::int32_t n) { return s.offlineNumber < n; });
  return it != sales_.end() && it->offlineNumber == number ? &*it : nullptr;
}

// The caller holds mu_. After a failed flush unsynced_ stays set, so the next mark or sync tries
// again.
Status OfflineQueue::syncLocked() {
  if (!unsynced_) return Status::Ok();
  if (::fsync(marks_) != 0) return Status::IoError("offline queue: cannot flush its marks");
  unsynced_ = false;
  return Status::Ok();
}

Status OfflineQueue::sync() {
  std::lock_guard lock(mu_);
  return syncLocked();
}

// The mark before this one is made to last first: marks are on disk in the order written.
Status OfflineQueue::append(std::int32_t number, std::uint8_t what, std::int32_t answer) {
  if (marks_ < 0) return Status::Invalid("the offline queue is open for reading only");
  if (Status s = syncLocked(); !s.ok()) return s;
  // Starts as zeros because bytes 5 to 7 are not set below but are part of the checksum.
  std::uint8_t e[kMarkSize] = {};
  StoreU32(e, static_cast<std::uint32_t>(number));
  e[4] = what;
  StoreU32(e + 8, static_cast<std::uint32_t>(answer));
  StoreU32(e + 12, static_cast<std::uint32_t>(Checksum(e, 12)));
  if (::write(marks_, e, sizeof e) != static_cast<ssize_t>(sizeof e))
    return Status::IoError("offline queue: cannot write its marks");
  unsynced_ = true;
  return Status::Ok();
}

// Flushes its own mark at once, unlike markAnswered, and changes the sale in memory only after
// that, so a failure leaves it unapplied here.
Status OfflineQueue::markApplied(std::int32_t number) {
  std::lock_guard lock(mu_);
  OfflineSale* s = entry(number);
  if (s == nullptr) return Status::NotFound("no offline sale " + std::to_string(number));
  if (Status st = append(number, kMarkApplied, 0); !st.ok()) return st;
  if (Status st = syncLocked(); !st.ok()) return st;
  s->applied = true;
  return Status::Ok();
}

Status OfflineQueue::markAnswered(std::int32_t number, OfflineState state, std::int32_t answer) {
  std::lock_guard lock(mu_);
  OfflineSale* s = entry(number);
  if (s == nullptr) return Status::NotFound("no offline sale " + std::to_string(number));
  // Anything but kForwarded is journalled as refused, while the sale in memory takes the state as
  // given, so pass only the two answered states.
  const std::uint8_t what = state == OfflineState::kForwarded ? kMarkForwarded : kMarkRefused;
  if (Status st = append(number, what, answer); !st.ok()) return st;
  s->state = state;
  s->answer = answer;
  return Status::Ok();
}

OfflineQueue::~OfflineQueue() {
  // A queue opened with Read has no journal, so there is nothing to flush or close.
  if (marks_ < 0) return;
  (void)syncLocked();
  ::close(marks_);
}

// The sales are in number order, so the first one waiting is the oldest. The caller gets a copy,
// which stays good after the lock is released.
std::optional<OfflineSale> OfflineQueue::oldestWaiting() const {
  std::lock_guard lock(mu_);
  for (const OfflineSale& s : sales_)
    if (s.state == OfflineState::kWaiting) return s;
  return std::nullopt;
}

std::optional<OfflineSale> OfflineQueue::find(std::int32_t offlineNumber) const {
  std::lock_guard lock(mu_);
  for (const OfflineSale& s : sales_)
    if (s.offlineNumber == offlineNumber) return s;
  return std::nullopt;
}

std::optional<OfflineSale> OfflineQueue::unapplied() const {
  std::lock_guard lock(mu_);
  // Looks at the newest sale alone; an earlier one is not reported, whatever its applied flag
  // says.
  if (!sales_.empty() && !sales_.back().applied) return sales_.back();
  return std::nullopt;
}

std::optional<OfflineSale> OfflineQueue::heldOnlineAttempt(const TransactionRecord& record) const {
  std::lock_guard lock(mu_);
  // Goes from the newest back, so of several equal records the latest attempt is found.
  for (auto it = sales_.rbegin(); it != sales_.rend(); ++it)
    if (it->sentOnline && SameRecord(it->record, record)) return *it;
  return std::nullopt;
}

QueueCounts OfflineQueue::behind(std::int32_t offlineNumber) const {
  std::lock_guard lock(mu_);
  QueueCounts c;
  for (const OfflineSale& s : sales_) {
    // Refused sales are counted over the whole queue, before the number is looked at; only the
    // waiting ones are limited to those behind it.
    if (s.state == OfflineState::kRefused) ++c.refused;
    if (s.offlineNumber <= offlineNumber || s.state != OfflineState::kWaiting) continue;
    // The count is still 0 at the first match only, and in number order that is the oldest one.
    if (c.waiting++ == 0) c.oldestWaiting = s.soldAt;
  }
  return c;
}

// Offline numbers start at 1, so every sale is behind 0.
QueueCounts OfflineQueue::counts() const { return behind(0); }

std::vector<OfflineSale> OfflineQueue::all() const {
  std::lock_guard lock(mu_);
  return sales_;
}

}  // namespace orvo
