// The canonical bytes as documented (docs/journal-format.md), built here by hand: an entry
// written today must hash the same in every later version.
#include <gtest/gtest.h>

#include <algorithm>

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
  // Built in one piece: gcc 12 warns falsely on an insert after a four-byte initializer.
  Bytes b(4 + s.size());
  b[2] = static_cast<std::uint8_t>(s.size() >> 8);
  b[3] = static_cast<std::uint8_t>(s.size());
  std::copy(s.begin(), s.end(), b.begin() + 4);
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
  EXPECT_EQ(body, Cat({Int(3), Int(7), Text("2027-01-03T12:04:22.123Z"), Text("change"), Int(0),
                       Text(Str(note))}));
  EXPECT_EQ(FormatOf(body), 3);
  // Entries written as format 1 or 2 keep their form and still read.
  for (std::int64_t format : {1, 2}) {
    Entry e;
    ASSERT_TRUE(ParseEntryBody(Cat({Int(format), Int(7), Text("2027-01-03T12:04:22.123Z"),
                                    Text("change"), Int(0), Text(Str(note))}),
                               e));
    EXPECT_EQ(e.format, format);
    EXPECT_EQ(e.payload, note);
  }
  Entry e;
  EXPECT_FALSE(
      ParseEntryBody(Cat({Int(4), Int(7), Text("x"), Text("change"), Int(0), Text("")}), e));
  // SHA-256 over the previous hash and the body: the empty body after zeros is a known value.
  EXPECT_EQ(Hex(ChainHash(ZeroHash(), {})),
            "66687aadf862bd776c8fc18b8e9f8e20089714856ee233b3902a591d0d5f2925");
}

TEST(JournalBytes, ASaleOrReplayEntryHoldsItsRecordsDigestTillTotalsAndThePaymentBefore) {
  TransactionRow t;
  t.number = 3;
  t.till = "TILL1";
  t.grandTotal = 2;
  Totals till, shop;
  till.sales = 1;
  shop.sales = 4;
  const Bytes record = TransactionBytes(t);
  // The SHA-256 of the record's bytes: the chain's SHA-256 with nothing before gives it too.
  const Bytes digest = RecordDigest(t);
  EXPECT_EQ(Hex(digest), Hex(ChainHash({}, record)));
  const Bytes sale = Cat({Text(Str(digest)), Text("TILL1"), Text(Str(TotalsBytes(till))),
                          Text(Str(TotalsBytes(shop)))});
  EXPECT_EQ(RecordPayloadBytes({digest, "TILL1", till, shop, false, {}}), sale);
  const PaymentFields before{"Cash", 5, 0, 0, 0.25, 2};
  const Bytes replay = Cat({sale, Text("Cash"), Int(500), Int(0), Int(0), Int(25), Int(2)});
  EXPECT_EQ(RecordPayloadBytes({digest, "TILL1", till, shop, true, before}), replay);
  RecordPayload back;
  ASSERT_TRUE(ParseRecordPayload(replay, true, back));
  EXPECT_EQ(back.digest, digest);
  EXPECT_EQ(back.till, "TILL1");
  EXPECT_EQ(back.shop, shop);
  EXPECT_EQ(back.before, before);
  // A sale's payload is not a replay's, and a digest of another length is refused.
  EXPECT_FALSE(ParseRecordPayload(replay, false, back));
  EXPECT_FALSE(ParseRecordPayload(sale, true, back));
  EXPECT_FALSE(ParseRecordPayload(Cat({Text("short"), Text("TILL1"), Text(Str(TotalsBytes(till))),
                                       Text(Str(TotalsBytes(shop)))}),
                                  false, back));
}

TEST(JournalBytes, FromFormat3ARecordAlsoHoldsTheTillsAddressAndTheInconsistentMark) {
  TransactionRow t;
  t.number = 5;
  t.till = "TILL1";
  t.replays = 2;
  t.peerAddress = "192.0.2.7";
  t.inconsistent = true;
  const Bytes two = TransactionBytes(t, 2);
  // Format 2: the replays, then the line count (none); format 3 puts the two between them.
  ASSERT_GE(two.size(), 16u);
  EXPECT_EQ(Bytes(two.end() - 16, two.end()), Cat({Int(2), Int(0)}));
  const Bytes three = TransactionBytes(t, 3);
  EXPECT_EQ(three, Cat({Bytes(two.begin(), two.end() - 8), Text("192.0.2.7"), Int(1), Int(0)}));
  EXPECT_EQ(TransactionBytes(t), three);
  EXPECT_EQ(RecordDigest(t), RecordDigest(t, 3));
  // Each field moves the digest of a format 3 record; a format 2 record never held them, so
  // entries written before still match their rows.
  TransactionRow other = t;
  other.peerAddress = "192.0.2.8";
  EXPECT_NE(RecordDigest(other), RecordDigest(t));
  EXPECT_EQ(RecordDigest(other, 2), RecordDigest(t, 2));
  other = t;
  other.inconsistent = false;
  EXPECT_NE(RecordDigest(other), RecordDigest(t));
  EXPECT_EQ(RecordDigest(other, 2), RecordDigest(t, 2));
  TransactionRow back;
  ASSERT_TRUE(ParseTransaction(three, back, 3));
  EXPECT_EQ(back.peerAddress, "192.0.2.7");
  EXPECT_TRUE(back.inconsistent);
  ASSERT_TRUE(ParseTransaction(two, back, 2));
  EXPECT_EQ(back.peerAddress, "");
  EXPECT_FALSE(back.inconsistent);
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
