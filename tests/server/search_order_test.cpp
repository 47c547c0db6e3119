// The indexed searches answer exactly what the plain queries they replace answered, in the
// same order: every walk of a table of cases, and the next match after every kind of item
// (matching, not matching, removed), compared with the plain query over the same rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "shop/customer_store.h"
#include "shop/item_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// The queries the searches ran before they had indexes of their own (numbers only).
constexpr const char* kOldDescriptionFirst =
    "SELECT number FROM items WHERE description_fold >= ?1 AND description_fold < ?2 "
    "ORDER BY description_fold, number LIMIT 1";
// The match after item ?3 in (description, number) order, so equal descriptions are told apart by
// number. When item ?3 is gone its description falls back to ?1, the search text itself. For
// "APPLE" after the removed 160 the walk goes on from (APPLE, 160): the bare "Apple" of item 120
// is skipped and item 180 comes next.
constexpr const char* kOldDescriptionNext =
    "SELECT number FROM items WHERE description_fold >= ?1 AND description_fold < ?2 "
    "AND (description_fold, number) > (SELECT coalesce((SELECT description_fold FROM items "
    "WHERE number = ?3), ?1), ?3) ORDER BY description_fold, number LIMIT 1";
// Walks by number alone, so this one query serves both the first match (?2 = 0) and the next, and
// a removed item ?2 needs no fallback.
constexpr const char* kOldSku =
    "SELECT number FROM items WHERE number > ?2 AND instr(sku_fold, ?1) > 0 ORDER BY number "
    "LIMIT 1";
// The same on PostgreSQL, whose sub-selects want their parameters' types said.
constexpr const char* kOldDescriptionNextPg =
    "SELECT number FROM items WHERE description_fold >= ?1 AND description_fold < ?2 "
    "AND (description_fold, number) > (SELECT coalesce((SELECT description_fold FROM items "
    "WHERE number = ?3), ?1), ?3::bigint) ORDER BY description_fold, number LIMIT 1";
// A removed customer ?2 counts as having an empty name, which sorts before any other, so the walk
// starts again at the first matching name.
constexpr const char* kOldNameNextPg =
    "SELECT number FROM customers WHERE instr(name_fold, ?1) > 0 AND "
    "(name_fold, number) > (SELECT coalesce((SELECT name_fold FROM customers WHERE number = "
    "?2), ''::bytea), ?2::bigint) ORDER BY name_fold, number LIMIT 1";
constexpr const char* kOldNameFirst =
    "SELECT number FROM customers WHERE instr(name_fold, ?1) > 0 "
    "ORDER BY name_fold, number LIMIT 1";
constexpr const char* kOldNameNext =
    "SELECT number FROM customers WHERE instr(name_fold, ?1) > 0 AND "
    "(name_fold, number) > (SELECT coalesce((SELECT name_fold FROM customers WHERE number = "
    "?2), x''), ?2) ORDER BY name_fold, number LIMIT 1";
// The bound texts carry zero bytes as separators: ?1 has to stand at the very start of sku_fold,
// ?2 may stand anywhere after a separator. A partial SKU therefore does not match.
constexpr const char* kOldSkuEqual =
    "SELECT number FROM items WHERE instr(sku_fold, ?1) = 1 OR instr(sku_fold, ?2) > 0 "
    "ORDER BY number LIMIT 1";
// Category 18 switches the category filter off, so the page runs over all items by number.
constexpr const char* kOldPage =
    "SELECT number FROM items WHERE (?1 = 18 OR category = ?1) AND number >= ?2 "
    "ORDER BY number LIMIT ?3";

// Descriptions match by prefix and walk in description order, SKUs match by substring and walk by
// number, names match by substring and walk in name order.
enum class Kind { kDescription, kSku, kName };

struct Case {
  Kind kind;
  const char* text;  // UTF-8, as the till's Windows-1252 text arrives at the store
};

