// Member tables of the records, member by member as the records declare them.
#include "serverlink/member_tables.h"

#include <array>
#include <iterator>

#include "serverlink/button_page.h"
#include "serverlink/catalogue_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/forwarded_sale.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/parameters_record.h"
#include "serverlink/picture_chunk.h"
#include "serverlink/transaction_record.h"

namespace orvo {
namespace {

// Describes each packed record as a constexpr list of element type and count, in declaration
// order, for code that has to walk a record member by member. One-letter helpers build the rows,
// and two larger tables are assembled at compile time from a header and the rows of a record they
// contain. Static asserts tie each table's total size to its struct, and the functions at the end
// hand the tables out as layouts. A change to a record's members therefore has to be repeated here
// in the same position.
constexpr NdrMember C(std::uint32_t n) { return {NdrType::kChar, n}; }
// NDR treats a byte as opaque, while a char may be converted between character sets, so binary
// data belongs in B and text in C.
constexpr NdrMember B(std::uint32_t n) { return {NdrType::kByte, n}; }
// Without a count the row stands for a single member, so L() takes 4 bytes and L(10) takes 40.
constexpr NdrMember L(std::uint32_t n = 1) { return {NdrType::kInt32, n}; }
constexpr NdrMember H(std::uint32_t n = 1) { return {NdrType::kInt64, n}; }
constexpr NdrMember F(std::uint32_t n = 1) { return {NdrType::kFloat, n}; }

// The trailing comments give byte offsets, which follow from adding up the rows. For example,
// L(10) at 516 ends at 556, L() at 560, F(20) at 640 and the two H(20) at 960, where L(100) starts
// with the save time. The table of local members addresses the record by these same offsets, so
// inserting a row shifts the members behind it there too. Arrays of more than one dimension are
// flattened into one count.
constexpr NdrMember kParameters[] = {
    C(60),   C(60),   C(60),  C(60),  C(60),  C(60),  C(60),  C(60),  // 0: heading lines
    C(6),                                                             // 480
    C(30),                                                            // 486: category codes 3 x 10
    L(10),   L(),     F(20),  H(20),  H(20),  L(100), H(60),          // 516-1360
    L(),     L(),     C(6),   L(),    L(),    C(40),                  // 1840-1862
    F(480),  F(),                                                     // 1902, 3822
    F(404),  F(404),  F(404), F(404), F(404), F(404), F(404), F(404), F(404),  // 3826
    F(404),  F(404),  F(404), F(404), F(404), F(404), F(404), F(404), F(404),
    C(400),  C(400),  L(20),  C(200), L(60),   // 32914-33994
    C(200),  C(200),  C(200), H(),    L(100),  // 34234-34842
    C(3000), C(1000),                          // 35242 names, 38242 passwords
    L(10),   F(10),   C(254), C(254),          // 39242-39576
    L(200),  L(200),  F(200), F(200),          // 39830-42230
};

// These rows are also repeated for the entries of the catalogue page, so a change here alters that
// layout as well.
constexpr NdrMember kItem[] = {
    H(),   C(40), C(42), C(40), C(40), C(40), C(40),                             // 0-210
    C(20), C(20), C(20), C(20), C(20),                                           // 250-330
    C(40), C(40), C(40), C(40), C(40),                                           // 350-510
    C(40), C(20), C(20), C(20), C(20),                                           // 550-650
    L(),   L(),   L(),   L(),   L(),   L(),   L(),   L(),   L(), L(), L(), L(),  // 670-714
    L(12), L(12),                                                                // 718, 766
    F(),   F(),   F(),   F(),   F(8),  F(),   F(),   F(),   F(), F(),            // 814-878
    C(40), C(40), C(40), C(40), C(40), C(40), C(40), C(40),                      // 882-1162
    L(),   L(),   L(),   L(),   L(),   L(40),                                    // 1202-1222
    F(),   F(),   F(),   F(),   F(),   F(40),                                    // 1382-1402
    L(),   L(),   C(20), C(20), C(80), C(3),  C(4),                              // 1562-1693
    C(20), C(20), C(40), C(10), L(),   C(11), L(),   F(),                        // 1697-1806
    C(16), H(),   C(16), H(),   H(),   H(),                                      // 1810-1866
};

// The offsets hold only for packed records: the H() at 1582 is not on a multiple of 8, and natural
// alignment would move it to 1584.
constexpr NdrMember kCustomer[] = {
    H(),   C(30),  C(30),  C(30),  C(30), C(10),             // 0-128
    C(20), C(20),  C(20),  C(20),                            // 138-198
    C(60), C(30),  C(30),  C(30),  C(10), C(6),  C(8),       // 218-384
    C(60), C(200), L(),    C(20),  C(30),                    // 392-676
    C(40), C(40),  C(40),  C(20),  C(20), C(20),             // 706-866
    C(30), C(30),  C(30),  C(30),                            // 886-976
    L(),   L(),    C(40),  C(40),  F(),                      // 1006-1094
    C(12), C(12),  C(16),  C(16),                            // 1098-1138
    H(10), C(160), C(160),                                   // 1154-1394
    F(),   F(),    F(),    F(),    F(),   F(),   L(),  H(),  // 1554-1582
    H(10), H(10),  C(160), C(160),                           // 1590-1910
    L(),   L(),    L(),    L(),    L(),   L(),               // 2070-2090
};

// Also used as the tail of the forwarded sale. The rows add up to 31934 bytes: the last one,
// C(80), starts at 31854.
constexpr NdrMember kTransaction[] = {
    H(),    H(),    H(),    H(400), L(),    L(),    C(16000),              // 0-3232
    F(400), F(400), F(400), F(400), F(400), F(400), F(400),                // 19232-28832
    F(),    F(),    F(),    F(),    F(),    F(),    F(),      F(),         // 30432-30460
    F(),    F(),    F(),    F(),    F(),    F(),                           // 30464-30484
    F(),    F(),    F(),    F(),    F(),    F(),    F(),      F(),   F(),  // 30488-30520
    C(20),  C(20),  C(40),  C(30),  C(30),  C(30),  C(30),    C(30),       // 30524-30724
    C(40),  C(40),  C(40),  C(40),  C(40),  C(40),  C(20),                 // 30754-30994
    C(40),  C(40),  C(80),                                                 // 31014-31094
    C(40),  C(40),  C(40),  C(40),  C(40),  C(40),  C(40),    C(40),       // 31174-31454
    L(),    L(),    L(),    L(),    L(),    L(40),                         // 31494-31514
    F(),    F(),    F(),    F(),    F(),    F(40),  C(80),                 // 31674-31854
};

constexpr NdrMember kItemLookupRequest[] = {H(), C(30)};
constexpr NdrMember kCustomerLookupRequest[] = {H(), C(30), C(8)};
// The picture data is B and not C, so that its bytes pass unconverted; the rows come to 40 + 4 +
// 2000 = 2044 bytes.
constexpr NdrMember kPictureChunk[] = {C(40), L(), B(2000)};
constexpr NdrMember kButtonPage[] = {L(), L(), H(), H(16), C(1280)};

// The first two rows have the same sizes as the operator names and passwords in kParameters.
constexpr NdrMember kOperatorLogon[] = {C(3000), C(1000), L(100)};

// The catalogue page's header, then the Item record's members once per entry.
constexpr auto kCataloguePage = [] {
  // kPer counts rows and not bytes, so the array grows by itself when kItem gains a row or the
  // page holds more entries.
  constexpr std::size_t kHead = 6, kPer = std::size(kItem);
  std::array<NdrMember, kHead + kPer * CataloguePage::kItems> m{};
  const NdrMember head[kHead] = {H(), H(), H(), L(), L(), C(CataloguePage::kItems)};
  for (std::size_t i = 0; i < kHead; ++i) m[i] = head[i];
  for (std::size_t e = 0; e < CataloguePage::kItems; ++e) {
    // Entry e starts at row kHead + e * kPer. With the 87 rows of kItem, entry 0 starts at row 6
    // and entry 1 at row 93.
    for (std::size_t i = 0; i < kPer; ++i) m[kHead + e * kPer + i] = kItem[i];
  }
  return m;
}();

// The forwarded sale's header, then the Transaction record's members.
constexpr auto kForwardedSale = [] {
  constexpr std::size_t kHead = 6, kRest = std::size(kTransaction);
  std::array<NdrMember, kHead + kRest> m{};
  // The header takes 4 + 4 + 8 + 4 + 4 + 8 = 32 bytes, the offset at which ForwardedSale places
  // its transaction.
  const NdrMember head[kHead] = {L(), L(), H(), L(), L(), H()};
  for (std::size_t i = 0; i < kHead; ++i) m[i] = head[i];
  for (std::size_t i = 0; i < kRest; ++i) m[kHead + i] = kTransaction[i];
  return m;
}();

// A missing row or a wrong count breaks the build here. Only totals are compared, however, so
// swapping two rows, or writing L() for F() when both take 4 bytes, still compiles and has to be
// checked by eye against the struct.
static_assert(PackedSize(kParameters) == sizeof(ParametersRecord));
static_assert(PackedSize(kItem) == sizeof(ItemRecord));
static_assert(PackedSize(kCustomer) == sizeof(CustomerRecord));
static_assert(PackedSize(kTransaction) == sizeof(TransactionRecord));
static_assert(PackedSize(kItemLookupRequest) == sizeof(ItemLookupRequest));
static_assert(PackedSize(kCustomerLookupRequest) == sizeof(CustomerLookupRequest));
static_assert(PackedSize(kPictureChunk) == sizeof(PictureChunk));
static_assert(PackedSize(kButtonPage) == sizeof(ButtonPage));
static_assert(PackedSize(kCataloguePage) == sizeof(CataloguePage));
static_assert(PackedSize(kOperatorLogon) == sizeof(OperatorLogon));
static_assert(PackedSize(kForwardedSale) == sizeof(ForwardedSale));

}  // namespace

// The tables have static storage, so a layout that refers to one stays valid for the whole run.
NdrLayout ParametersLayout() { return kParameters; }
NdrLayout ItemLayout() { return kItem; }
NdrLayout CustomerLayout() { return kCustomer; }
NdrLayout TransactionLayout() { return kTransaction; }
NdrLayout ItemLookupRequestLayout() { return kItemLookupRequest; }
NdrLayout CustomerLookupRequestLayout() { return kCustomerLookupRequest; }
NdrLayout PictureChunkLayout() { return kPictureChunk; }
NdrLayout ButtonPageLayout() { return kButtonPage; }
NdrLayout CataloguePageLayout() { return kCataloguePage; }
NdrLayout OperatorLogonLayout() { return kOperatorLogon; }
NdrLayout ForwardedSaleLayout() { return kForwardedSale; }

}  // namespace orvo
