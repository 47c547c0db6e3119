// The conversion between the tills' records and the rows: every field lands in its own record
// member (no two swapped, none dropped), 32-bit members clamp, and a record from a till is
// refused when a text runs past its field or an amount is not a finite number.
#include "service/record_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "serverlink/record_text.h"

namespace orvo {
namespace {

// The pairing check gives back a list, and an empty one passes. The text after the macro is
// evaluated only on failure, so front() is never called on an empty list.
TEST(RecordConvert, EveryRecordMemberNamesAFieldOfItsTable) {
  EXPECT_TRUE(UnpairedRecordMembers().empty())
      << "first unpaired: " << UnpairedRecordMembers().front();
}

// A packed record member's value (gtest would bind a reference to it, at any address).
template <typename T>
T V(T v) {
  return v;
}

std::string Text(const char* field, std::size_t size) { return ReadText(field, size); }
// Takes the size from the member's own array type, so a read is bounded by the field without the
// test repeating its width. The bytes come back in the record's encoding, which is why the
// accented texts below are expected in Windows-1252.
template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return Text(field, N);
}

TEST(RecordConvert, AnItemsFieldsLandInTheirOwnMembers) {
  ItemRow r;
  // Larger than 32 bits can hold (4294967295 unsigned), so a number narrowed on its way into the
  // record would not compare equal below.
  r.number = 9000000001;
  r.description = "Caf\xc3\xa9 table";  // UTF-8 in the row, Windows-1252 in the record
  for (int k = 0; k < 4; ++k) r.sku[k] = "SKU-" + std::to_string(k + 1);
  r.orderCode = "OC-9";
  r.category = 17;
  // The prices are sums of powers of two, as are the delivery charge and the weight below. They
  // turn into float without rounding, so the checks can ask for exact equality.
  r.retailPrice = 12.5;
  r.tradePrice = 10.25;
  r.costPrice = 7.75;
  r.taxCode = 3;
  r.stock = 5000000000;  // beyond 32 bits: clamped
  r.restockLevel = 11;
  r.minOrder = 12;
  r.orderQuantity = 13;
  r.onOrder = 14;
  r.committed = 15;
  r.deliveryLead = 16;
  // The other end of the clamp: below -2147483648, so the record must hold INT32_MIN and not a
  // wrapped value.
  r.labels = -5000000000;
  r.deliveryCharge = 1.5;
  r.weight = 0.25;
  r.stockPicture = 42;
  r.ownPicture = true;
  r.alternateFree = true;
  r.roundDown = true;
  r.saleOrReturn = true;
  r.dateAdded = "03/01/2027";
  r.notes = "keep dry";

  const ItemRecord rec = ToItemRecord(r);
  EXPECT_EQ(V(rec.number), 9000000001);
  EXPECT_EQ(Text(rec.description), "Caf\xe9 table");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Text(rec.sku[k]), "SKU-" + std::to_string(k + 1));
  EXPECT_EQ(Text(rec.orderCode), "OC-9");
  EXPECT_EQ(Text(rec.dateAdded), "03/01/2027");
  EXPECT_EQ(Text(rec.notes), "keep dry");
  EXPECT_EQ(V(rec.displayCategory), 17);
  EXPECT_EQ(V(rec.retailPrice), 12.5f);
  EXPECT_EQ(V(rec.tradePrice), 10.25f);
  EXPECT_EQ(V(rec.costPrice), 7.75f);
  EXPECT_EQ(V(rec.taxCode), 3);
  EXPECT_EQ(V(rec.inStock), INT32_MAX);
  EXPECT_EQ(V(rec.restockLevel), 11);
  EXPECT_EQ(V(rec.minimumOrder), 12);
  EXPECT_EQ(V(rec.orderQuantity), 13);
  EXPECT_EQ(V(rec.onOrder), 14);
  EXPECT_EQ(V(rec.committed), 15);
  EXPECT_EQ(V(rec.deliveryLead), 16);
  EXPECT_EQ(V(rec.labelsToPrint), INT32_MIN);
  EXPECT_EQ(V(rec.delivery), 1.5f);
  EXPECT_EQ(V(rec.weight), 0.25f);
  EXPECT_EQ(V(rec.stockPicture), 42);
  EXPECT_EQ(V(rec.ownPicture), 1);
  EXPECT_EQ(rec.alternateFree(), 1);
  EXPECT_EQ(V(rec.roundDown), 1);
  EXPECT_EQ(V(rec.saleOrReturn), 1);