const Case kCases[] = {
    {Kind::kDescription, "app"},
    {Kind::kDescription, "APPLE"},
    {Kind::kDescription, "apple "},
    {Kind::kDescription, "é"},
    {Kind::kDescription, "ÉCLAIR"},
    {Kind::kDescription, "s"},
    {Kind::kDescription, "zzz"},
    {Kind::kDescription, ""},
    {Kind::kDescription, "widget"},
    {Kind::kSku, "ab"},
    {Kind::kSku, "A"},
    {Kind::kSku, "-00"},
    {Kind::kSku, "abc-001"},
    {Kind::kSku, "9"},
    {Kind::kSku, "šž"},
    {Kind::kSku, "ŠŽ1"},
    {Kind::kSku, "\"q\" or x"},
    {Kind::kSku, "x*y"},
    {Kind::kSku, "nothing here"},
    {Kind::kSku, "0042"},
    {Kind::kName, "smith"},
    {Kind::kName, "SMITH J"},
    {Kind::kName, "a"},
    {Kind::kName, "ÿ"},
    {Kind::kName, "JOHNSON"},
    {Kind::kName, "son"},
    {Kind::kName, "ltd"},
    {Kind::kName, "zz"},
    {Kind::kName, "nobody at all"},
    {Kind::kName, "ÖSTER"},
    {Kind::kName, "quent"},
    {Kind::kName, "orro"},
    {Kind::kSku, "newsku"},
    {Kind::kSku, "ABC-150"},
};

// Spellings that differ only in case fold to the same key, so many rows tie and the number has to
// decide their order.
const char* const kWords[] = {"Apple",  "apple",  "APPLE JUICE", "Éclair", "éclair",
                              "Widget", "widget", "Saw",         "Screws", "Spade"};
const char* const kNames[] = {"SMITH JOHN", "SMITHERS ANNE", "BLACKSMITH LTD", "JOHNSON",
                              "jones mary", "Österberg",     "ÿves",           "ANSON CO",
                              "smith john", "PERSON"};

// Each test gets a freshly filled shop, and the plain queries and the searches read it through the
// same connection, so both sides see the same rows.
class SearchOrder : public ShopFixture {
 protected:
  // The base SetUp runs first because the connection is opened on its database. The rows go in
  // under one transaction; the changes after the commit then act on rows already stored.
  void SetUp() override {
    ShopFixture::SetUp();
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    Transaction txn(c->db());
    ASSERT_TRUE(txn.begin().ok());
    // A few thousand items: repeated descriptions, SKUs that share substrings, accents.
    for (std::int64_t n = 100; n < 3100; ++n) {
      ItemRow r;
      r.number = n;
      // 7 and 10 share no factor, so ten consecutive numbers use every word once. Numbers
      // divisible by 3 get the bare word: 120 is "Apple", while 100 is "Apple 0".
      r.description =
          std::string(kWords[(n * 7) % 10]) + (n % 3 ? " " + std::to_string(n % 50) : "");
      r.category = static_cast<int>(n % 17);  // category 17 stays empty
      // The number is taken modulo 1000, so SKUs repeat: 150, 1150 and 2150 all start out with
      // "ABC-150", and the lowest number has to win.
      r.sku[0] = (n % 4 ? "ABC-" : "abx-") + std::to_string(n % 1000);
      if (n % 5 == 0) r.sku[1] = "šž" + std::to_string(n % 7);
      // Quotes, OR and * are operators in full-text query languages such as SQLite's FTS5; here
      // they are plain characters of an SKU and must match as such. Slot 2 stays empty, so this
      // SKU also follows a gap.
      if (n % 11 == 0) r.sku[3] = "\"Q\" OR X*Y";
      r.stock = n;
      ASSERT_TRUE(UpsertItem(*c, r).ok());
    }
    for (std::int64_t n = 10; n < 1500; ++n) {
      CustomerRow r;
      r.number = n;
      r.name = std::string(kNames[(n * 3) % 10]) + (n % 2 ? " " + std::to_string(n % 40) : "");
      if (n % 5 == 0) r.name = "ZORRO " + std::to_string(n % 13);  // many, all far along
      // Has to come after the ZORRO line: 485 is divisible by both 5 and 97 and ends up as QUENTIN
      // RARE.
      if (n % 97 == 0) r.name = "QUENTIN RARE";  // beyond the first names: found by the index
      ASSERT_TRUE(UpsertCustomer(*c, r).ok());
    }
    ASSERT_TRUE(txn.commit().ok());
    // Replaced and removed rows must leave the indexes too.
    ItemRow moved;
    // Item 150 was "Apple" with SKU "ABC-150". A search for that SKU must now pass it by and give
    // 1150, while "NEWSKU" must find it.
    moved.number = 150;
    moved.description = "Apple moved";
    moved.sku[0] = "NEWSKU";
    ASSERT_TRUE(UpsertItem(*c, moved).ok());
    ASSERT_TRUE(c->db().exec("DELETE FROM items WHERE number = 160").ok());
    ASSERT_TRUE(c->db().exec("DELETE FROM customers WHERE number = 20").ok());
    // Written by plain SQL, not through UpsertCustomer, so name_fold is set by hand along with
    // name, as bytes and already in upper case. Customer 21 was "JOHNSON 21" and must no longer
    // turn up under "son".
    ASSERT_TRUE(c->db()
                    .exec(c->postgres() ? "UPDATE customers SET name = 'ZED', name_fold = "
                                          "'ZED'::bytea WHERE number = 21"
                                        : "UPDATE customers SET name = 'ZED', name_fold = "
                                          "CAST('ZED' AS BLOB) WHERE number = 21")
                    .ok());
    conn_ = std::make_unique<Connection>(std::move(c).value());
  }

