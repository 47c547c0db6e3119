// The Transaction record: a whole sale or refund (operations 9 and 10), 31934 packed bytes;
// the Basket and the basket tables are records of this type. Per-line arrays have one slot
// per possible line: lines 0 to count - 1 are valid, the rest stay zero.
// Members are unaligned: copy them by value, never bind them to references or pointers.
// (gtest's EXPECT_EQ binds references: compare a copy, EXPECT_EQ(+rec.member, v)).
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo {

#pragma pack(push, 1)
// Lays out one sale or refund as the fixed block of bytes that is exchanged with the server. Its
// parts follow in order: the header numbers, the per-line arrays, the totals and payments, the
// texts, and the refund fields with the note. A line is one index across all the per-line arrays,
// so moving or deleting a line has to touch each of them. The structure is packed to one byte, and
// the assertions after it pin the offsets, so a member cannot be resized, reordered or removed
// without the build failing. Read the number of lines through lineCount, which limits the stored
// value.
struct TransactionRecord {
  // The arrays below are written with the literals 400 and 40, so changing these constants alone
  // would resize nothing and put lineCount's limit out of step with the arrays.
  static constexpr int kMaxLines = 400;
  static constexpr std::size_t kDescriptionSize = 40;

  std::int64_t number;            // 0: transaction number
  std::int64_t unused8;           // 8
  std::int64_t customerNumber;    // 16: 0 = no customer
  // Eight bytes for each of 400 lines: 24 + 3200 = 3224, where clerk starts.
  std::int64_t itemNumbers[400];  // 24
  std::int32_t clerk;             // 3224: logged-on operator
  std::int32_t count;             // 3228: lines, 0-400
  // 400 texts of 40 bytes take 16000 bytes: 3232 + 16000 = 19232.
  char descriptions[400][40];     // 3232
  // Each of the seven float arrays from here takes 400 * 4 = 1600 bytes, so they end at 19232 + 7
  // * 1600 = 30432, where the totals begin. Changing one of them to double would move everything
  // after it.
  float nonTaxable[400];          // 19232
  float taxable[400];             // 20832: price before tax
  float tax1[400];                // 22432
  float tax2[400];                // 24032
  float cost[400];                // 25632
  float discount[400];            // 27232: always 0 from this terminal
  float lineTotal[400];           // 28832: price plus taxes
  float totalNonTaxable;          // 30432
  float totalTaxable;             // 30436
  float subtotal;                 // 30440
  float totalTax1;                // 30444
  float totalTax2;                // 30448
  float totalCost;                // 30452
  float grandTotal;               // 30456
  float totalDiscount;            // 30460
  // The unused members keep their space because the members behind them are found by offset;
  // dropping these 24 bytes would move paidCash from 30488 to 30464.
  float unused30464[6];           // 30464-30484
  float paidCash;                 // 30488
  float paidEft;                  // 30492
  float paidOther;                // 30496: counted with EFT in the till counters
  float paidCheque;               // 30500
  float unused30504[2];           // 30504, 30508
  float balanceBefore;            // 30512
  float balanceAfter;             // 30516
  float unused30520;              // 30520
  // "09:05" needs six bytes with its terminator; the other 14 are part of the layout all the same.
  char time[20];                  // 30524: "%02d:%02d"
  char date[20];                  // 30544
  // The name takes 40 bytes and the five texts after it 30 each: 30604 + 150 = 30754, the start of
  // paymentType.
  char customerName[40];          // 30564
  char customerRoad[30];          // 30604
  char customerArea[30];          // 30634
  char customerTown[30];          // 30664
  char customerPostCode[30];      // 30694
  char customerTelephone[30];     // 30724
  char paymentType[40];           // 30754: "Cash", "Split", "CH", "EFT", "Credit", "Refund"
  char unused30794[3][40];        // 30794, 30834, 30874
  char computerName[40];          // 30914
  char unused30954[40];           // 30954
  char unused30994[20];           // 30994
  char unused31014[2][40];        // 31014, 31054
  char unused31094[80];           // 31094
  char unused31174[8][40];        // 31174-31454
  // From here the 4-byte members lie off their natural alignment, as 31494 is not a multiple of 4.
  // Without the packing the compiler would put two bytes in front of this member and shift all
  // that follow.
  std::int32_t unused31494[2];    // 31494, 31498
  std::int32_t refundForm;        // 31502: 0 cash, 1 CH, 2 EFT, 3 credit
  std::int32_t unused31506;       // 31506
  std::int32_t refundFaulty;      // 31510: 1 = not back to stock
  std::int32_t unused31514[40];   // 31514
  float unused31674[5];           // 31674-31690
  float unused31694[40];          // 31694
  char note[80];                  // 31854: transaction note

  // The number of lines that may be used as an index bound, whatever count holds: -5 gives 0, 450
  // gives 400, and 12 stays 12.
  int lineCount() const {
    // Copied to a local first, because the packed member must not be bound to a reference.
    const std::int32_t n = count;
    return n < 0 ? 0 : (n > kMaxLines ? kMaxLines : n);
  }
  // Stores n as given; the limiting is done on reading, so keep n within 0 to kMaxLines.
  void setLineCount(int n) { count = n; }
};
#pragma pack(pop)

static_assert(sizeof(TransactionRecord) == 31934);
static_assert(offsetof(TransactionRecord, unused8) == 8);
static_assert(offsetof(TransactionRecord, customerNumber) == 16);
static_assert(offsetof(TransactionRecord, itemNumbers) == 24);
static_assert(offsetof(TransactionRecord, clerk) == 3224);
static_assert(offsetof(TransactionRecord, count) == 3228);
static_assert(offsetof(TransactionRecord, descriptions) == 3232);
static_assert(offsetof(TransactionRecord, nonTaxable) == 19232);
static_assert(offsetof(TransactionRecord, taxable) == 20832);
static_assert(offsetof(TransactionRecord, tax1) == 22432);
static_assert(offsetof(TransactionRecord, tax2) == 24032);
static_assert(offsetof(TransactionRecord, cost) == 25632);
static_assert(offsetof(TransactionRecord, discount) == 27232);
static_assert(offsetof(TransactionRecord, lineTotal) == 28832);
static_assert(offsetof(TransactionRecord, totalNonTaxable) == 30432);
static_assert(offsetof(TransactionRecord, totalTaxable) == 30436);
static_assert(offsetof(TransactionRecord, subtotal) == 30440);
static_assert(offsetof(TransactionRecord, totalTax1) == 30444);
static_assert(offsetof(TransactionRecord, totalTax2) == 30448);
static_assert(offsetof(TransactionRecord, totalCost) == 30452);
static_assert(offsetof(TransactionRecord, grandTotal) == 30456);
static_assert(offsetof(TransactionRecord, totalDiscount) == 30460);
static_assert(offsetof(TransactionRecord, unused30464) == 30464);
static_assert(offsetof(TransactionRecord, paidCash) == 30488);
static_assert(offsetof(TransactionRecord, paidEft) == 30492);
static_assert(offsetof(TransactionRecord, paidOther) == 30496);
static_assert(offsetof(TransactionRecord, paidCheque) == 30500);
static_assert(offsetof(TransactionRecord, unused30504) == 30504);
static_assert(offsetof(TransactionRecord, balanceBefore) == 30512);
static_assert(offsetof(TransactionRecord, balanceAfter) == 30516);
static_assert(offsetof(TransactionRecord, unused30520) == 30520);
static_assert(offsetof(TransactionRecord, time) == 30524);
static_assert(offsetof(TransactionRecord, date) == 30544);
static_assert(offsetof(TransactionRecord, customerName) == 30564);
static_assert(offsetof(TransactionRecord, customerRoad) == 30604);
static_assert(offsetof(TransactionRecord, customerArea) == 30634);
static_assert(offsetof(TransactionRecord, customerTown) == 30664);
static_assert(offsetof(TransactionRecord, customerPostCode) == 30694);
static_assert(offsetof(TransactionRecord, customerTelephone) == 30724);
static_assert(offsetof(TransactionRecord, paymentType) == 30754);
static_assert(offsetof(TransactionRecord, unused30794) == 30794);
static_assert(offsetof(TransactionRecord, computerName) == 30914);
static_assert(offsetof(TransactionRecord, unused30954) == 30954);
static_assert(offsetof(TransactionRecord, unused30994) == 30994);
static_assert(offsetof(TransactionRecord, unused31014) == 31014);
static_assert(offsetof(TransactionRecord, unused31094) == 31094);
static_assert(offsetof(TransactionRecord, unused31174) == 31174);
static_assert(offsetof(TransactionRecord, unused31494) == 31494);
static_assert(offsetof(TransactionRecord, refundForm) == 31502);
static_assert(offsetof(TransactionRecord, unused31506) == 31506);
static_assert(offsetof(TransactionRecord, refundFaulty) == 31510);
static_assert(offsetof(TransactionRecord, unused31514) == 31514);
static_assert(offsetof(TransactionRecord, unused31674) == 31674);
static_assert(offsetof(TransactionRecord, unused31694) == 31694);
static_assert(offsetof(TransactionRecord, note) == 31854);

}  // namespace orvo