  // Nothing else is written: the record of an empty row is all zero bytes but the defaults.
  ItemRow empty;
  // Zeroed by hand so that the tax code leaves no non-zero byte for the check below to trip over.
  empty.taxCode = 0;
  const ItemRecord zero = ToItemRecord(empty);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&zero);
  // Looks at raw bytes instead of members, so a write to the wrong place shows even where no
  // member check would look. The assertion stops at the first such byte, and its offset tells
  // which member was hit.
  for (std::size_t i = 0; i < sizeof zero; ++i) ASSERT_EQ(bytes[i], 0u) << "byte " << i;
}

// A customer whose texts all differ from one another, as do its numbers, so two swapped fields
// cannot compare equal by chance. Both customer tests start from it: keep a new field's value
// distinct, short enough for its record member and, for an amount, exact as a float.
CustomerRow FullCustomer() {
  CustomerRow r;
  r.number = 77;
  // Two UTF-8 bytes that become the single byte c5 in the record. A hex escape runs on for as long
  // as hex digits follow; the letter after it is not one, so the literal need not be split.
  r.name = "Ann \xc3\x85sa";
  r.road = "1 Road";
  r.area = "Area";
  r.town = "Town";
  r.postCode = "PC1";
  r.telephone = "0100";
  r.extension = "12";
  r.telephone2 = "0200";
  r.fax = "0300";
  r.shipName = "Ship to";
  r.shipRoad = "2 Road";
  r.shipArea = "Ship area";
  r.shipTown = "Ship town";
  r.shipPostCode = "PC2";
  r.contact = "Bob";
  r.notes = "note";
  r.group = 9;
  r.comment = "first comment";
  r.comment2 = "second comment";
  r.card1 = "4111";
  r.card2 = "5222";
  r.card1Expiry = "01/30";
  r.card2Expiry = "02/31";
  r.email = "ann@example.org";
  r.terms = 4;
  r.taxCode = 2;
  r.balance = -12.5;
  r.creditLimit = 300;
  r.totalPurchases = 99.5;
  r.transactions = 6;
  r.lastReference = 31;
  r.origination = "03/01/2027";
  r.lastUsed = "03/01/2027 9:00";
  r.lastPayment = "02/01/2027";
  return r;
}

TEST(RecordConvert, ACustomersFieldsLandInTheirOwnMembersAndComeBack) {
  const CustomerRow r = FullCustomer();
  const CustomerRecord rec = ToCustomerRecord(r);
  EXPECT_EQ(V(rec.number), 77);
  const std::pair<std::string, std::string> texts[] = {
      {Text(rec.name), "Ann \xc5sa"},
      {Text(rec.road), "1 Road"},
      {Text(rec.area), "Area"},
      {Text(rec.town), "Town"},
      {Text(rec.postCode), "PC1"},
      {Text(rec.telephone), "0100"},
      {Text(rec.extension), "12"},
      {Text(rec.telephone2), "0200"},
      {Text(rec.fax), "0300"},
      {Text(rec.shipName), "Ship to"},
      {Text(rec.shipRoad), "2 Road"},
      {Text(rec.shipArea), "Ship area"},
      {Text(rec.shipTown), "Ship town"},
      {Text(rec.shipPostCode), "PC2"},
      {Text(rec.contact), "Bob"},
      {Text(rec.notes), "note"},
      {Text(rec.comment), "first comment"},
      {Text(rec.comment2), "second comment"},
      {Text(rec.card1), "4111"},
      {Text(rec.card2), "5222"},
      {Text(rec.card1Expiry), "01/30"},
      {Text(rec.card2Expiry), "02/31"},
      {Text(rec.email), "ann@example.org"},
      {Text(rec.origination), "03/01/2027"},
      {Text(rec.lastUsed), "03/01/2027 9:00"},
      {Text(rec.lastPayment), "02/01/2027"},
  };
  for (const auto& [got, want] : texts) EXPECT_EQ(got, want);
  EXPECT_EQ(V(rec.group), 9);
  EXPECT_EQ(V(rec.terms), 4);
  EXPECT_EQ(V(rec.taxCode), 2);
  EXPECT_EQ(V(rec.balance), -12.5f);
  EXPECT_EQ(V(rec.creditLimit), 300.0f);
  EXPECT_EQ(V(rec.totalPurchases), 99.5f);
  EXPECT_EQ(V(rec.transactions), 6);
  EXPECT_EQ(V(rec.lastReference), 31);

  // Back from a till: every field it may set, and none of the three the server keeps.
  CustomerRow back;
  ASSERT_TRUE(FromCustomerRecord(rec, back));
  CustomerRow want = r;
  // These three do not come back from a till, so the expected row takes them from the result.
  // Otherwise the byte comparison below would fail on them.
  want.origination = back.origination;
  want.lastUsed = back.lastUsed;
  want.lastPayment = back.lastPayment;
  EXPECT_EQ(back.origination, "");
  EXPECT_EQ(back.lastUsed, CustomerRow().lastUsed);
  // Both rows go through the same conversion and are compared as whole records, so a field lost on
  // the way back shows as a differing byte without a check for each member.
  const CustomerRecord backRecord = ToCustomerRecord(back), wantRecord = ToCustomerRecord(want);
  EXPECT_EQ(std::memcmp(&backRecord, &wantRecord, sizeof(CustomerRecord)), 0);
  // Compared as a row too: this shows that c5 became the UTF-8 pair c3 85 again, which the
  // comparison of records does not show by itself.
  EXPECT_EQ(back.name, r.name);
  EXPECT_EQ(back.balance, r.balance);
}