  // The plain query's next match after `after` (0 = first).
  std::int64_t oldNext(Kind kind, const std::string& text, std::int64_t after) {
    const std::string fold = UpperCaseUtf8ToCp1252(text);
    // Exclusive upper end of the prefix range: for "app" it spans from APP up to APP followed by
    // byte 0xFF, which takes in "APPLE JUICE" and leaves out "SAW".
    const std::string end = fold + '\xFF';
    const bool pg = conn_->postgres();
    const char* sql = kind == Kind::kDescription
                          ? (after > 0 ? (pg ? kOldDescriptionNextPg : kOldDescriptionNext)
                                       : kOldDescriptionFirst)
                      : kind == Kind::kSku ? kOldSku
                      : after > 0          ? (pg ? kOldNameNextPg : kOldNameNext)
                                           : kOldNameFirst;
    auto prepared = conn_->db().prepareStatement(sql);
    EXPECT_TRUE(prepared.ok()) << prepared.status().message();
    if (!prepared.ok()) return -1;
    Statement* s = prepared->get();
    s->bindBlob(1, fold.data(), fold.size());
    // The bindings must follow the query chosen above: the first-match queries for descriptions
    // and names have no parameter for `after`, while the SKU query takes it even when it is 0.
    if (kind == Kind::kDescription) {
      s->bindBlob(2, end.data(), end.size());
      if (after > 0) s->bind(3, after);
    } else if (kind == Kind::kSku || after > 0) {
      s->bind(2, after);
    }
    // 0 stands for no match. A failed step gives 0 as well, so the status is checked separately
    // below.
    const std::int64_t n = s->step() ? s->int64(0) : 0;
    EXPECT_TRUE(s->status().ok()) << s->status().message();
    return n;
  }
  // Keeps oldNext's convention, 0 for no match, so that the two results compare directly; an error
  // also gives 0 but fails the test first.
  std::int64_t newNext(Kind kind, const std::string& text, std::int64_t after) {
    if (kind == Kind::kName) {
      auto r = CustomerByName(*conn_, text, after);
      EXPECT_TRUE(r.ok()) << r.status().message();
      return r.ok() && *r ? (*r)->number : 0;
    }
    auto r = kind == Kind::kSku ? ItemBySku(*conn_, text, after)
                                : ItemByDescription(*conn_, text, after);
    EXPECT_TRUE(r.ok()) << r.status().message();
    return r.ok() && *r ? (*r)->number : 0;
  }

