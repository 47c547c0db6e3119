// The Item record: one inventory item as remote operation 0 returns it, 1874 packed bytes.
// Members are unaligned: copy them by value, never bind them to references or pointers.
// (gtest's EXPECT_EQ binds references: compare a copy, EXPECT_EQ(+rec.member, v)).
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo {

// Tax codes of an item (member taxCode).
enum ItemTaxCode : std::int32_t { kNonTaxable = 0, kTax1And2 = 1, kTax1Only = 2, kTax2Only = 3 };

#pragma pack(push, 1)
// Maps an inventory item onto fixed byte positions, so that a lookup result can be read through
// named members. The assertions below tie each position down, and the members named unused or
// flags plus a number carry their offset in that name. The unused ones must stay: dropping the 42
// bytes of unused48 would move sku from 90 to 48 and everything behind it too. The two accessors
// at the end reach a single flag inside a larger array and pass it by value, which suits the
// unaligned layout. The struct must stay free of virtual functions, as a hidden pointer would
// shift the data.
struct ItemRecord {
  std::int64_t number;           // 0: 0 in a lookup result = no (further) match
  char description[40];          // 8
  char unused48[42];             // 48
  char sku[4][40];               // 90, 130, 170, 210
  char unused250[5][20];         // 250-330
  char unused350[5][40];         // 350-510
  char orderCode[40];            // 550
  char unused590[2][20];         // 590, 610
  // The date takes 10 characters, so a terminated text uses 11 of the 20 bytes.
  char dateAdded[20];            // 630: "dd/mm/yyyy"
  char unused650[20];            // 650
  // 670 is not a multiple of 4; without the packing this member would start at 672.
  std::int32_t inStock;          // 670
  std::int32_t restockLevel;     // 674
  std::int32_t minimumOrder;     // 678
  std::int32_t orderQuantity;    // 682
  // The codes are a list, not a bit mask: 1 means both taxes and 3 means only the second, so
  // testing bits gives wrong answers. Kept as a plain integer, which also holds a value outside
  // the list unchanged.
  std::int32_t taxCode;          // 686: ItemTaxCode
  std::int32_t deliveryLead;     // 690
  std::int32_t onOrder;          // 694
  std::int32_t committed;        // 698
  std::int32_t labelsToPrint;    // 702
  std::int32_t unused706[3];     // 706, 710, 714
  std::int32_t unused718[12];    // 718
  std::int32_t unused766[12];    // 766
  float costPrice;               // 814
  float tradePrice;              // 818
  // Divide by 100 before multiplying by a weighed quantity: 250.00 here stands for 2.50 per unit.
  // For other items the value is used undivided.
  float retailPrice;             // 822: for weighed items the price of 100 units
  float unused826;               // 826
  float unused830[8];            // 830
  float delivery;                // 862
  float weight;                  // 866
  float unused870[3];            // 870, 874, 878
  char unused882[8][40];         // 882-1162
  // Look at ownPicture first. With ownPicture 0 and 12 here the name is "STOCK12.bmp"; with
  // ownPicture 1 and item number 4711 it is "m4711.bmp" and this value plays no part.
  std::int32_t stockPicture;     // 1202: "STOCK%d.bmp" unless ownPicture is 1
  // Cutting differs from rounding: a tax of 1.239 becomes 1.23, not 1.24.
  std::int32_t roundDown;        // 1206: cut tax amounts to whole cents
  std::int32_t unused1210[3];    // 1210, 1214, 1218
  std::int32_t flags1222[40];    // 1222: element 12 (1270) is the alternate-free flag
  float unused1382[5];           // 1382-1398
  float unused1402[40];          // 1402
  std::int32_t ownPicture;       // 1562: 1 = picture "m%I64d.bmp" by item number
  std::int32_t saleOrReturn;     // 1566: 1 shows "YES"
  char unused1570[2][20];        // 1570, 1590
  char notes[80];                // 1610
  char unused1690[3];            // 1690
  char unused1693[4];            // 1693
  char unused1697[2][20];        // 1697, 1717
  char unused1737[40];           // 1737
  char unused1777[10];           // 1777
  // Lies at an odd address. The type does not hold it to 18 categories, so check the range before
  // using it as an index.
  std::int32_t displayCategory;  // 1787: 0-17
  char unused1791[11];           // 1791
  std::int32_t unused1802;       // 1802
  float unused1806;              // 1806
  char unused1810[16];           // 1810
  std::int64_t unused1826;       // 1826
  char unused1834[16];           // 1834
  std::int64_t unused1850[3];    // 1850, 1858, 1866

  // Counts elements, not bytes: 1222 + 12 * 4 = 1270. Being static, it adds nothing to the
  // record's size.
  static constexpr int kAlternateFreeElement = 12;
  // Returns a copy, so callers can hand the result to code that takes references, which the packed
  // element itself does not allow.
  std::int32_t alternateFree() const { return flags1222[kAlternateFreeElement]; }
  // Stores the value as given, without reducing it to 0 or 1.
  void setAlternateFree(std::int32_t v) { flags1222[kAlternateFreeElement] = v; }
};
#pragma pack(pop)

static_assert(sizeof(ItemRecord) == 1874);
static_assert(offsetof(ItemRecord, description) == 8);
static_assert(offsetof(ItemRecord, unused48) == 48);
static_assert(offsetof(ItemRecord, sku) == 90);
static_assert(offsetof(ItemRecord, unused250) == 250);
static_assert(offsetof(ItemRecord, unused350) == 350);
static_assert(offsetof(ItemRecord, orderCode) == 550);
static_assert(offsetof(ItemRecord, unused590) == 590);
static_assert(offsetof(ItemRecord, dateAdded) == 630);
static_assert(offsetof(ItemRecord, unused650) == 650);
static_assert(offsetof(ItemRecord, inStock) == 670);
static_assert(offsetof(ItemRecord, restockLevel) == 674);
static_assert(offsetof(ItemRecord, minimumOrder) == 678);
static_assert(offsetof(ItemRecord, orderQuantity) == 682);
static_assert(offsetof(ItemRecord, taxCode) == 686);
static_assert(offsetof(ItemRecord, deliveryLead) == 690);
static_assert(offsetof(ItemRecord, onOrder) == 694);
static_assert(offsetof(ItemRecord, committed) == 698);
static_assert(offsetof(ItemRecord, labelsToPrint) == 702);
static_assert(offsetof(ItemRecord, unused706) == 706);
static_assert(offsetof(ItemRecord, unused718) == 718);
static_assert(offsetof(ItemRecord, unused766) == 766);
static_assert(offsetof(ItemRecord, costPrice) == 814);
static_assert(offsetof(ItemRecord, tradePrice) == 818);
static_assert(offsetof(ItemRecord, retailPrice) == 822);
static_assert(offsetof(ItemRecord, unused826) == 826);
static_assert(offsetof(ItemRecord, unused830) == 830);
static_assert(offsetof(ItemRecord, delivery) == 862);
static_assert(offsetof(ItemRecord, weight) == 866);
static_assert(offsetof(ItemRecord, unused870) == 870);
static_assert(offsetof(ItemRecord, unused882) == 882);
static_assert(offsetof(ItemRecord, stockPicture) == 1202);
static_assert(offsetof(ItemRecord, roundDown) == 1206);
static_assert(offsetof(ItemRecord, unused1210) == 1210);
static_assert(offsetof(ItemRecord, flags1222) == 1222);
// Ties the element index to its byte position, so changing either the index or the start of the
// array stops the build.
static_assert(offsetof(ItemRecord, flags1222) + 4 * ItemRecord::kAlternateFreeElement == 1270);
static_assert(offsetof(ItemRecord, unused1382) == 1382);
static_assert(offsetof(ItemRecord, unused1402) == 1402);
static_assert(offsetof(ItemRecord, ownPicture) == 1562);
static_assert(offsetof(ItemRecord, saleOrReturn) == 1566);
static_assert(offsetof(ItemRecord, unused1570) == 1570);
static_assert(offsetof(ItemRecord, notes) == 1610);
static_assert(offsetof(ItemRecord, unused1690) == 1690);
static_assert(offsetof(ItemRecord, unused1693) == 1693);
static_assert(offsetof(ItemRecord, unused1697) == 1697);
static_assert(offsetof(ItemRecord, unused1737) == 1737);
static_assert(offsetof(ItemRecord, unused1777) == 1777);
static_assert(offsetof(ItemRecord, displayCategory) == 1787);
static_assert(offsetof(ItemRecord, unused1791) == 1791);
static_assert(offsetof(ItemRecord, unused1802) == 1802);
static_assert(offsetof(ItemRecord, unused1806) == 1806);
static_assert(offsetof(ItemRecord, unused1810) == 1810);
static_assert(offsetof(ItemRecord, unused1826) == 1826);
static_assert(offsetof(ItemRecord, unused1834) == 1834);
// Ends the record exactly: 1850 + 3 * 8 = 1874.
static_assert(offsetof(ItemRecord, unused1850) == 1850);

}  // namespace orvo
