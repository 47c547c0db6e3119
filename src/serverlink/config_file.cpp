// Reading, merging and writing orvc.cfg.
#include "serverlink/config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/coding.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/ui.h"
#include "serverlink/local_members.h"
#include "serverlink/password_protection.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

constexpr std::size_t kCountersAt = offsetof(ParametersRecord, countersArea);
constexpr std::size_t kPasswordsAt = offsetof(ParametersRecord, passwords);
static_assert(sizeof(ParametersRecord::passwords) == kPasswordTableSize);
static_assert(sizeof(TillCounters::value) <= sizeof(ParametersRecord::countersArea));

constexpr char kProblem[] = "Problem";
constexpr char kFatal[] = "Fatal error";
constexpr char kPasswordsLost[] =
    "The operator passwords kept in orvc.cfg cannot be read on this computer (orvc.key is "
    "missing or does not match). Offline logons are refused; the server's passwords apply "
    "when it is contacted.";
constexpr char kPasswordsWithheld[] =
    "orvc.key could not be used: the operator passwords were left out of orvc.cfg.";

void Show(Terminal& t, Owner owner, const char* text, const char* caption) {
  t.sys.ui->messageBox(owner, text, caption);
}

PasswordKeyFiles KeyFiles(const Terminal& t) {
  return {t.sys.file(kConfigKeyFileName), t.sys.machineIdFile};
}

PasswordTable TableOf(std::uint8_t* record) {
  return PasswordTable(record + kPasswordsAt, kPasswordTableSize);
}

