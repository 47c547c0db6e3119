// What each kind of journal entry records, in its fixed canonical field order, and the
// perpetual totals the sale, refund and replay entries carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/canonical_bytes.h"
#include "journal/journal_entry.h"
#include "shop/shop_rows.h"
#include "shop/transaction_store.h"

namespace orvo::journal {

// Entry kinds, as written in the entries.
inline constexpr char kSale[] = "sale";
inline constexpr char kRefund[] = "refund";
inline constexpr char kReplay[] = "replay";  // a retry answered with a stored number
inline constexpr char kDay[] = "day";        // a till's day, from the stored sales
inline constexpr char kChange[] = "change";  // a back-office change
inline constexpr char kGenesis[] = "genesis";
inline constexpr char kStart[] = "start", kStop[] = "stop", kRestore[] = "restore",
                      kMigrate[] = "migrate";

// Figures in cents that only ever add up: no closeout, new day or restore resets them.
// Refunds count and add their own; the payment forms and taxes are net (refunds taken off).
struct Totals {
  std::int64_t sales = 0, salesCents = 0;
  std::int64_t refunds = 0, refundsCents = 0;
  std::int64_t cash = 0, eft = 0, eftOther = 0, cheque = 0, account = 0;
  std::int64_t tax1 = 0, tax2 = 0;
  bool operator==(const Totals&) const = default;
};
Bytes TotalsBytes(const Totals& t);
bool ParseTotals(ByteSpan bytes, Totals& t);
// Adds (sign +1) or takes off (-1) one stored sale or refund.
void Count(Totals& totals, const TransactionRow& t, int sign = 1);
// A replay that changed the payment: the first attempt's payment out, the retry's in.
void Repay(Totals& totals, const TransactionRow& before, const TransactionRow& after);

// The transaction with its lines, every stored field but the replay time and fingerprint, as
// entries of `format` record it (from format 3 with the till's address and the inconsistent
// mark).
Bytes TransactionBytes(const TransactionRow& t, std::int64_t format = kFormat);
bool ParseTransaction(ByteSpan bytes, TransactionRow& t, std::int64_t format = kFormat);
// The first field in which two transactions differ, in words ("grand total 12.50 -> 13.50",
// "line 2 is missing"); empty when their canonical forms are equal.
std::string FirstDifference(const TransactionRow& recorded, const TransactionRow& stored);

// SHA-256 of TransactionBytes(t, format): what a sale, refund or replay entry holds of its
// record.
Bytes RecordDigest(const TransactionRow& t, std::int64_t format = kFormat);

// Payload of a sale, refund or replay: the digest of the transaction's bytes, its till, the
// totals after it and, for a replay, how the transaction was paid until then (the stored
// row holds only the retry's payment).
struct RecordPayload {
  Bytes digest;
  std::string till;
  Totals tillTotals, shop;
  bool replay = false;
  PaymentFields before;  // replays only
};
Bytes RecordPayloadBytes(const RecordPayload& p);
bool ParseRecordPayload(ByteSpan bytes, bool replay, RecordPayload& p);
// `t` with the payment it had before a replay.
void PaidAsBefore(TransactionRow& t, const PaymentFields& before);

// Payload of a format 1 sale, refund or replay: the transaction and the totals after it.
struct TransactionPayload {
  TransactionRow transaction;
  Totals till, shop;
};
Bytes TransactionPayloadBytes(const TransactionPayload& p);
bool ParseTransactionPayload(ByteSpan bytes, TransactionPayload& p);

// Payload of a day entry: a till's transactions numbered from `first` to `last` (none when
// last < first), summed from the stored sales.
struct DayPayload {
  std::string till, day;  // day: the server's local date, YYYY-MM-DD
  std::int64_t first = 0, last = 0;
  Totals figures;
};
Bytes DayPayloadBytes(const DayPayload& p);
bool ParseDayPayload(ByteSpan bytes, DayPayload& p);

// Payload of the genesis entry of a shop that held transactions before it had a journal:
// their count, the highest number, the SHA-256 over their canonical forms in number order
// (each as a length-prefixed field) and the totals they add up to.
struct GenesisPayload {
  std::int64_t count = 0, through = 0;
  Bytes digest;
  Totals shop;
  std::vector<std::pair<std::string, Totals>> tills;
};
Bytes GenesisPayloadBytes(const GenesisPayload& p);
bool ParseGenesisPayload(ByteSpan bytes, GenesisPayload& p);

// Payload of a change or a server event: who and what, in words.
struct NotePayload {
  std::string who, what;
};
Bytes NotePayloadBytes(const NotePayload& p);
bool ParseNotePayload(ByteSpan bytes, NotePayload& p);

}  // namespace orvo::journal
