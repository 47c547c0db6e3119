// Each member table must describe its record member by member: same offsets, same types.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/coding.h"
#include "serverlink/button_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/member_tables.h"
#include "serverlink/parameters_record.h"
#include "serverlink/picture_chunk.h"
#include "serverlink/transaction_record.h"

namespace orvo {
namespace {

// Compares two descriptions of each record: the struct the program uses and the NDR member table
// that gives its types and counts. NdrTypeOf turns a member's C++ type into the table's type at
// compile time, and the macro M packs it with the member's name, offset and size into a Member.
// ExpectCovers then walks the table, adding up entry sizes, and checks that each struct member
// starts on an entry boundary and is filled exactly by entries of its type. Each test hands it one
// or more records with their full member lists, and the last test pins raw byte offsets and the
// zeroed start state.
template <typename T>
constexpr NdrType NdrTypeOf() {
  using E = std::remove_all_extents_t<T>;
  // Array dimensions are already stripped, so a two-dimensional char array counts as char. The
  // final static_assert depends on E, so it fires only when a member of an unlisted type is used,
  // and then it stops the build.
  if constexpr (std::is_same_v<E, char>)
    return NdrType::kChar;
  else if constexpr (std::is_same_v<E, std::uint8_t>)
    return NdrType::kByte;
  else if constexpr (std::is_same_v<E, std::int32_t>)
    return NdrType::kInt32;
  else if constexpr (std::is_same_v<E, std::int64_t>)
    return NdrType::kInt64;
  else if constexpr (std::is_same_v<E, float>)
    return NdrType::kFloat;
  else
    static_assert(sizeof(E) == 0, "no NDR type");
}

// The size is that of the whole member with all its array elements, while the type is that of a
// single element.
struct Member {
  std::string name;
  std::size_t offset, size;
  NdrType type;
};

// The record's members (as its struct declares them) must start on table boundaries and be
// covered by table entries of the same type only; together they must cover the record.
void ExpectCovers(NdrLayout layout, std::size_t recordSize, const std::vector<Member>& members) {
  // The table's sizes are added without padding, so a struct that lost its packing would differ
  // here.
  EXPECT_EQ(PackedSize(layout), recordSize);
  // The members are listed by hand, so their sizes are summed to prove the list complete. A member
  // added to a struct but not to its list makes the sum fall short of the record size.
  std::size_t total = 0;
  for (const Member& m : members) total += m.size;
  EXPECT_EQ(total, recordSize) << "the member list of the test misses members";

  // Start offset of each table entry, as a running sum. Entries of 8 chars, 2 int32 and 1 int64
  // would start at 0, 8 and 16.
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  for (const NdrMember& e : layout) {
    starts.push_back(at);
    at += NdrSize(e.type) * e.count;
  }
  // The search begins at the first entry for each member, so the order of the list does not
  // matter.
  for (const Member& m : members) {
    std::size_t i = 0;
    while (i < starts.size() && starts[i] < m.offset) ++i;
    // The loop stops at the first start that is not below the offset. With starts 0, 8 and 16, a
    // member at 12 stops at 16 and fails. ASSERT_TRUE leaves only this function, so the calling
    // test goes on with its next record.
    ASSERT_TRUE(i < starts.size() && starts[i] == m.offset) << m.name << " is not on a boundary";
    // Several entries may fill one member: 20 bytes can be one entry of 20 or two of 10. Two
    // entries of 12 would give 24, run past the end and fail the check below.
    std::size_t covered = 0;
    for (; i < layout.size() && covered < m.size; ++i) {
      EXPECT_EQ(layout[i].type, m.type) << m.name;
      covered += NdrSize(layout[i].type) * layout[i].count;
    }
    EXPECT_EQ(covered, m.size) << m.name << " ends inside a table entry";
  }
}

// Takes the name, offset, size and type from the struct itself, so a list entry cannot disagree
// with the declaration. The member is only named inside sizeof and decltype, which evaluate
// nothing, so no record object is needed.
#define M(R, m) \
  Member { #m, offsetof(R, m), sizeof(R::m), NdrTypeOf < decltype(R::m)>() }

// Reserved and unused members are listed as well: they take up bytes in the image, and without
// them the sizes would not add up to the record.
TEST(RecordLayout, ParametersTableCoversRecord) {
  using R = ParametersRecord;
  ExpectCovers(ParametersLayout(), sizeof(R),
               {M(R, headingLines),     M(R, secondCurrencySymbol),  M(R, categoryCodes),
                M(R, printerAndTerms),  M(R, tillCounterDay),        M(R, dayFloats),
                M(R, spareHypers640),   M(R, spareHypers800),        M(R, timeLongs),
                M(R, optionTable),      M(R, nextTransactionNumber), M(R, keptLong1844),
                M(R, currencySymbol),   M(R, unusedLongs1854),       M(R, moreCategoryCodes),
                M(R, countersArea),     M(R, initialTill),           M(R, unusedFloats3826),
                M(R, receiptPrinter),   M(R, receiptPort),           M(R, customReceiptRows),
                M(R, poleTexts),        M(R, unusedLongs33994),      M(R, serverName),
                M(R, unusedText34434),  M(R, drawerSequence),        M(R, operatorNumber),
                M(R, unusedLongs34842), M(R, operatorNames),         M(R, passwords),
                M(R, unusedLongs39242), M(R, unusedFloats39282),     M(R, footer),
                M(R, keptText39576),    M(R, logonListAndFont),      M(R, optionLongs),
                M(R, amountFloats),     M(R, unusedFloats42230)});
}

TEST(RecordLayout, ItemTableCoversRecord) {
  using R = ItemRecord;
  ExpectCovers(ItemLayout(), sizeof(R),
               {M(R, number),       M(R, description),   M(R, unused48),        M(R, sku),
                M(R, unused250),    M(R, unused350),     M(R, orderCode),       M(R, unused590),
                M(R, dateAdded),    M(R, unused650),     M(R, inStock),         M(R, restockLevel),
                M(R, minimumOrder), M(R, orderQuantity), M(R, taxCode),         M(R, deliveryLead),
                M(R, onOrder),      M(R, committed),     M(R, labelsToPrint),   M(R, unused706),
                M(R, unused718),    M(R, unused766),     M(R, costPrice),       M(R, tradePrice),
                M(R, retailPrice),  M(R, unused826),     M(R, unused830),       M(R, delivery),
                M(R, weight),       M(R, unused870),     M(R, unused882),       M(R, stockPicture),
                M(R, roundDown),    M(R, unused1210),    M(R, flags1222),       M(R, unused1382),
                M(R, unused1402),   M(R, ownPicture),    M(R, saleOrReturn),    M(R, unused1570),
                M(R, notes),        M(R, unused1690),    M(R, unused1693),      M(R, unused1697),
                M(R, unused1737),   M(R, unused1777),    M(R, displayCategory), M(R, unused1791),
                M(R, unused1802),   M(R, unused1806),    M(R, unused1810),      M(R, unused1826),
                M(R, unused1834),   M(R, unused1850)});
  // The list above has 54 members, so some of them span several table entries. Coverage alone
  // would still pass if two neighbouring entries of one type inside a member were merged; the
  // count notices that.
  EXPECT_EQ(ItemLayout().size(), 87u);  // the record's member count
}

// This checks boundaries, types and total size. Unlike the item and transaction tests, it does not
// fix the number of table entries.
TEST(RecordLayout, CustomerTableCoversRecord) {
  using R = CustomerRecord;
  ExpectCovers(CustomerLayout(), sizeof(R), {M(R, number),        M(R, name),
                                             M(R, road),          M(R, area),
                                             M(R, town),          M(R, postCode),
                                             M(R, telephone),     M(R, extension),
                                             M(R, telephone2),    M(R, fax),
                                             M(R, shipName),      M(R, shipRoad),
                                             M(R, shipArea),      M(R, shipTown),
                                             M(R, shipPostCode),  M(R, server378),
                                             M(R, server384),     M(R, contact),
                                             M(R, notes),         M(R, group),
                                             M(R, server656),     M(R, comment),
                                             M(R, card1),         M(R, card2),
                                             M(R, server786),     M(R, card1Expiry),
                                             M(R, card2Expiry),   M(R, server866),
                                             M(R, server886),     M(R, terms),
                                             M(R, lastReference), M(R, comment2),
                                             M(R, email),         M(R, totalPurchases),
                                             M(R, server1098),    M(R, origination),
                                             M(R, lastUsed),      M(R, lastPayment),
                                             M(R, server1154),    M(R, server1234),
                                             M(R, server1394),    M(R, balance),
                                             M(R, creditLimit),   M(R, server1562),
                                             M(R, transactions),  M(R, taxCode),
                                             M(R, server1590),    M(R, server1670),
                                             M(R, server1750),    M(R, server1910),
                                             M(R, server2070)});
}

TEST(RecordLayout, TransactionTableCoversRecord) {
  using R = TransactionRecord;
  ExpectCovers(TransactionLayout(), sizeof(R),
               {M(R, number),
                M(R, unused8),
                M(R, customerNumber),
                M(R, itemNumbers),
                M(R, clerk),
                M(R, count),
                M(R, descriptions),
                M(R, nonTaxable),
                M(R, taxable),
                M(R, tax1),
                M(R, tax2),
                M(R, cost),
                M(R, discount),
                M(R, lineTotal),
                M(R, totalNonTaxable),
                M(R, totalTaxable),
                M(R, subtotal),
                M(R, totalTax1),
                M(R, totalTax2),
                M(R, totalCost),
                M(R, grandTotal),
                M(R, totalDiscount),
                M(R, unused30464),
                M(R, paidCash),
                M(R, paidEft),
                M(R, paidOther),
                M(R, paidCheque),
                M(R, unused30504),
                M(R, balanceBefore),
                M(R, balanceAfter),
                M(R, unused30520),
                M(R, time),
                M(R, date),
                M(R, customerName),
                M(R, customerRoad),
                M(R, customerArea),
                M(R, customerTown),
                M(R, customerPostCode),
                M(R, customerTelephone),
                M(R, paymentType),
                M(R, unused30794),
                M(R, computerName),
                M(R, unused30954),
                M(R, unused30994),
                M(R, unused31014),
                M(R, unused31094),
                M(R, unused31174),
                M(R, unused31494),
                M(R, refundForm),
                M(R, unused31506),
                M(R, refundFaulty),
                M(R, unused31514),
                M(R, unused31674),
                M(R, unused31694),
                M(R, note)});
  // The 55 members listed above are described by 76 entries, so here too the count fixes how the
  // table divides them.
  EXPECT_EQ(TransactionLayout().size(), 76u);  // the record's member count
}

// The four records are checked independently: a failed boundary check in one call does not keep
// the others from running.
TEST(RecordLayout, SmallRecordTablesCoverRecords) {
  ExpectCovers(ItemLookupRequestLayout(), sizeof(ItemLookupRequest),
               {M(ItemLookupRequest, key), M(ItemLookupRequest, text)});
  ExpectCovers(CustomerLookupRequestLayout(), sizeof(CustomerLookupRequest),
               {M(CustomerLookupRequest, start), M(CustomerLookupRequest, key),
                M(CustomerLookupRequest, secondKey)});
  ExpectCovers(PictureChunkLayout(), sizeof(PictureChunk),
               {M(PictureChunk, fileName), M(PictureChunk, offsetOrSize), M(PictureChunk, data)});
  ExpectCovers(ButtonPageLayout(), sizeof(ButtonPage),
               {M(ButtonPage, category), M(ButtonPage, direction), M(ButtonPage, position),
                M(ButtonPage, itemNumbers), M(ButtonPage, texts)});
}

TEST(RecordLayout, RecordsAreTrivialImagesThatStartZeroed) {
  // Trivially copyable means the record may be copied as raw bytes and compared or stored as one
  // image. Standard layout, asserted below, is what makes offsetof well defined.
  static_assert(std::is_trivially_copyable_v<ParametersRecord>);
  static_assert(std::is_trivially_copyable_v<TransactionRecord>);
  static_assert(std::is_standard_layout_v<ItemRecord>);
  ParametersRecord p{};
  // ASSERT_EQ stops at the first byte that is not zero, instead of reporting thousands of
  // failures.
  for (std::size_t i = 0; i < sizeof p; ++i) ASSERT_EQ(p.bytes()[i], 0);
  // Two separate tables: setOption stores a 64-bit value and setOptionLong a 32-bit one. Reading
  // them back at fixed byte offsets catches a shift in the layout that the accessors themselves
  // would hide.
  p.setOption(kOptTax1Rate, 1750);
  p.setOptionLong(kOptSoundsOff, 1);
  EXPECT_EQ(LoadU64(p.bytes() + 1624), 1750u);
  EXPECT_EQ(LoadU32(p.bytes() + 40694), 1u);
  // Index 0 maps to element 1 of the first array. From index 9 the codes lie in a second area
  // starting at byte 1862, three bytes each, so index 17 is 8 * 3 = 24 bytes further. Index 18 is
  // past the end and gives a null pointer.
  EXPECT_EQ(p.categoryCode(0), p.categoryCodes[1]);
  EXPECT_EQ(p.categoryCode(9) - reinterpret_cast<const char*>(&p), 1862);
  EXPECT_EQ(p.categoryCode(17) - reinterpret_cast<const char*>(&p), 1862 + 24);
  EXPECT_EQ(p.categoryCode(18), nullptr);
}

}  // namespace
}  // namespace orvo
