// The canonical bytes as documented (docs/journal-format.md), built here by hand: an entry
// written today must hash the same in every later version.
#include <gtest/gtest.h>

#include "journal/canonical_bytes.h"
#include "journal/journal_entry.h"
#include "journal/journal_records.h"

namespace orvo::journal {
namespace {

Bytes Int(std::int64_t v) {
  Bytes b;
  for (int i = 7; i >= 0; --i)
    b.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
  return b;
}
Bytes Text(const std::string& s) {
  Bytes b = {0, 0, static_cast<std::uint8_t>(s.size() >> 8), static_cast<std::uint8_t>(s.size())};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(JournalBytes, AnEntryIsItsDocumentedFieldsInOrder) {
  const Bytes note = Cat({Text("owner"), Text("set heading1 to \"Caf\xc3\xa9\"")});
  EXPECT_EQ(NotePayloadBytes({"owner", "set heading1 to \"Caf\xc3\xa9\""}), note);
  const Bytes body = EntryBody(7, "2027-01-03T12:04:22.123Z", "change", 0, note);
  EXPECT_EQ(body, Cat({Int(1), Int(7), Text("2027-01-03T12:04:22.123Z"), Text("change"), Int(0),
                       Text(Str(note))}));
  // SHA-256 over the previous hash and the body: the empty body after zeros is a known value.
  EXPECT_EQ(Hex(ChainHash(ZeroHash(), {})),
            "66687aadf862bd776c8fc18b8e9f8e20089714856ee233b3902a591d0d5f2925");
}

TEST(JournalBytes, MoneyIsWholeCentsRoundedToTheNearest) {
  struct Case {
    double amount;
    std::int64_t cents;
  } cases[] = {{0.1 + 0.2, 30}, {2.5, 250},  {-1.005, -100},
               {19.999, 2000},  {-0.004, 0}, {1e9, 100000000000}};
  for (const Case& c : cases) EXPECT_EQ(Cents(c.amount), c.cents) << c.amount;
}

TEST(JournalBytes, ATransactionReadsBackFieldForFieldAndItsFirstDifferenceIsNamed) {
  TransactionRow t;
  t.number = 12;
  t.till = "TILL1";
  t.computer = "TILL1";
  t.committedAt = "2027-01-03T12:04:22Z";
  t.grandTotal = 3.5;
  t.paidCash = 5;
  t.paymentType = "Cash";
  t.lines = {{4, "Banana", 0.2, 0, 0, 0, 0.1, 0, 0.2}, {7, "Cheese", 3.3, 0, 0, 0, 2, 0, 3.3}};
  TransactionRow back;
  ASSERT_TRUE(ParseTransaction(TransactionBytes(t), back));
  EXPECT_EQ(TransactionBytes(back), TransactionBytes(t));
  EXPECT_EQ(FirstDifference(t, back), "");
  TransactionRow changed = back;
  changed.lines[1].total = 3.4;
  EXPECT_EQ(FirstDifference(t, changed), "line 2 total 3.30 -> 3.40");
  changed = back;
  changed.lines.pop_back();
  EXPECT_EQ(FirstDifference(t, changed), "line 2 is missing");
  // Cut short anywhere, the bytes are refused rather than read past their end.
  const Bytes whole = TransactionBytes(t);
  for (std::size_t n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(ParseTransaction(ByteSpan(whole.data(), n), back)) << n;
}

}  // namespace
}  // namespace orvo::journal