// Reads at most the record's size from orvc.cfg into `rec`; a short file fills what it
// has. Fails when the file cannot be opened or read. The password table comes out clear.
Status ReadImage(Terminal& t, ParametersRecord& rec, bool reportPasswords) {
  const std::filesystem::path path = t.sys.file(kConfigFileName);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::NotFound(path.string() + ": " + std::strerror(errno));
  std::size_t got = 0;
  while (got < sizeof rec) {
    const ssize_t n = ::read(fd, rec.bytes() + got, sizeof rec - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return Status::IoError(path.string() + ": " + std::strerror(err));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (UnprotectPasswordTable(TableOf(rec.bytes()), KeyFiles(t)) ==
          PasswordTableState::kUnrecoverable &&
      reportPasswords)
    Show(t, Owner::kNone, kPasswordsLost, kProblem);
  return Status::Ok();
}

// Writes `rec` whole and atomically, its password table sealed.
Status WriteImage(Terminal& t, const ParametersRecord& rec) {
  Bytes image(rec.bytes(), rec.bytes() + sizeof rec);
  if (!ProtectPasswordTable(TableOf(image.data()), KeyFiles(t)).ok())
    Show(t, Owner::kNone, kPasswordsWithheld, kProblem);
  Status s = WriteFileAtomic(t.sys.file(kConfigFileName), image);
  std::memset(image.data() + kPasswordsAt, 0, kPasswordTableSize);
  return s;
}

void LoadCounters(const ParametersRecord& rec, TillCounters& c) {
  for (std::size_t i = 0; i < c.value.size(); ++i)
    c.value[i] = std::bit_cast<double>(LoadU64(rec.bytes() + kCountersAt + 8 * i));
}

void StoreCounters(const TillCounters& c, ParametersRecord& rec) {
  for (std::size_t i = 0; i < c.value.size(); ++i)
    StoreU64(rec.bytes() + kCountersAt + 8 * i, std::bit_cast<std::uint64_t>(c.value[i]));
}

LocalTime Now(const Terminal& t) { return t.sys.clock ? t.sys.clock->now() : LocalTime{}; }

// Floats 596-628, 636 and 41434: the day's terminal-kept values.
void ZeroDayFloats(ParametersRecord& rec) {
  for (int i : {9, 10, 11, 12, 13, 14, 15, 16, 17, 19}) rec.dayFloats[i] = 0;
  rec.amountFloats[1] = 0;
}

void PutCodes(char* dst, const char* codes, int count) { std::memcpy(dst, codes, 3 * count); }

}  // namespace

void PutDefaultOperatorNames(ParametersRecord& rec) {
  WriteText(rec.operatorNames[0], "Administrator");
  WriteText(rec.operatorNames[1], "Manager");
  for (int n = 2; n < ParametersRecord::kOperators; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Associate %d", n + 1);
    WriteText(rec.operatorNames[n], name);
  }
}

void StampSaveTime(ParametersRecord& rec, const LocalTime& now) {
  rec.setTimeLong(kSaveMinute, now.minute);
  rec.setTimeLong(kSaveHour, now.hour);
  rec.setTimeLong(kSaveDay, now.day);
  rec.setTimeLong(kSaveMonth, now.month);
  rec.setTimeLong(kSaveYear, now.year);
}

void PutInitialDefaults(ParametersRecord& rec, const LocalTime& now) {
  WriteText(rec.headingLines[0], "Orvo");
  WriteText(rec.headingLines[1], "Local");
  for (int i = 2; i < 8; ++i) WriteText(rec.headingLines[i], "");
  WriteText(rec.serverName, "");
  std::memset(rec.timeLongs, 0, sizeof rec.timeLongs);
  StampSaveTime(rec, now);
  std::memset(rec.optionTable, 0, sizeof rec.optionTable);
  rec.initialTill = 100.0f;
  rec.setOption(kOptTransferPictures, 1);
  for (int t = 1; t <= 8; ++t) {
    rec.printerAndTerms[t] = t;
    rec.setOption(kOptTermsCreditBase + t, t);
  }
  rec.printerAndTerms[9] = 99;
  rec.setOption(kOptTax1Charged, 2);
  rec.setOption(kOptTax1Rate, 1750);
  rec.setOption(kOptTax2Charged, 0);
  rec.setOption(kOptTax2Rate, 0);
  rec.tillCounterDay = 0;
  rec.dayFloats[1] = 0;
  rec.spareHypers640[0] = 0;
  rec.spareHypers800[0] = 0;
  PutCodes(rec.categoryCodes[1], "ALCBEEBOOCANCARCOFDELDRIDVD", 9);
  PutCodes(rec.moreCategoryCodes, "FROFRUHARMSCPAPPOPTEASWEWIN", 9);
  WriteText(rec.moreCategoryCodes + ParametersRecord::kTax1NameAt, ParametersRecord::kTax1NameSize,
            "TAX 1");
  WriteText(rec.moreCategoryCodes + ParametersRecord::kTax2NameAt, ParametersRecord::kTax2NameSize,
            "TAX 2");
  // Pole texts: all but the first byte cleared, then the idle text.
  std::memset(rec.poleTexts + 1, 0, sizeof rec.poleTexts - 1);
  WriteText(rec.poleSlot(0), ParametersRecord::kPoleSlotSize, "Next customer");
  std::memset(rec.optionLongs + 1, 0, sizeof rec.optionLongs - sizeof rec.optionLongs[0]);
  rec.setOptionLong(kOptCategory, 14);
  // The printer name, driver and port are cleared whole, not from their second byte: a
  // name cut to its first character would only name a printer that does not exist.
  std::memset(rec.receiptPrinter, 0, sizeof rec.receiptPrinter);
  std::memset(rec.receiptPort, 0, sizeof rec.receiptPort);
  rec.nextTransactionNumber = 1;
  rec.keptLong1844 = 2;
  WriteText(rec.footer, "Always happy to help!");
  // Custom receipt rows: heading lines 1-4 on rows 1-4, line 6 on row 5, time and date on
  // row 7, operator on row 8, total on row 10, footer on row 12. The rows the shop gave the
  // other elements stay.
  constexpr struct {
    int element, row;
  } kRows[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 5}, {6, 7}, {7, 12}, {14, 10}, {15, 8}};
  for (const auto& r : kRows) rec.customReceiptRows[r.element] = r.row;
}

