// Header: {"format":"orvo-journal","version":2,"public_key":HEX,"first_prev_hash":HEX,
// "count":N,"from":DAY,"to":DAY}; entries: {"seq":N,"at":TIME,"kind":KIND,"ref":N,
// "body":HEX,"prev_hash":HEX,"hash":HEX,"signature":HEX}; the newest entry of a transaction
// has "record":HEX after its body (the transaction's bytes as stored now, which its digest
// must match), or "record":null when the transaction is no longer stored.
#include "journal/journal_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "journal/journal_entry.h"
#include "journal/journal_records.h"
#include "journal/journal_store.h"

namespace orvo::journal {
namespace {

bool IsRecord(const Entry& e) { return e.kind == kSale || e.kind == kRefund || e.kind == kReplay; }

}  // namespace

bool PlainDate(const std::string& day) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (day[i] < '0' || day[i] > '9') return false;
  const int month = std::stoi(day.substr(5, 2)), dayOf = std::stoi(day.substr(8, 2));
  return month >= 1 && month <= 12 && dayOf >= 1 && dayOf <= 31;
}

Result<std::string> ExportText(Connection& c, const PublicKey& key, const std::string& fromDay,
                               const std::string& toDay, ExportOutcome& outcome) {
  if (!PlainDate(fromDay) || !PlainDate(toDay))
    return Status::Invalid("dates are YYYY-MM-DD (UTC days), e.g. 2027-01-03");
  if (toDay < fromDay) return Status::Invalid("the period ends before it begins");
  auto entries = ReadEntries(c, 1, 0);
  if (!entries.ok()) return entries.status();
  std::string lines;
  std::string firstPrev = Hex(ZeroHash());
  outcome = {};
  // From the first entry of the period to its last, every entry between: servers' clocks
  // may differ a little, and the file must hold an unbroken piece of the chain.
  auto inPeriod = [&](const Entry& e) {
    const std::string day = e.at.substr(0, 10);
    return day >= fromDay && day <= toDay;
  };
  std::map<std::int64_t, std::int64_t> newest;  // transaction number -> its newest entry
  for (const Entry& e : *entries)
    if (IsRecord(e)) newest[e.ref] = e.seq;
  std::size_t first = entries->size(), last = 0;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    if (!inPeriod((*entries)[i])) continue;
    if (first == entries->size()) first = i;
    last = i;
  }
  for (std::size_t i = first; i < entries->size() && i <= last; ++i) {
    const Entry& e = (*entries)[i];
    if (outcome.count == 0) {
      firstPrev = Hex(e.prevHash);
      outcome.firstSeq = e.seq;
    }
    ++outcome.count;
    outcome.lastSeq = e.seq;
    std::string record;
    if (IsRecord(e) && newest[e.ref] == e.seq) {
      // Only the newest entry's digest is of the row as stored: a replay changes the row.
      auto stored = StoredTransaction(c, e.ref);
      if (!stored.ok()) return stored.status();
      record = ",\"record\":" +
               (*stored ? "\"" + Hex(TransactionBytes(**stored, FormatOf(e.body))) + "\"" : "null");
    }
    // Times and kinds are this program's own ASCII; everything else goes out as hex.
    lines += "{\"seq\":" + std::to_string(e.seq) + ",\"at\":\"" + e.at + "\",\"kind\":\"" + e.kind +
             "\",\"ref\":" + std::to_string(e.ref) + ",\"body\":\"" + Hex(e.body) + "\"" + record +
             ",\"prev_hash\":\"" + Hex(e.prevHash) + "\",\"hash\":\"" + Hex(e.hash) +
             "\",\"signature\":\"" + Hex(e.signature) + "\"}\n";
  }
  return "{\"format\":\"orvo-journal\",\"version\":2,\"public_key\":\"" + Hex(key) +
         "\",\"first_prev_hash\":\"" + firstPrev + "\",\"count\":" + std::to_string(outcome.count) +
         ",\"from\":\"" + fromDay + "\",\"to\":\"" + toDay + "\"}\n" + lines;
}

Result<ExportOutcome> ExportJournal(Connection& c, const PublicKey& key, const std::string& fromDay,
                                    const std::string& toDay, const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0)
    return Status::Invalid(path + " already exists: give a new file name (nothing was written)");
  ExportOutcome outcome;
  auto text = ExportText(c, key, fromDay, toDay, outcome);
  if (!text.ok()) return text.status();
  const std::string tmp = path + ".part";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Status::IoError("cannot write " + tmp + ": " + std::strerror(errno));
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text->size()) {
    const ssize_t n = ::write(fd, text->data() + done, text->size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(ok ? errno : err);
    ::unlink(tmp.c_str());
    return Status::IoError("cannot write " + path + ": " + why);
  }
  return outcome;
}

}  // namespace orvo::journal
