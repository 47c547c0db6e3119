// orvc.cfg: the till's image of the Parameters record. Reading it at start, merging it into
// the live record, writing it at start and at exit, keeping the terminal-local members
// across a fetch, and resetting it. Every failure is shown here, with the text and caption
// the user knows; the functions also return the outcome for the caller's flow.
#pragma once

#include <functional>

#include "platform/base/status.h"
#include "platform/system/clock.h"
#include "serverlink/parameters_record.h"
#include "serverlink/terminal.h"

namespace orvo {

inline constexpr char kConfigFileName[] = "orvc.cfg";
inline constexpr char kConfigKeyFileName[] = "orvc.key";  // the secret that seals the passwords

// Reads orvc.cfg into the stored copy. Returns whether the server may be contacted: not
// when the file is missing, nor when it has never been used (the default operator names
// are then put into the stored copy).
bool ReadStoredCopy(Terminal& t);

// Merges orvc.cfg into the live record at start (read whole first when offline), restores
// the till counters, applies the day change and runs `rotateLog` (the Activity log's size
// check and rotation, which shows its own message and returns false when bun4.dat cannot be
// opened). Returns false when start-up must fail; sets t.dataOpened on success.
bool OpenData(Terminal& t, const std::function<bool()>& rotateLog);

// Stamps the stored copy with the save time and the till-counter day and writes it together
// with the counters and the day's terminal-kept figures: after a day change the file never
// holds the new day with the old day's counters.
Status WriteAtStart(Terminal& t);

// After every accepted commit: the next transaction number and the till counters go into the
// stored copy and are written to orvc.cfg at once, so that a start without the server proposes
// a number the server has not answered yet, and a till stopped without its exit (a power cut,
// kill -9) keeps the day's figures. Shows "orvc.cfg" / "Problem" when the file cannot be
// written. Does nothing before open data has succeeded.
Status KeepCommitFigures(Terminal& t, std::int32_t next);
// The same for a change of the counters alone (petty cash): the next number stays.
Status KeepCounters(Terminal& t);

// Around a fetch of the Parameters record by the Server dialog: the terminal-local members
// go into the stored copy before, and back into the live record after a successful fetch.
void KeepLocalsBeforeFetch(Terminal& t);
void RestoreLocalsAfterFetch(Terminal& t);

// Writes the stored copy with the save time, the terminal-local members and the till
// counters at exit. Does nothing when open data did not succeed.
Status SaveAtExit(Terminal& t);

// "Initialize configuration file": defaults into the live record and the till counters,
// then the live record is written to orvc.cfg. The stored copy is not changed.
Status InitializeConfigurationFile(Terminal& t);

// The building blocks, for tools that make an orvc.cfg.
void PutDefaultOperatorNames(ParametersRecord& rec);
void PutInitialDefaults(ParametersRecord& rec, const LocalTime& now);
void StampSaveTime(ParametersRecord& rec, const LocalTime& now);

}  // namespace orvo