bool ReadStoredCopy(Terminal& t) {
  if (!ReadImage(t, t.stored, /*reportPasswords=*/true).ok()) {
    Show(t, Owner::kNone, "Data file orvc.cfg not present.", kFatal);
    return false;
  }
  if (t.stored.tillCounterDay == 0) {
    // Never used: a fresh file starts offline; the names reach the file at the write at start.
    PutDefaultOperatorNames(t.stored);
    return false;
  }
  return true;
}

bool OpenData(Terminal& t, const std::function<bool()>& rotateLog) {
  if (!t.online && !ReadImage(t, t.live, /*reportPasswords=*/false).ok()) {
    Show(t, Owner::kNone, "Data file orvc.cfg not present in Opendata.", kFatal);
    return false;
  }
  CopyLocalMembers(t.stored, t.live, /*withSaveTime=*/true);
  t.live.tillCounterDay = t.stored.tillCounterDay;
  if (t.stored.operatorNumber == 0) {
    t.stored.operatorNumber = 1;
    t.live.operatorNumber = 1;
  }
  LoadCounters(t.stored, t.counters);

  // Only the day of month counts: the same day of another month keeps the counters.
  const int today = t.start.day != 0 ? t.start.day : Now(t).day;
  if (t.live.tillCounterDay != today) {
    t.live.tillCounterDay = today;
    ZeroDayFloats(t.live);
    t.counters = TillCounters{};
  }
  if (rotateLog && !rotateLog()) return false;
  t.dataOpened = true;
  return true;
}

Status WriteAtStart(Terminal& t) {
  StampSaveTime(t.stored, Now(t));
  t.stored.tillCounterDay = t.live.tillCounterDay;
  CopyLocalMembers(t.live, t.stored, /*withSaveTime=*/false);
  StoreCounters(t.counters, t.stored);
  Status s = WriteImage(t, t.stored);
  if (!s.ok()) Show(t, Owner::kNone, "orvc.cfg", kProblem);
  return s;
}

Status KeepCommitFigures(Terminal& t, std::int32_t next) {
  if (!t.dataOpened) return Status::Ok();
  t.stored.nextTransactionNumber = next;
  t.stored.tillCounterDay = t.live.tillCounterDay;
  StoreCounters(t.counters, t.stored);
  Status s = WriteImage(t, t.stored);
  if (!s.ok()) Show(t, Owner::kNone, "orvc.cfg", kProblem);
  return s;
}

Status KeepCounters(Terminal& t) { return KeepCommitFigures(t, t.stored.nextTransactionNumber); }

// The till-counter day goes with the local members: the server's record carries its own (0
// for a till that never sent one), which would zero the counters at the next start and
// make that start offline as on a fresh file.
void KeepLocalsBeforeFetch(Terminal& t) {
  CopyLocalMembers(t.live, t.stored, true);
  t.stored.tillCounterDay = t.live.tillCounterDay;
}

void RestoreLocalsAfterFetch(Terminal& t) {
  CopyLocalMembers(t.stored, t.live, true);
  t.live.tillCounterDay = t.stored.tillCounterDay;
}

Status SaveAtExit(Terminal& t) {
  if (!t.dataOpened) return Status::Ok();
  StampSaveTime(t.stored, Now(t));
  t.stored.tillCounterDay = t.live.tillCounterDay;
  CopyLocalMembers(t.live, t.stored, /*withSaveTime=*/false);
  StoreCounters(t.counters, t.stored);
  Status s = WriteImage(t, t.stored);
  if (!s.ok()) Show(t, Owner::kNone, "Unable to create orvc.cfg at end of WinMain", kProblem);
  return s;
}

Status InitializeConfigurationFile(Terminal& t) {
  PutInitialDefaults(t.live, Now(t));
  t.counters = TillCounters{};
  Status s = WriteImage(t, t.live);
  if (!s.ok())
    Show(t, Owner::kNone, "Data file: orvc.cfg, not present.", kFatal);
  else
    Show(t, Owner::kMainWindow, "Complete", "Reset");
  return s;
}

}  // namespace orvo
