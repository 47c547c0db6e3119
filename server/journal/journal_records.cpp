// Field order of every entry payload. Never reorder: outside verifiers read these bytes.
#include "journal/journal_records.h"

#include <sodium.h>

#include <array>
#include <functional>

#include "platform/base/number_text.h"

namespace orvo::journal {
namespace {

// Turns transactions, running totals and the payloads of journal entries into bytes of a fixed
// field order, and reads them back. The writers and their Parse counterparts must name the same
// fields in the same order, and a parser succeeds only when its reader ends exactly at the last
// byte. Amounts are doubles in the rows but whole cents in the bytes. TransactionBytes and
// RecordDigest share WriteTransaction, so a digest can be recomputed from a stored row. Count and
// Repay keep the totals that those payloads carry, and FirstDifference puts a mismatch between two
// rows into words.
std::int64_t* TotalsFields(Totals& t, std::size_t i) {
  // This order is the byte order of the totals, as TotalsArray and ParseTotals both walk this
  // list. The list has 11 fields, which kTotalsSize must match: a twelfth added here alone would
  // make TotalsArray write past its buffer.
  std::int64_t* fields[] = {&t.sales,   &t.salesCents, &t.refunds,  &t.refundsCents,
                            &t.cash,    &t.eft,        &t.eftOther, &t.cheque,
                            &t.account, &t.tax1,       &t.tax2};
  // The null after the last field is what ends the loops of the callers.
  return i < std::size(fields) ? fields[i] : nullptr;
}

// One scalar field of a transaction: its name, and how it reads as an integer or a text.
struct Field {
  // The name goes straight into the text that FirstDifference returns.
  const char* name;
  bool money;
  // Exactly one of the two functions is set in each entry, and FirstDifference tests this one to
  // choose how to compare.
  std::function<std::int64_t(const TransactionRow&)> integer;  // null for texts
  std::function<std::string(const TransactionRow&)> text;
};

// The head fields in canonical order (the lines follow them).
const std::vector<Field>& HeadFields() {
  using T = const TransactionRow&;
  // Built once, on the first call. The order also decides which difference is reported when
  // several fields differ, since FirstDifference stops at the first.
  static const std::vector<Field> fields = {
      {"number", false, [](T t) { return t.number; }, {}},
      {"kind", false, {}, [](T t) { return std::string(t.refund ? kRefund : kSale); }},
      {"till", false, {}, [](T t) { return t.till; }},
      {"enrolled", false, [](T t) -> std::int64_t { return t.enrolled ? 1 : 0; }, {}},
      {"computer", false, {}, [](T t) { return t.computer; }},
      {"proposed number", false, [](T t) { return t.proposedNumber; }, {}},
      {"committed at", false, {}, [](T t) { return t.committedAt; }},
      {"stored ms", false, [](T t) { return t.storedMs; }, {}},
      {"customer", false, [](T t) { return t.customer; }, {}},
      {"customer name", false, {}, [](T t) { return t.customerName; }},
      {"clerk", false, [](T t) { return t.clerk; }, {}},
      {"non-taxable total", true, [](T t) { return Cents(t.totalNontaxable); }, {}},
      {"taxable total", true, [](T t) { return Cents(t.totalTaxable); }, {}},
      {"subtotal", true, [](T t) { return Cents(t.subtotal); }, {}},
      {"tax 1", true, [](T t) { return Cents(t.totalTax1); }, {}},
      {"tax 2", true, [](T t) { return Cents(t.totalTax2); }, {}},
      {"cost", true, [](T t) { return Cents(t.totalCost); }, {}},
      {"grand total", true, [](T t) { return Cents(t.grandTotal); }, {}},
      {"discount", true, [](T t) { return Cents(t.totalDiscount); }, {}},
      {"payment type", false, {}, [](T t) { return t.paymentType; }},
      {"cash paid", true, [](T t) { return Cents(t.paidCash); }, {}},
      {"EFT paid", true, [](T t) { return Cents(t.paidEft); }, {}},
      {"other EFT paid", true, [](T t) { return Cents(t.paidEftOther); }, {}},
      {"cheque paid", true, [](T t) { return Cents(t.paidCheque); }, {}},
      {"balance before", true, [](T t) { return Cents(t.balanceBefore); }, {}},
      {"balance after", true, [](T t) { return Cents(t.balanceAfter); }, {}},
      {"till time", false, {}, [](T t) { return t.tillTime; }},
      {"till date", false, {}, [](T t) { return t.tillDate; }},
      {"note", false, {}, [](T t) { return t.note; }},
      {"repayment form", false, [](T t) -> std::int64_t { return t.repaymentForm; }, {}},
      {"items faulty", false, [](T t) -> std::int64_t { return t.itemsFaulty; }, {}},
      {"replays", false, [](T t) { return t.replays; }, {}},
  };
  return fields;
}

// The numeric fields of a transaction line. The description is the line's one text, and
// FirstDifference compares it separately, so no text function is needed here.
struct LineField {
  const char* name;
  bool money;
  std::function<std::int64_t(const TransactionLineRow&)> integer;
};

const std::vector<LineField>& LineFields() {
  using L = const TransactionLineRow&;
  static const std::vector<LineField> fields = {
      {"item", false, [](L l) { return l.item; }},
      {"non-taxable", true, [](L l) { return Cents(l.nontaxable); }},
      {"taxable", true, [](L l) { return Cents(l.taxable); }},
      {"tax 1", true, [](L l) { return Cents(l.tax1); }},
      {"tax 2", true, [](L l) { return Cents(l.tax2); }},
      {"cost", true, [](L l) { return Cents(l.cost); }},
      {"discount", true, [](L l) { return Cents(l.discount); }},
      {"total", true, [](L l) { return Cents(l.total); }},
  };
  return fields;
}

// Money values arrive in cents: 1250 is formatted as the amount 12.5, while a plain field such as
// a clerk number is printed as it is.
std::string Shown(bool money, std::int64_t v) {
  return money ? FormatMoney(static_cast<double>(v) / 100.0) : std::to_string(v);
}

double Money(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

}  // namespace

namespace {

// The totals' bytes on the stack: two of them go into every sale's entry.
constexpr std::size_t kTotalsSize = 11 * 8;
// Writes each total as eight bytes, highest byte first: 258 becomes six zero bytes, then 1 and 2.
// ParseTotals reads the result through CanonicalReader::integer, so the two encodings have to
// agree.
std::array<std::uint8_t, kTotalsSize> TotalsArray(const Totals& t) {
  // TotalsFields hands out mutable pointers, so a const argument has to be copied first.
  Totals copy = t;
  std::array<std::uint8_t, kTotalsSize> out{};
  std::size_t at = 0;
  for (std::size_t i = 0; std::int64_t* f = TotalsFields(copy, i); ++i) {
    // Net totals can be negative. The unsigned cast gives their two's complement bits, so -1 is
    // written as eight 0xFF bytes.
    const auto u = static_cast<std::uint64_t>(*f);
    for (int b = 0; b < 8; ++b) out[at++] = static_cast<std::uint8_t>(u >> (8 * (7 - b)));
  }
  return out;
}

}  // namespace

Bytes TotalsBytes(const Totals& t) {
  const auto a = TotalsArray(t);
  return Bytes(a.begin(), a.end());
}

// Fills `t` field by field while reading, so after a false return its contents must not be used.
bool ParseTotals(ByteSpan bytes, Totals& t) {
  CanonicalReader r(bytes);
  for (std::size_t i = 0; std::int64_t* f = TotalsFields(t, i); ++i) r.integer(*f);
  return r.atEnd();
}

// Works in cents, with `sign` applied to each amount, so counting a row with +1 and then with -1
// leaves the totals as they were. A refund raises its own count and sum but lowers the payment
// form and the taxes: one of 5.00 repaid in cash gives refunds +1, refundsCents +500 and cash
// -500.
void Count(Totals& totals, const TransactionRow& t, int sign) {
  const std::int64_t total = Cents(t.grandTotal) * sign;
  if (!t.refund) {
    totals.sales += sign;
    totals.salesCents += total;
    totals.cash += Cents(t.paidCash) * sign;
    totals.eft += Cents(t.paidEft) * sign;
    totals.eftOther += Cents(t.paidEftOther) * sign;
    totals.cheque += Cents(t.paidCheque) * sign;
    // The customer's account takes the whole grand total of a "Credit" sale; with another payment
    // type it does not move.
    if (t.paymentType == "Credit") totals.account += total;
    totals.tax1 += Cents(t.totalTax1) * sign;
    totals.tax2 += Cents(t.totalTax2) * sign;
    // A sale ends here, so the code below handles refunds only.
    return;
  }
  totals.refunds += sign;
  totals.refundsCents += total;
  // Repayment forms: 0 cash, 1 cheque, 2 EFT, 3 the customer's account.
  std::int64_t* form[] = {&totals.cash, &totals.cheque, &totals.eft, &totals.account};
  // The form is used as an array index, hence the range check. A refund with another value still
  // counts in refunds and taxes but moves no payment form.
  if (t.repaymentForm >= 0 && t.repaymentForm <= 3) *form[t.repaymentForm] -= total;
  totals.tax1 -= Cents(t.totalTax1) * sign;
  totals.tax2 -= Cents(t.totalTax2) * sign;
}

// Counts both versions into empty totals and applies the difference per payment form. A sale of
// 20.00 first paid in cash and then by EFT gives cash 0 - 2000 and eft 2000 - 0. The counts, sums
// and taxes in `out` and `in` are left aside.
void Repay(Totals& totals, const TransactionRow& before, const TransactionRow& after) {
  Totals out, in;
  Count(out, before);
  Count(in, after);
  // Only the payment forms move: the sale itself was counted once.
  totals.cash += in.cash - out.cash;
  totals.eft += in.eft - out.eft;
  totals.eftOther += in.eftOther - out.eftOther;
  totals.cheque += in.cheque - out.cheque;
  totals.account += in.account - out.account;
}

namespace {

// The fields in the order HeadFields() and LineFields() name them, written straight: this is on
// the writer's path of every sale.
void WriteTransaction(CanonicalWriter& w, const TransactionRow& t, std::int64_t format) {
  // The kind is written as a word rather than a flag, and ParseTransaction refuses a word other
  // than these two.
  w.integer(t.number).text(t.refund ? kRefund : kSale).text(t.till);
  w.integer(t.enrolled ? 1 : 0).text(t.computer).integer(t.proposedNumber).text(t.committedAt);
  w.integer(t.storedMs).integer(t.customer).text(t.customerName).integer(t.clerk);
  // These eight amounts become c[0] to c[7] in ParseTransaction, and the six after the payment
  // type become c[8] to c[13].
  for (double m : {t.totalNontaxable, t.totalTaxable, t.subtotal, t.totalTax1, t.totalTax2,
                   t.totalCost, t.grandTotal, t.totalDiscount})
    w.money(m);
  w.text(t.paymentType);
  for (double m :
       {t.paidCash, t.paidEft, t.paidEftOther, t.paidCheque, t.balanceBefore, t.balanceAfter})
    w.money(m);
  w.text(t.tillTime).text(t.tillDate).text(t.note);
  w.integer(t.repaymentForm).integer(t.itemsFaulty).integer(t.replays);
  // Entries of formats below 3 were signed without these two fields. Writing them regardless would
  // change the bytes, and with them the digest, of such records.
  if (format >= 3) w.text(t.peerAddress).integer(t.inconsistent ? 1 : 0);
  // The count comes before the lines because the reader has no other way to tell where they end.
  w.integer(static_cast<std::int64_t>(t.lines.size()));
  for (const TransactionLineRow& l : t.lines) {
    w.integer(l.item).text(l.description);
    for (double m : {l.nontaxable, l.taxable, l.tax1, l.tax2, l.cost, l.discount, l.total})
      w.money(m);
  }
}

}  // namespace

Bytes TransactionBytes(const TransactionRow& t, std::int64_t format) {
  CanonicalWriter w(512 + 128 * t.lines.size());
  WriteTransaction(w, t, format);
  return w.take();
}

// The caller must pass the format the bytes were written in, as nothing read here tells it. On
// false, `t` may be partly overwritten and is not to be used.
bool ParseTransaction(ByteSpan bytes, TransactionRow& t, std::int64_t format) {
  CanonicalReader r(bytes);
  std::int64_t enrolled = 0, repaymentForm = 0, itemsFaulty = 0;
  std::string kind;
  std::int64_t c[15] = {};
  r.integer(t.number);
  r.text(kind);
  r.text(t.till);
  r.integer(enrolled);
  r.text(t.computer);
  r.integer(t.proposedNumber);
  r.text(t.committedAt);
  r.integer(t.storedMs);
  r.integer(t.customer);
  r.text(t.customerName);
  r.integer(t.clerk);
  for (int i = 0; i < 8; ++i) r.integer(c[i]);
  r.text(t.paymentType);
  for (int i = 8; i < 14; ++i) r.integer(c[i]);
  r.text(t.tillTime);
  r.text(t.tillDate);
  r.text(t.note);
  r.integer(repaymentForm);
  r.integer(itemsFaulty);
  r.integer(t.replays);
  std::int64_t inconsistent = 0;
  // A row that is reused must not keep an old address when the format has none.
  t.peerAddress.clear();
  if (format >= 3) {
    r.text(t.peerAddress);
    r.integer(inconsistent);
  }
  t.inconsistent = inconsistent != 0;
  std::int64_t lines = 0;
  r.integer(lines);
  // The reads above go unchecked one by one; this single test covers them before their values are
  // used. A line takes at least one byte, so a count greater than the payload's size cannot be
  // true, and refusing it bounds the loop below.
  if (!r.ok() || (kind != kSale && kind != kRefund) || lines < 0 ||
      static_cast<std::size_t>(lines) > bytes.size())
    return false;
  t.refund = kind == kRefund;
  t.enrolled = enrolled != 0;
  t.repaymentForm = static_cast<int>(repaymentForm);
  t.itemsFaulty = static_cast<int>(itemsFaulty);
  // The pointers must stand in the order in which WriteTransaction writes the amounts, because
  // only the index links c[i] to its field.
  double* money[] = {&t.totalNontaxable, &t.totalTaxable, &t.subtotal,     &t.totalTax1,
                     &t.totalTax2,       &t.totalCost,    &t.grandTotal,   &t.totalDiscount,
                     &t.paidCash,        &t.paidEft,      &t.paidEftOther, &t.paidCheque,
                     &t.balanceBefore,   &t.balanceAfter};
  for (int i = 0; i < 14; ++i) *money[i] = Money(c[i]);
  t.lines.clear();
  // Also stops at the first failed read, so that a wrong count does not go on adding empty lines.
  for (std::int64_t i = 0; i < lines && r.ok(); ++i) {
    TransactionLineRow l;
    std::int64_t v[7] = {};
    r.integer(l.item);
    r.text(l.description);
    for (auto& x : v) r.integer(x);
    l.nontaxable = Money(v[0]);
    l.taxable = Money(v[1]);
    l.tax1 = Money(v[2]);
    l.tax2 = Money(v[3]);
    l.cost = Money(v[4]);
    l.discount = Money(v[5]);
    l.total = Money(v[6]);
    t.lines.push_back(std::move(l));
  }
  // Bytes left over after the last line make the parse fail, so one record has no second, longer
  // form.
  return r.atEnd();
}

// Amounts are compared as cents, the unit of the canonical bytes, and not as raw doubles. In the
// text the recorded value stands left of the arrow and the stored one right.
std::string FirstDifference(const TransactionRow& recorded, const TransactionRow& stored) {
  for (const Field& f : HeadFields()) {
    if (f.integer) {
      const std::int64_t a = f.integer(recorded), b = f.integer(stored);
      if (a != b) return std::string(f.name) + " " + Shown(f.money, a) + " -> " + Shown(f.money, b);
    } else if (f.text(recorded) != f.text(stored)) {
      return std::string(f.name) + " \"" + f.text(recorded) + "\" -> \"" + f.text(stored) + "\"";
    }
  }
  const std::size_t n = std::min(recorded.lines.size(), stored.lines.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string line = "line " + std::to_string(i + 1) + " ";
    if (recorded.lines[i].description != stored.lines[i].description)
      return line + "description \"" + recorded.lines[i].description + "\" -> \"" +
             stored.lines[i].description + "\"";
    for (const LineField& f : LineFields()) {
      const std::int64_t a = f.integer(recorded.lines[i]), b = f.integer(stored.lines[i]);
      if (a != b) return line + f.name + " " + Shown(f.money, a) + " -> " + Shown(f.money, b);
    }
  }
  if (recorded.lines.size() > n) return "line " + std::to_string(n + 1) + " is missing";
  if (stored.lines.size() > n) return "line " + std::to_string(n + 1) + " was added";
  return {};
}

// To match a digest held by an entry, pass that entry's format: the same row gives other bytes
// from format 3 on.
Bytes RecordDigest(const TransactionRow& t, std::int64_t format) {
  // One buffer per thread, kept: a 20-line record is a few kilobytes, too large for the
  // allocator's fast path on every sale.
  thread_local CanonicalWriter w(4096);
  // The buffer still holds the thread's previous record. Without this the hash would cover both.
  w.clear();
  WriteTransaction(w, t, format);
  const Hash h = Sha256(w.data());
  return Bytes(h.begin(), h.end());
}

Bytes RecordPayloadBytes(const RecordPayload& p) {
  CanonicalWriter w(256);
  w.bytes(p.digest).text(p.till).bytes(TotalsArray(p.tillTotals)).bytes(TotalsArray(p.shop));
  // The earlier payment is appended only for a replay, and no byte in the payload marks it. The
  // reader has to know from the entry's kind whether to expect it.
  if (p.replay) {
    w.text(p.before.type).money(p.before.cash).money(p.before.eft).money(p.before.eftOther);
    w.money(p.before.cheque).integer(p.before.repaymentForm);
  }
  return w.take();
}

// `replay` must match the way the payload was written. A replay's bytes read with false leave the
// earlier payment unread and fail at the end check; a sale's bytes read with true run out of
// fields.
bool ParseRecordPayload(ByteSpan bytes, bool replay, RecordPayload& p) {
  CanonicalReader r(bytes);
  Bytes till, shop;
  p.replay = replay;
  // The digest has to be exactly as long as a SHA-256 hash, 32 bytes. The two totals are fields of
  // their own, each parsed to its own end.
  if (!(r.bytes(p.digest) && p.digest.size() == crypto_hash_sha256_BYTES && r.text(p.till) &&
        r.bytes(till) && r.bytes(shop) && ParseTotals(till, p.tillTotals) &&
        ParseTotals(shop, p.shop)))
    return false;
  if (replay) {
    std::int64_t c[4] = {}, form = 0;
    if (!(r.text(p.before.type) && r.integer(c[0]) && r.integer(c[1]) && r.integer(c[2]) &&
          r.integer(c[3]) && r.integer(form)))
      return false;
    p.before.cash = Money(c[0]);
    p.before.eft = Money(c[1]);
    p.before.eftOther = Money(c[2]);
    p.before.cheque = Money(c[3]);
    p.before.repaymentForm = static_cast<int>(form);
  }
  return r.atEnd();
}

// Lets a row that now holds the retry's payment be compared with what was recorded before it.
// Balances, the replay count and the lines stay as they are in `t`.
void PaidAsBefore(TransactionRow& t, const PaymentFields& before) {
  t.paymentType = before.type;
  t.paidCash = before.cash;
  t.paidEft = before.eft;
  t.paidEftOther = before.eftOther;
  t.paidCheque = before.cheque;
  t.repaymentForm = before.repaymentForm;
}

Bytes TransactionPayloadBytes(const TransactionPayload& p) {
  CanonicalWriter w(768 + 128 * p.transaction.lines.size());
  // The explicit 1 matters: the default is the current format, while this payload is defined by
  // the first one. ParseTransactionPayload passes the same 1.
  w.bytes(TransactionBytes(p.transaction, 1)).bytes(TotalsBytes(p.till)).bytes(TotalsBytes(p.shop));
  return w.take();
}

bool ParseTransactionPayload(ByteSpan bytes, TransactionPayload& p) {
  CanonicalReader r(bytes);
  Bytes t, till, shop;
  // The outer fields are split and checked to the end first; only then is each nested part parsed.
  return r.bytes(t) && r.bytes(till) && r.bytes(shop) && r.atEnd() &&
         ParseTransaction(t, p.transaction, 1) && ParseTotals(till, p.till) &&
         ParseTotals(shop, p.shop);
}

Bytes DayPayloadBytes(const DayPayload& p) {
  CanonicalWriter w;
  w.text(p.till).text(p.day).integer(p.first).integer(p.last).bytes(TotalsBytes(p.figures));
  return w.take();
}

// Checks the encoding only. A `last` below `first` is accepted, as it stands for a day without
// transactions.
bool ParseDayPayload(ByteSpan bytes, DayPayload& p) {
  CanonicalReader r(bytes);
  Bytes figures;
  return r.text(p.till) && r.text(p.day) && r.integer(p.first) && r.integer(p.last) &&
         r.bytes(figures) && r.atEnd() && ParseTotals(figures, p.figures);
}

Bytes GenesisPayloadBytes(const GenesisPayload& p) {
  CanonicalWriter w;
  w.integer(p.count).integer(p.through).bytes(p.digest).bytes(TotalsBytes(p.shop));
  // The number of tills precedes the pairs, and ParseGenesisPayload loops by it. The pairs keep
  // the order of the vector, so the same tills in another order give other bytes.
  w.integer(static_cast<std::int64_t>(p.tills.size()));
  for (const auto& [till, totals] : p.tills) w.text(till).bytes(TotalsBytes(totals));
  return w.take();
}

bool ParseGenesisPayload(ByteSpan bytes, GenesisPayload& p) {
  CanonicalReader r(bytes);
  Bytes shop;
  std::int64_t tills = 0;
  // The till count is bounded by the payload's size before the loop relies on it, as in
  // ParseTransaction.
  if (!(r.integer(p.count) && r.integer(p.through) && r.bytes(p.digest) && r.bytes(shop) &&
        r.integer(tills) && ParseTotals(shop, p.shop)) ||
      tills < 0 || static_cast<std::size_t>(tills) > bytes.size())
    return false;
  // Emptied first, so that parsing into a used payload does not append to its old tills.
  p.tills.clear();
  for (std::int64_t i = 0; i < tills; ++i) {
    std::string till;
    Bytes totals;
    Totals t;
    if (!r.text(till) || !r.bytes(totals) || !ParseTotals(totals, t)) return false;
    p.tills.emplace_back(std::move(till), t);
  }
  return r.atEnd();
}

Bytes NotePayloadBytes(const NotePayload& p) {
  CanonicalWriter w;
  w.text(p.who).text(p.what);
  return w.take();
}

bool ParseNotePayload(ByteSpan bytes, NotePayload& p) {
  CanonicalReader r(bytes);
  return r.text(p.who) && r.text(p.what) && r.atEnd();
}

}  // namespace orvo::journal
