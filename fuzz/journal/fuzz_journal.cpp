// Any bytes as an entry body, as every kind of payload and as a transaction's record in each
// format: a refusal or fields, never a crash or a read past the end; what parses as an entry, a
// sale's digest record, a note, totals or a day encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "journal/journal_entry.h"
#include "journal/journal_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvo::journal;
  const orvo::ByteSpan bytes(data, size);
  Entry e;
  if (ParseEntryBody(bytes, e) &&
      EntryBody(e.seq, e.at, e.kind, e.ref, e.payload, e.format) != orvo::Bytes(data, data + size))
    std::abort();
  TransactionPayload t;
  (void)ParseTransactionPayload(bytes, t);
  for (std::int64_t format = kOldestFormat; format <= kFormat; ++format) {
    orvo::TransactionRow row;
    (void)ParseTransaction(bytes, row, format);
  }
  RecordPayload r;
  if (ParseRecordPayload(bytes, false, r) &&
      RecordPayloadBytes(r) != orvo::Bytes(data, data + size))
    std::abort();
  (void)ParseRecordPayload(bytes, true, r);
  GenesisPayload g;
  (void)ParseGenesisPayload(bytes, g);
  DayPayload d;
  if (ParseDayPayload(bytes, d) && DayPayloadBytes(d) != orvo::Bytes(data, data + size))
    std::abort();
  NotePayload n;
  if (ParseNotePayload(bytes, n) && NotePayloadBytes(n) != orvo::Bytes(data, data + size))
    std::abort();
  Totals totals;
  if (ParseTotals(bytes, totals) && TotalsBytes(totals) != orvo::Bytes(data, data + size))
    std::abort();
  return 0;
}
