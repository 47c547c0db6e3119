// The Customer record: one customer account, 2094 packed bytes (operations 1, 7, 8).
// Members are unaligned: copy them by value, never bind them to references or pointers.
// (gtest's EXPECT_EQ binds references: compare a copy, EXPECT_EQ(+rec.member, v)).
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo {

#pragma pack(push, 1)
// Lays out one customer account so that each member sits at a byte position fixed in advance, and
// the assertions below stop the build when one moves. Order, type and array length are therefore
// all part of the format: a new value has to take over existing bytes, not be inserted between
// members. The members named server plus a number carry their own offset in the name and hold
// their place even where no till code reads them. The struct has no methods, so the ranges noted
// beside members are rules for the code that fills and reads it.
struct CustomerRecord {
  // Static, so it takes no bytes of the record. The limit lies well below the 64-bit maximum of
  // about 9.2 * 10^18, so stepping one past it does not overflow.
  static constexpr std::int64_t kMaxNumber = 100000000000000000;  // 10^17

  std::int64_t number;          // 0: 0 = no customer / no further match
  // The type does not promise a NUL within the 30 bytes, so bound every read by the array size; a
  // text of 30 characters leaves no room for one. The same holds for the other char members.
  char name[30];                // 8: also the first billing line
  char road[30];                // 38
  char area[30];                // 68
  char town[30];                // 98
  char postCode[10];            // 128
  char telephone[20];           // 138
  char extension[20];           // 158
  char telephone2[20];          // 178
  char fax[20];                 // 198
  // Twice as long as name: a billing name fits here whole, but copying the other way can need a
  // cut to 30 bytes.
  char shipName[60];            // 218
  char shipRoad[30];            // 278
  char shipArea[30];            // 308
  char shipTown[30];            // 338
  char shipPostCode[10];        // 368
  char server378[6];            // 378
  char server384[8];            // 384
  char contact[60];             // 392
  char notes[200];              // 452
  std::int32_t group;           // 652: 1-2000
  char server656[20];           // 656
  char comment[30];             // 676
  char card1[40];               // 706
  char card2[40];               // 746
  char server786[40];           // 786
  char card1Expiry[20];         // 826
  char card2Expiry[20];         // 846
  char server866[20];           // 866
  char server886[4][30];        // 886, 916, 946, 976
  // The first member that depends on the packing: 1006 is not a multiple of 4, so with default
  // alignment it would move to 1008 and push everything after it along.
  std::int32_t terms;           // 1006: 1-8
  std::int32_t lastReference;   // 1010: transaction number of the last sale on account
  char comment2[40];            // 1014
  char email[40];               // 1054
  float totalPurchases;         // 1094
  char server1098[12];          // 1098
  char origination[12];         // 1110
  // Test for "NEW" and for an empty text before taking this apart as a time stamp.
  char lastUsed[16];            // 1122: time stamp, "NEW" or empty
  char lastPayment[16];         // 1138: time stamp or empty
  std::int64_t server1154[10];  // 1154
  char server1234[10][16];      // 1234
  char server1394[10][16];      // 1394
  // Single precision: below 131072 neighbouring values are less than a cent apart, from there on
  // they are 1/64 (0.015625) apart. Compare amounts after rounding to cents, not for exact
  // equality.
  float balance;                // 1554
  float creditLimit;            // 1558
  float server1562[4];          // 1562-1574
  std::int32_t transactions;    // 1578
  std::int64_t taxCode;         // 1582: 0 pays no tax
  std::int64_t server1590[10];  // 1590
  std::int64_t server1670[10];  // 1670
  char server1750[10][16];      // 1750
  char server1910[10][16];      // 1910
  std::int32_t server2070[6];   // 2070-2090
};
#pragma pack(pop)

// The size alone would not notice two members of equal length changing places, such as road and
// area; the offset checks that follow do.
static_assert(sizeof(CustomerRecord) == 2094);
static_assert(offsetof(CustomerRecord, name) == 8);
static_assert(offsetof(CustomerRecord, road) == 38);
static_assert(offsetof(CustomerRecord, area) == 68);
static_assert(offsetof(CustomerRecord, town) == 98);
static_assert(offsetof(CustomerRecord, postCode) == 128);
static_assert(offsetof(CustomerRecord, telephone) == 138);
static_assert(offsetof(CustomerRecord, extension) == 158);
static_assert(offsetof(CustomerRecord, telephone2) == 178);
static_assert(offsetof(CustomerRecord, fax) == 198);
static_assert(offsetof(CustomerRecord, shipName) == 218);
static_assert(offsetof(CustomerRecord, shipRoad) == 278);
static_assert(offsetof(CustomerRecord, shipArea) == 308);
static_assert(offsetof(CustomerRecord, shipTown) == 338);
static_assert(offsetof(CustomerRecord, shipPostCode) == 368);
static_assert(offsetof(CustomerRecord, server378) == 378);
static_assert(offsetof(CustomerRecord, server384) == 384);
static_assert(offsetof(CustomerRecord, contact) == 392);
static_assert(offsetof(CustomerRecord, notes) == 452);
static_assert(offsetof(CustomerRecord, group) == 652);
static_assert(offsetof(CustomerRecord, server656) == 656);
static_assert(offsetof(CustomerRecord, comment) == 676);
static_assert(offsetof(CustomerRecord, card1) == 706);
static_assert(offsetof(CustomerRecord, card2) == 746);
static_assert(offsetof(CustomerRecord, server786) == 786);
static_assert(offsetof(CustomerRecord, card1Expiry) == 826);
static_assert(offsetof(CustomerRecord, card2Expiry) == 846);
static_assert(offsetof(CustomerRecord, server866) == 866);
static_assert(offsetof(CustomerRecord, server886) == 886);
static_assert(offsetof(CustomerRecord, terms) == 1006);
static_assert(offsetof(CustomerRecord, lastReference) == 1010);
static_assert(offsetof(CustomerRecord, comment2) == 1014);
static_assert(offsetof(CustomerRecord, email) == 1054);
static_assert(offsetof(CustomerRecord, totalPurchases) == 1094);
static_assert(offsetof(CustomerRecord, server1098) == 1098);
static_assert(offsetof(CustomerRecord, origination) == 1110);
static_assert(offsetof(CustomerRecord, lastUsed) == 1122);
static_assert(offsetof(CustomerRecord, lastPayment) == 1138);
static_assert(offsetof(CustomerRecord, server1154) == 1154);
static_assert(offsetof(CustomerRecord, server1234) == 1234);
static_assert(offsetof(CustomerRecord, server1394) == 1394);
static_assert(offsetof(CustomerRecord, balance) == 1554);
static_assert(offsetof(CustomerRecord, creditLimit) == 1558);
static_assert(offsetof(CustomerRecord, server1562) == 1562);
static_assert(offsetof(CustomerRecord, transactions) == 1578);
static_assert(offsetof(CustomerRecord, taxCode) == 1582);
static_assert(offsetof(CustomerRecord, server1590) == 1590);
static_assert(offsetof(CustomerRecord, server1670) == 1670);
static_assert(offsetof(CustomerRecord, server1750) == 1750);
static_assert(offsetof(CustomerRecord, server1910) == 1910);
// The last member closes the record: 2070 + 6 * 4 = 2094, so there is no tail padding.
static_assert(offsetof(CustomerRecord, server2070) == 2070);

}  // namespace orvo
