// Card numbers: sealed in the database, masked to the tills and in exports, kept when the
// masked form comes back, replaced by a new number; and the key 0 barcode fallback.
#include "shop/card_numbers.h"

#include <fstream>
#include <iterator>

#include "server_process.h"
#include "service/record_convert.h"
#include "shop/customer_store.h"
#include "shop_fixture.h"
#include "store/connection.h"

namespace orvo::testing {
namespace {

// The mask is twelve stars and the last four of the sixteen characters. The same digits are
// written out again in the UPDATE of the last test, so a new test number has to be changed in each
// of these places together.
constexpr char kClear[] = "4929123456781234";
constexpr char kMasked[] = "************1234";

// Lookup reads a customer as a till gets it, through the running shop, while StoredCard1 and
// DiskBytes go round the shop to the database and its files. Comparing the two views shows that a
// number is masked on the way out yet still held in full.
class CardNumbers : public ShopFixture {
 protected:
  // A failed lookup is recorded as a test failure and gives a zeroed record, so the caller's
  // comparison still runs.
  CustomerRecord Lookup(std::int64_t n) {
    CustomerLookupRequest req{};
    req.start = -1;
    WriteText(req.key, std::to_string(n));
    auto r = shop_->customerLookup(req);
    EXPECT_TRUE(r.ok());
    return r.ok() ? *r : CustomerRecord{};
  }
  // The clear number stored for customer n, opened with the shop's key.
  std::string StoredCard1(std::int64_t n) {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto row = CustomerByNumber(*c, n);
    // A missing customer and a customer without a card both give an empty string; a sealed value
    // that the shop's key cannot open gives "(unreadable)" instead, so the two outcomes stay
    // apart.
    if (!row.ok() || !*row || (*row)->card1Sealed.empty()) return {};
    auto vault = PinVault::open(PinVault::keyPathFor(db_), false);
    auto clear = vault->open((*row)->card1Sealed);
    return clear.ok() ? *clear : "(unreadable)";
  }
  // Every byte the shop has on disk: the database, its write-ahead log and shared memory.
  std::string DiskBytes() {
    std::string all;
    for (const char* suffix : {"", "-wal", "-shm"}) {
      // A file that does not exist adds no bytes, so the log and shared memory may be gone once
      // the shop has closed.
      std::ifstream in(db_ + suffix, std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }
  CustomerRecord NewRecord(std::int64_t n, const char* card) {
    CustomerRow row;
    row.number = n;
    row.name = "CARD HOLDER";
    row.card1 = card;
    return ToCustomerRecord(row);
  }
};

// Seven characters are starred throughout, while eight leave four visible. Spaces count as
// characters: the 19-character case gives fifteen stars and 1111.
TEST(CardMask, LastFourOfEightOrMoreCharacters) {
  const struct {
    const char* clear;
    const char* masked;
  } cases[] = {{"", ""},
               {"1234", "****"},
               {"1234567", "*******"},
               {"12345678", "****5678"},
               {"4111 1111 1111 1111", "***************1111"}};
  for (const auto& c : cases) EXPECT_EQ(MaskCardNumber(c.clear), c.masked) << c.clear;
}

TEST_F(CardNumbers, AddedNumberIsSealedOnDiskAndSentMasked) {
  EXPECT_EQ(shop_->addCustomer(NewRecord(40, kClear)), 0);
  EXPECT_EQ(ReadText(Lookup(40).card1), kMasked);
  EXPECT_EQ(StoredCard1(40), kClear);
  shop_.reset();  // everything on disk
  EXPECT_EQ(DiskBytes().find(kClear), std::string::npos);

  std::string out;
  // The export command opens the database itself, after the shop has closed. Looking for the mask
  // as well shows that the customer was exported and not just left out.
  ASSERT_EQ(RunServerCommand({"export-customers", "--db", db_}, &out), 0) << out;
  EXPECT_EQ(out.find(kClear), std::string::npos);
  EXPECT_NE(out.find(kMasked), std::string::npos);
}

TEST_F(CardNumbers, AmendWithTheMaskKeepsTheNumberAndANewTextReplacesIt) {
  ASSERT_EQ(shop_->addCustomer(NewRecord(40, kClear)), 0);
  // This record holds the mask in card1, as a till would send it back after editing another field.
  // Storing that text as it stands would lose the real number.
  CustomerRecord back = Lookup(40);
  WriteText(back.road, "NEW ROAD");
  EXPECT_EQ(shop_->amendCustomer(back), 0);
  EXPECT_EQ(StoredCard1(40), kClear);

  WriteText(back.card1, "5500000000000004");
  EXPECT_EQ(shop_->amendCustomer(back), 0);
  EXPECT_EQ(StoredCard1(40), "5500000000000004");
  EXPECT_EQ(ReadText(Lookup(40).card1), "************0004");

  // An empty field is not taken for an unchanged one: it removes the stored number.
  WriteText(back.card1, "");
  EXPECT_EQ(shop_->amendCustomer(back), 0);
  EXPECT_EQ(StoredCard1(40), "");
  EXPECT_EQ(ReadText(Lookup(40).card1), "");
}

TEST_F(CardNumbers, ImportOfAnExportKeepsTheNumbers) {
  ASSERT_EQ(shop_->addCustomer(NewRecord(40, kClear)), 0);
  auto csv = ExportCustomersCsv(db_);
  ASSERT_TRUE(csv.ok());
  // The exported text carries the mask, so the import has to match it to the number already stored
  // for customer 40.
  ASSERT_TRUE(ImportCustomersCsv(db_, *csv).ok());
  EXPECT_EQ(StoredCard1(40), kClear);
}

TEST_F(CardNumbers, ClearNumbersOfAnEarlierServerAreSealedWhenTheShopOpens) {
  if (PostgresBackend())
    GTEST_SKIP() << "earlier servers kept SQLite files only; PostgreSQL's card columns hold "
                    "sealed numbers only";
  shop_.reset();
  {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(
        c->db().exec("UPDATE customers SET card1 = '4929123456781234' WHERE number = 1").ok());
  }
  open();
  EXPECT_EQ(ReadText(Lookup(1).card1), kMasked);
  EXPECT_EQ(StoredCard1(1), kClear);
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  // SQLite keeps a type with each value, so "blob" shows that the planted text was itself replaced
  // when the shop opened, not merely masked on reading.
  auto s = c->stmt("SELECT typeof(card1) FROM customers WHERE number = 1");
  ASSERT_TRUE((*s)->step());
  EXPECT_EQ((*s)->text(0), "blob");
}

}  // namespace
}  // namespace orvo::testing