TEST(RecordConvert, ARecordFromATillIsRefusedWhenATextRunsOnOrAnAmountIsNotFinite) {
  // Each case spoils one thing in a record that is otherwise accepted. The last one, 1e13, is
  // finite: an amount can also be refused for its size.
  const struct {
    const char* what;
    std::function<void(CustomerRecord&)> spoil;
  } customers[] = {
      {"name without its NUL", [](CustomerRecord& c) { std::memset(c.name, 'A', sizeof c.name); }},
      {"email without its NUL",
       [](CustomerRecord& c) { std::memset(c.email, 'e', sizeof c.email); }},
      {"balance NaN", [](CustomerRecord& c) { c.balance = std::nanf(""); }},
      {"credit limit infinite", [](CustomerRecord& c) { c.creditLimit = INFINITY; }},
      {"purchases 1e13", [](CustomerRecord& c) { c.totalPurchases = 1e13f; }},
  };
  for (const auto& c : customers) {
    CustomerRecord rec = ToCustomerRecord(FullCustomer());
    CustomerRow row;
    // Accepted before the spoiling, so the refusal that follows can only come from the one change.
    ASSERT_TRUE(FromCustomerRecord(rec, row)) << c.what;
    c.spoil(rec);
    EXPECT_FALSE(FromCustomerRecord(rec, row)) << c.what;
  }

  // The line cases touch index 1, the last line in use when the count is 2, so a check that
  // stopped after the first line would let them through.
  const struct {
    const char* what;
    std::function<void(TransactionRecord&)> spoil;
  } sales[] = {
      {"no lines", [](TransactionRecord& t) { t.count = 0; }},
      {"401 lines", [](TransactionRecord& t) { t.count = 401; }},
      {"second line's description without its NUL",
       [](TransactionRecord& t) { std::memset(t.descriptions[1], 'd', 40); }},
      {"second line's total NaN", [](TransactionRecord& t) { t.lineTotal[1] = std::nanf(""); }},
      {"grand total infinite", [](TransactionRecord& t) { t.grandTotal = -INFINITY; }},
      {"payment type without its NUL",
       [](TransactionRecord& t) { std::memset(t.paymentType, 'p', sizeof t.paymentType); }},
      {"customer road without its NUL",
       [](TransactionRecord& t) { std::memset(t.customerRoad, 'r', sizeof t.customerRoad); }},
  };
  for (const auto& s : sales) {
    auto rec = std::make_unique<TransactionRecord>();
    // All zero bytes make each text empty and each amount 0, so the record passes before it is
    // spoiled with little filled in.
    std::memset(rec.get(), 0, sizeof *rec);
    rec->count = 2;
    WriteText(rec->descriptions[0], "one");
    WriteText(rec->descriptions[1], "two");
    TransactionRow row;
    ASSERT_TRUE(FromTransactionRecord(*rec, false, row)) << s.what;
    s.spoil(*rec);
    EXPECT_FALSE(FromTransactionRecord(*rec, false, row)) << s.what;
  }
}