  // Set as the last step of SetUp. A fatal failure before that keeps the test body from running,
  // so the tests use it without a null check.
  std::unique_ptr<Connection> conn_;
};

// Each walk feeds the number just found back in as `after`. Comparing the whole lists catches a
// wrong order, a gap and a repeat alike; the limit of 5000, above the 3000 generated items, ends a
// walk that goes round in circles.
TEST_F(SearchOrder, EveryWalkAndEveryNextMatchAsThePlainQueries) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.text);
    std::vector<std::int64_t> before, now;
    for (std::int64_t n = oldNext(k.kind, k.text, 0); n > 0 && before.size() < 5000;
         n = oldNext(k.kind, k.text, n))
      before.push_back(n);
    for (std::int64_t n = newNext(k.kind, k.text, 0); n > 0 && now.size() < 5000;
         n = newNext(k.kind, k.text, n))
      now.push_back(n);
    EXPECT_EQ(now, before);
    // From any item or customer, matching or not, there or removed (160, 20, 99999).
    for (std::int64_t after : {1, 5, 20, 21, 99, 150, 160, 777, 1499, 3099, 99999}) {
      EXPECT_EQ(newNext(k.kind, k.text, after), oldNext(k.kind, k.text, after)) << after;
    }
  }
}

// A scanned barcode: the item with an SKU equal to the text, as the plain scan found it.
TEST_F(SearchOrder, EqualSkusAsThePlainQuery) {
  // "ABC-15" belongs to item 1015 but is also the start of "ABC-150", which must not count. "ab"
  // and "A" are only parts of generated SKUs, and "ABC-1500" is longer than any of them.
  for (const char* text : {"abc-150", "ABX-100", "šž3", "\"q\" or x*y", "NEWSKU", "ab", "A",
                           "ABC-15", "ABC-1500", "nothing"}) {
    const std::string fold = UpperCaseUtf8ToCp1252(text);
    // The zero bytes are added as characters; a "\0" string literal would add nothing. `first`
    // finds the text as the leading SKU, `later` as one behind another SKU, such as "šž3" in slot
    // 1.
    const std::string first = fold + '\0', later = '\0' + fold + '\0';
    auto prepared = conn_->db().prepareStatement(kOldSkuEqual);
    ASSERT_TRUE(prepared.ok()) << prepared.status().message();
    Statement* s = prepared->get();
    s->bindBlob(1, first.data(), first.size()).bindBlob(2, later.data(), later.size());
    const std::int64_t before = s->step() ? s->int64(0) : 0;
    auto now = ItemBySkuEqual(*conn_, text);
    ASSERT_TRUE(now.ok());
    EXPECT_EQ(*now ? (*now)->number : 0, before) << text;
  }
}

TEST_F(SearchOrder, ButtonPagesOfEveryCategoryAsThePlainQuery) {
  // Runs through the categories in use (0 to 16), the empty 17 and 18 for all items.
  for (int category = 0; category <= 18; ++category) {
    // The starts cover a number below the generated items, their first, one in the middle, their
    // last and one past the end. For category 5 from 100 the first generated item is 107.
    for (std::int64_t from : {1, 100, 2500, 3099, 5000}) {
      auto prepared = conn_->db().prepareStatement(kOldPage);
      ASSERT_TRUE(prepared.ok()) << prepared.status().message();
      Statement* s = prepared->get();
      s->bind(1, category).bind(2, from).bind(3, 16);
      std::vector<std::int64_t> before, now;
      while (s->step()) before.push_back(s->int64(0));
      auto page = ItemsFrom(*conn_, category, from, 16);
      ASSERT_TRUE(page.ok());
      for (const ItemRow& r : *page) now.push_back(r.number);
      EXPECT_EQ(now, before) << category << " from " << from;
    }
  }
}

}  // namespace
}  // namespace orvo::testing