TEST(RecordConvert, ASalesFieldsComeFromTheirOwnMembers) {
  auto rec = std::make_unique<TransactionRecord>();
  std::memset(rec.get(), 0, sizeof *rec);
  rec->number = 812;
  rec->customerNumber = 77;
  rec->clerk = 3;
  rec->count = 2;
  const float heads[] = {1, 2, 3, 4, 5, 6, 7, 8};  // the eight totals, in record order
  // Fills eight floats in one copy, starting at the first total. It relies on these members lying
  // next to each other; moving one in the record changes which total gets which number.
  std::memcpy(&rec->totalNonTaxable, heads, sizeof heads);
  // Carries on the numbering of the totals, 9 to 14, so that one loop can check all fourteen.
  rec->paidCash = 9;
  rec->paidEft = 10;
  rec->paidOther = 11;
  rec->paidCheque = 12;
  rec->balanceBefore = 13;
  rec->balanceAfter = 14;
  rec->refundForm = 2;
  rec->refundFaulty = 1;
  WriteText(rec->computerName, "TILL1");
  WriteText(rec->paymentType, "Cash");
  WriteText(rec->time, "09:30");
  WriteText(rec->date, "03/01/2027");
  WriteText(rec->note, "a note");
  WriteText(rec->customerName, "Ann");
  for (int i = 0; i < 2; ++i) {
    rec->itemNumbers[i] = 100 + i;
    WriteText(rec->descriptions[i], "line " + std::to_string(i));
    // Each column has its own tens and each line its own units, so a value names the place it came
    // from.
    rec->nonTaxable[i] = 20.0f + i;
    rec->taxable[i] = 30.0f + i;
    rec->tax1[i] = 40.0f + i;
    rec->tax2[i] = 50.0f + i;
    rec->cost[i] = 60.0f + i;
    rec->discount[i] = 70.0f + i;
    rec->lineTotal[i] = 80.0f + i;
  }
  TransactionRow t;
  // The second argument marks the sale as a refund; the record itself is not given that mark here.
  ASSERT_TRUE(FromTransactionRecord(*rec, true, t));
  EXPECT_TRUE(t.refund);
  EXPECT_EQ(t.proposedNumber, 812);
  EXPECT_EQ(t.customer, 77);
  EXPECT_EQ(t.clerk, 3);
  EXPECT_EQ(t.computer, "TILL1");
  EXPECT_EQ(t.paymentType, "Cash");
  EXPECT_EQ(t.tillTime, "09:30");
  EXPECT_EQ(t.tillDate, "03/01/2027");
  EXPECT_EQ(t.note, "a note");
  EXPECT_EQ(t.customerName, "Ann");
  // Listed in the order the numbers were handed out, so entry k must hold k + 1: the grand total
  // is entry 6 and holds 7.
  const double totals[] = {t.totalNontaxable, t.totalTaxable, t.subtotal,     t.totalTax1,
                           t.totalTax2,       t.totalCost,    t.grandTotal,   t.totalDiscount,
                           t.paidCash,        t.paidEft,      t.paidEftOther, t.paidCheque,
                           t.balanceBefore,   t.balanceAfter};
  for (int k = 0; k < 14; ++k) EXPECT_EQ(totals[k], k + 1) << "total " << k;
  EXPECT_EQ(t.repaymentForm, 2);
  EXPECT_EQ(t.itemsFaulty, 1);
  // Has to stop the test on a mismatch, since the loop below indexes both lines.
  ASSERT_EQ(t.lines.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const TransactionLineRow& l = t.lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(l.item, 100 + i);
    EXPECT_EQ(l.description, "line " + std::to_string(i));
    const double amounts[] = {l.nontaxable, l.taxable, l.tax1, l.tax2, l.cost, l.discount, l.total};
    // For example, the second line's tax2 is i = 1, k = 3: 20 + 30 + 1 = 51, the 50 + 1 written
    // above.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(amounts[k], 20 + 10 * k + i) << "line " << i << " " << k;
  }
}

}  // namespace
}  // namespace orvo
