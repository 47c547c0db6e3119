// CSV files: the reader, the errors that name line and field, all-or-nothing imports, and
// export read back by import.
#include <filesystem>

#include "csv/csv_reader.h"
#include "csv/shop_csv.h"
#include "csv/spreadsheet_csv.h"
#include "shop/customer_store.h"
#include "shop/item_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// Checks CSV handling from the bottom up: splitting text into records, turning records into items
// and customers with errors that name line and field, and importing them into a shop. Imports are
// judged in two ways: an export must read back the same, and searches must give what they give in
// a reference shop filled row by row with UpsertItem or UpsertCustomer. The second way matters
// because a bulk import maintains the search indexes differently from single writes. The expected
// counts and numbers depend on the fixture's CSV texts and on the order of the probes in
// SearchResults.
TEST(CsvReader, QuotesLineEndsAndBom) {
  auto r = ReadCsv(
      "\xEF\xBB\xBF"
      "a,b\r\n\"x, y\",\"say \"\"hi\"\"\"\n\n\"two\nlines\",\r\nlast,");
  ASSERT_TRUE(r.ok()) << r.status().message();
  ASSERT_EQ(r->size(), 4u);
  EXPECT_EQ((*r)[1].fields, (std::vector<std::string>{"x, y", "say \"hi\""}));
  EXPECT_EQ((*r)[2].line, 4);
  EXPECT_EQ((*r)[2].fields, (std::vector<std::string>{"two\nlines", ""}));
  EXPECT_EQ((*r)[3].line, 6);
  EXPECT_EQ((*r)[3].fields, (std::vector<std::string>{"last", ""}));
  // Writing quotes a field for a comma, a quote or a leading space, doubles the quotes inside it
  // and ends the line with CR LF.
  EXPECT_EQ(CsvLine({"a", "b,c", "say \"x\"", " pad"}), "a,\"b,c\",\"say \"\"x\"\"\",\" pad\"\r\n");
}

TEST(CsvReader, MalformedTextNamesTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"a,b\n\"open,b\n", "line 2: a quoted field is not closed"},
      {"a,b\nx\"y,b\n", "line 2: a quote inside a field"},
      {"a,b\n\"x\"y,b\n", "line 2: text after a closing quote"},
  };
  for (const auto& [text, message] : cases) {
    auto r = ReadCsv(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_NE(r.status().message().find(message), std::string::npos) << r.status().message();
  }
}

TEST(ShopCsv, BadValuesNameLineAndField) {
  const std::pair<const char*, const char*> cases[] = {
      {"number,description\n1,Tea\nx,Coffee\n", "line 3, field \"number\": not a whole number"},
      {"number,description,retail_price\n1,Tea,1.234\n",
       "line 2, field \"retail_price\": more than two decimals"},
      {"number,description,retail_price\n1,Tea,-1\n",
       "field \"retail_price\": must not be negative"},
      {"number,description,category\n1,Tea,18\n", "line 2, field \"category\": must be 0 to 17"},
      {"number,description,tax_code\n1,Tea,4\n", "field \"tax_code\": must be 0 to 3"},
      {"number,description,alternate_free\n1,Tea,yes\n",
       "field \"alternate_free\": must be 0 or 1"},
      {"number,description\n1,A description far longer than forty characters\n",
       "longer than 39 characters"},
      {"number,description\n1,Tea \xE2\x98\x95\n", "cannot show"},
      {"number,description\n1,\n", "field \"description\": must not be empty"},
      {"number,description\n1,Tea\n1,Coffee\n", "line 3, field \"number\": 1 is already on line 2"},
      {"number,description\n1,Tea,extra\n", "line 2: 3 fields where the header has 2"},
      {"number,colour\n1,red\n", "line 1: unknown column \"colour\""},
      {"description\nTea\n", "the column \"number\" is missing"},
      {"number,description,date_added\n1,Tea,31-12-2025\n", "not a date"},
      {"", "the file is empty"},
  };
  for (const auto& [text, message] : cases) {
    // The texts are parsed without a database, so these refusals come before an import could write
    // anything.
    auto r = ParseItemsCsv(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_NE(r.status().message().find(message), std::string::npos) << r.status().message();
  }
  // Three bad rows, but the message describes the first and just counts the other two.
  auto many = ParseItemsCsv("number,description\nx,a\ny,b\nz,c\n");
  ASSERT_FALSE(many.ok());
  EXPECT_NE(many.status().message().find("(and 2 more bad lines)"), std::string::npos);
  auto customer = ParseCustomersCsv("number,name,tax_code\n1,J,1\n");
  ASSERT_FALSE(customer.ok());
  EXPECT_NE(customer.status().message().find("line 2, field \"name\": must have at least two"),
            std::string::npos);
}

// Control characters and NUL bytes would reach captions, receipts and the pole display.
TEST(ShopCsv, ControlCharactersInTextsAreRefused) {
  using namespace std::string_literals;
  // Pairs of std::string with the s suffix, because a plain char pointer would end at the NUL in
  // "Cof\0fee" and the rest would never reach the parser. The literal with \x1B is split so that
  // the escape does not take in the "a" after it. The bytes C2 9D are one character in UTF-8,
  // U+009D, a control character outside ASCII.
  const std::pair<std::string, std::string> items[] = {
      {"number,description\n1,Te\x1B"
       "a\n"s,
       "line 2, field \"description\": holds a control character (code 27) (\"Te\\x1Ba\")"},
      {"number,description\n1,Tea\n2,Cof\0fee\n"s,
       "line 3, field \"description\": holds a control character (code 0)"},
      {"number,description,sku1\n1,Tea,AB\tC\n"s,
       "line 2, field \"sku1\": holds a control character (code 9)"},
      {"number,description,notes\n1,Tea,\"two\nlines\"\n"s,
       "line 2, field \"notes\": holds a control character (code 10)"},
      {"number,description,order_code\n1,Tea,X\x7F\n"s,
       "field \"order_code\": holds a control character (code 127)"},
      {"number,description\n1,Tea\xC2\x9D\n"s, "field \"description\": holds a control character"},
  };
  for (const auto& [text, message] : items) {
    auto r = ParseItemsCsv(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_NE(r.status().message().find(message), std::string::npos) << r.status().message();
    // The message quotes the bad text with escapes, as in \x1B for code 27, so a NUL from the file
    // must not turn up raw in it.
    EXPECT_EQ(r.status().message().find('\0'), std::string::npos);
  }
  // A lone CR does not end a record. It stays inside the field and is refused there as a control
  // character.
  auto customer = ParseCustomersCsv("number,name,town\n1,JOHN SMITH,MILL\rTOWN\n"s);
  ASSERT_FALSE(customer.ok());
  EXPECT_NE(customer.status().message().find("line 2, field \"town\": holds a control character"),
            std::string::npos)
      << customer.status().message();
  // Accented letters and the euro sign stay welcome.
  EXPECT_TRUE(ParseItemsCsv("number,description\n1,Caf\xC3\xA9 \xE2\x82\xAC\n"s).ok());
}

// Adds nothing to the fixture but gives these tests a suite name of their own. GoogleTest wants
// one fixture class for all tests of a suite, so a plain TEST cannot use this name.
class CsvImport : public ShopFixture {};

// The first two rows are good, a change to item 1 and a new item 40; the third has a stock that is
// no number. Neither of the good rows may be left in the shop.
TEST_F(CsvImport, NothingIsHalfImported) {
  auto bad =
      ImportItemsCsv(db_, "number,description,stock\n1,Changed,5\n40,New Item,1\n41,Broken,many\n");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.status().message().find("line 4, field \"stock\""), std::string::npos);
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  EXPECT_EQ((*ItemByNumber(*c, 1))->description, "Apple Juice");
  EXPECT_FALSE(ItemByNumber(*c, 40)->has_value());
}

TEST_F(CsvImport, ExportReadsBackTheSame) {
  ASSERT_TRUE(
      ImportItemsCsv(
          db_,
          "number,description,notes,retail_price\n50,\"Rosé, dry\",\"He said \"\"fine\"\"\",7.99\n")
          .ok());
  auto items = ExportItemsCsv(db_);
  auto customers = ExportCustomersCsv(db_);
  ASSERT_TRUE(items.ok() && customers.ok());
  auto parsedItems = ParseItemsCsv(*items);
  auto parsedCustomers = ParseCustomersCsv(*customers);
  ASSERT_TRUE(parsedItems.ok()) << parsedItems.status().message();
  ASSERT_TRUE(parsedCustomers.ok()) << parsedCustomers.status().message();
  // The fixture's 21 items and the new item 50. The export goes by item number, so item 50 is at
  // the back.
  EXPECT_EQ(parsedItems->size(), 22u);
  EXPECT_EQ(parsedCustomers->size(), 4u);
  EXPECT_EQ(parsedItems->back().description, "Rosé, dry");
  EXPECT_EQ(parsedItems->back().notes, "He said \"fine\"");
  EXPECT_DOUBLE_EQ(parsedItems->back().retailPrice, 7.99);
  EXPECT_EQ(parsedCustomers->front().name, "SMITH JOHN");
  EXPECT_DOUBLE_EQ(parsedCustomers->front().balance, 100);
  // Importing the export again changes nothing.
  ASSERT_TRUE(ImportItemsCsv(db_, *items).ok());
  // Comparing the whole text covers all exported columns, including those the checks above do not
  // name.
  EXPECT_EQ(*ExportItemsCsv(db_), *items);
}

// Cells a spreadsheet would run as formulas become plain text there; numbers stay numbers.
TEST(SpreadsheetCsv, FormulaCellsBecomeText) {
  // A first character of =, +, -, @ or tab gets an apostrophe in front, unless the whole cell is a
  // plain signed number: -5 stays, -2+3 does not, and neither does a lone minus. A sign further
  // in, as in "Tea = hot", does no harm.
  struct Case {
    const char* cell;
    const char* safe;
  } cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
      {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTab", "'\tTab"},
      {"-5", "-5"},
      {"-0.50", "-0.50"},
      {"+3", "+3"},
      {"-", "'-"},
      {"Tea = hot", "Tea = hot"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SpreadsheetCell(c.cell), c.safe) << c.cell;
  auto csv = CsvForSpreadsheets("number,description,stock\n7,\"=1+2,3\",-4\n");
  ASSERT_TRUE(csv.ok()) << csv.status().message();
  // The apostrophe goes inside the quotes that the comma calls for, -4 stays a number, and the LF
  // line ends come out as CR LF.
  EXPECT_EQ(*csv, "number,description,stock\r\n7,\"'=1+2,3\",-4\r\n");
}

// The command line's export keeps such texts exactly, and reads back the same.
TEST_F(CsvImport, FormulaLikeTextsRoundTripExactly) {
  // These texts begin with the signs that SpreadsheetCell would mark. ExportItemsCsv must leave
  // them as they are, since an added apostrophe would come back as part of the text at the next
  // import.
  const std::string csv =
      "number,description,notes,sku1\n60,=SUM(1),+44 20 7946 0000,-A-\n61,@home,\"-2+3\",=\n";
  ASSERT_TRUE(ImportItemsCsv(db_, csv).ok());
  auto items = ExportItemsCsv(db_);
  ASSERT_TRUE(items.ok());
  auto parsed = ParseItemsCsv(*items);
  ASSERT_TRUE(parsed.ok()) << parsed.status().message();
  // Items 60 and 61 have the highest numbers, so they are the last two rows of the export.
  const ItemRow& a = (*parsed)[parsed->size() - 2];
  const ItemRow& b = parsed->back();
  EXPECT_EQ(a.description, "=SUM(1)");
  EXPECT_EQ(a.notes, "+44 20 7946 0000");
  EXPECT_EQ(a.sku[0], "-A-");
  EXPECT_EQ(b.description, "@home");
  EXPECT_EQ(b.notes, "-2+3");
  EXPECT_EQ(b.sku[0], "=");
  ASSERT_TRUE(ImportItemsCsv(db_, *items).ok());
  EXPECT_EQ(*ExportItemsCsv(db_), *items);
}

// What the SKU-contains and customer-name searches find, probe by probe, in their order.
std::vector<std::vector<std::int64_t>> SearchResults(const std::string& db) {
  const char* skuProbes[] = {"AJ-", "aj-001", "500000", "000", "ZZ-9", "NEW", "AP-002", "SCR"};
  const char* nameProbes[] = {"SMITH", "jones", "ANNE", "LTD", "MITH J"};
  auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
  EXPECT_TRUE(c.ok());
  std::vector<std::vector<std::int64_t>> found;
  for (const char* probe : skuProbes) {
    found.emplace_back();
    // Walks the hits one at a time: the number found is both recorded and passed back as the place
    // to go on from. The walk ends at the first call without a hit, and a failed call ends it too,
    // so an error cannot loop for ever.
    for (std::int64_t after = 0;;) {
      auto item = ItemBySku(*c, probe, after);
      EXPECT_TRUE(item.ok());
      if (!item.ok() || !*item) break;
      found.back().push_back(after = (*item)->number);
    }
  }
  for (const char* probe : nameProbes) {
    found.emplace_back();
    for (std::int64_t after = 0;;) {
      auto customer = CustomerByName(*c, probe, after);
      EXPECT_TRUE(customer.ok());
      if (!customer.ok() || !*customer) break;
      found.back().push_back(after = (*customer)->number);
    }
  }
  return found;
}

// The update covers the ways an index can go stale: item 1 gets other SKUs, item 2 loses its own,
// and items 30 and 31 are new, one of them with a SKU in small letters.
TEST_F(CsvImport, SearchesFindWhatRowByRowWritesFind) {
  const std::string update =
      "number,description,sku1,sku2\n1,Apple Juice,ZZ-901,5000001\n2,apple pie,,\n"
      "30,New One,NEW-030,ZZ-930\n31,New Two,,new-031\n";
  // The same rows written one by one, as the till-facing paths write them.
  const testing_support::TempFolder referenceFolder;
  const std::string reference = referenceFolder.path().string() + "/reference.db";
  ASSERT_TRUE(CreateShop(reference).ok());
  ASSERT_TRUE(ImportCustomersCsv(reference, kCustomersCsv).ok());
  {
    auto c = Connection::open(reference, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    // The fixture's rows first, then the update, in the order in which the imported shop receives
    // them.
    for (const char* csv : {kItemsCsv, update.c_str()}) {
      auto rows = ParseItemsCsv(std::string(csv));
      ASSERT_TRUE(rows.ok());
      for (const ItemRow& row : *rows) ASSERT_TRUE(UpsertItem(*c, row).ok());
    }
  }
  const auto before = SearchResults(db_);
  EXPECT_EQ(before[0], (std::vector<std::int64_t>{1}));  // AJ-
  EXPECT_EQ(before[2].size(), 9u);                       // 500000

  // A failed import (its last row is bad) leaves every search as it was.
  auto failed = ImportItemsCsv(db_, update + "32,Broken,,,\n33,x,many\n");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(SearchResults(db_), before);

  ASSERT_TRUE(ImportItemsCsv(db_, update).ok());
  const auto after = SearchResults(db_);
  EXPECT_EQ(after, SearchResults(reference));
  EXPECT_EQ(after[0], (std::vector<std::int64_t>{}));        // AJ- is gone with item 1's SKU
  // Item 1 is found through its new ZZ-901 and item 30 through its second SKU, ZZ-930. In the next
  // list new-031 is found by NEW, so letter case does not matter.
  EXPECT_EQ(after[4], (std::vector<std::int64_t>{1, 30}));   // ZZ-9
  EXPECT_EQ(after[5], (std::vector<std::int64_t>{30, 31}));  // NEW
  EXPECT_EQ(after[8], before[8]);                            // customers untouched

  // The index follows row-by-row writes again after a bulk import.
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto hammer = ItemByNumber(*c, 13);
  ASSERT_TRUE(hammer.ok() && *hammer);
  ItemRow row = **hammer;
  // Written by UpsertItem after the bulk import. The search must find it at once, here with a
  // probe in small letters.
  row.sku[0] = "ZZ-913";
  ASSERT_TRUE(UpsertItem(*c, row).ok());
  auto found = ItemBySku(*c, "zz-913", 0);
  ASSERT_TRUE(found.ok() && *found);
  EXPECT_EQ((*found)->number, 13);
}

TEST_F(CsvImport, CustomerNamesFindWhatRowByRowWritesFind) {
  const std::string update =
      "number,name,town\n1,JONES SMITH,MILLTOWN\n5,ANNE SMITHSON,MILLTOWN\n6,JOHNSON LTD,X\n";
  const testing_support::TempFolder referenceFolder;
  const std::string reference = referenceFolder.path().string() + "/reference.db";
  ASSERT_TRUE(CreateShop(reference).ok());
  {
    auto c = Connection::open(reference, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    for (const std::string& csv : {std::string(kCustomersCsv), update}) {
      auto rows = ParseCustomersCsv(csv);
      ASSERT_TRUE(rows.ok());
      for (const CustomerRow& row : *rows) ASSERT_TRUE(UpsertCustomer(*c, row).ok());
    }
  }
  ASSERT_FALSE(ImportCustomersCsv(db_, update + "7,X\n").ok());  // a name too short
  ASSERT_TRUE(ImportCustomersCsv(db_, update).ok());
  const auto after = SearchResults(db_);
  const auto expected = SearchResults(reference);
  // Starts at 8, the first name probe. The reference shop here was given customers but no items,
  // so its SKU lists cannot match those of the fixture's shop.
  for (std::size_t probe = 8; probe < after.size(); ++probe)
    EXPECT_EQ(after[probe], expected[probe]);
  // Name searches go by name and not by number: ANNE SMITHSON (5) comes before JONES SMITH (1).
  // The walk therefore cannot treat the number it passes back as a lower limit.
  EXPECT_EQ(after[8], (std::vector<std::int64_t>{5, 1, 2}));  // SMITH, by name: 1 and 5 renamed

  // The index follows row-by-row writes again after a bulk import.
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  CustomerRow row = **CustomerByNumber(*c, 6);
  row.name = "QUENTIN BLAKE";
  ASSERT_TRUE(UpsertCustomer(*c, row).ok());
  auto found = CustomerByName(*c, "quentin", 0);
  ASSERT_TRUE(found.ok() && *found);
  EXPECT_EQ((*found)->number, 6);
}

// The schema of the item tables as text, type and name first.
std::vector<std::string> ItemsSchema(const std::string& db) {
  auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
  EXPECT_TRUE(c.ok());
  std::vector<std::string> out;
  if (!c.ok()) return out;
  auto s = c->db().prepareStatement(
      "SELECT type || ' ' || name || ': ' || coalesce(sql, '') FROM sqlite_schema "
      "WHERE tbl_name IN ('items', 'item_stock', 'item_sku_search') ORDER BY type, name");
  EXPECT_TRUE(s.ok());
  while (s.ok() && (*s)->step()) out.push_back((*s)->text(0));
  return out;
}

// Same walk as in SearchResults, but through the description search. Without a connection the loop
// does not start and the list is empty.
std::vector<std::int64_t> DescriptionWalk(const std::string& db, const char* probe) {
  auto c = Connection::open(db, SqliteDb::Mode::kReadWrite);
  EXPECT_TRUE(c.ok());
  std::vector<std::int64_t> found;
  for (std::int64_t after = 0; c.ok();) {
    auto item = ItemByDescription(*c, probe, after);
    EXPECT_TRUE(item.ok());
    if (!item.ok() || !*item) break;
    found.push_back(after = (*item)->number);
  }
  return found;
}

// Into a shop without items the indexes of items are built at the end, not row by row.
TEST(CsvImportIntoAnEmptyShop, FindsWhatRowByRowWritesFindAndLeavesTheSchemaWhole) {
  // 30 before 25: a number below the highest so far replaces, as into any shop.
  const std::string csv = std::string(kItemsCsv) + "30,Apple Late,5,1.00,1,3,LATE-30,,ORD30,0,0\n" +
                          "25,apple early,5,1.00,1,3,EARLY-25,AJ-025,ORD25,0,0\n";
  const testing_support::TempFolder folder;
  const std::string dir = folder.path().string();
  const std::string empty = dir + "/empty.db", reference = dir + "/reference.db";
  // Both shops get the customers too, since SearchResults also runs the name probes and its lists
  // are compared whole.
  for (const std::string& db : {empty, reference}) {
    ASSERT_TRUE(CreateShop(db).ok());
    ASSERT_TRUE(ImportCustomersCsv(db, kCustomersCsv).ok());
  }
  {
    auto c = Connection::open(reference, SqliteDb::Mode::kReadWrite);
    ASSERT_TRUE(c.ok());
    auto rows = ParseItemsCsv(csv);
    ASSERT_TRUE(rows.ok()) << rows.status().message();
    for (const ItemRow& row : *rows) ASSERT_TRUE(UpsertItem(*c, row).ok());
  }
  const auto schema = ItemsSchema(empty);
  ASSERT_FALSE(schema.empty());
  // A failed import leaves the shop as it was, its indexes and triggers too.
  ASSERT_FALSE(ImportItemsCsv(empty, csv + "26,Broken,5,lots,1,1,,,,0,0\n").ok());
  EXPECT_EQ(ItemsSchema(empty), schema);
  // The first line end is also the end of the text, so not one of the good rows was kept.
  EXPECT_EQ(ExportItemsCsv(empty)->find('\n') + 1, ExportItemsCsv(empty)->size());  // header only

  auto n = ImportItemsCsv(empty, csv);
  ASSERT_TRUE(n.ok()) << n.status().message();
  // The 21 rows of the fixture's CSV and the two added here.
  EXPECT_EQ(*n, 23u);
  EXPECT_EQ(ItemsSchema(empty), schema);
  EXPECT_EQ(*ExportItemsCsv(empty), *ExportItemsCsv(reference));
  EXPECT_EQ(SearchResults(empty), SearchResults(reference));
  for (const char* probe : {"apple", "A", "s", ""}) {
    SCOPED_TRACE(probe);
    EXPECT_EQ(DescriptionWalk(empty, probe), DescriptionWalk(reference, probe));
  }
  // Ordered by description without regard to letter case, and not by number: "apple early" (25),
  // "Apple Juice" (1), "Apple Late" (30).
  EXPECT_EQ(DescriptionWalk(empty, "apple"), (std::vector<std::int64_t>{12, 25, 1, 30, 2}));

  // The SKU index follows row-by-row writes again: a changed SKU leaves it.
  auto c = Connection::open(empty, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto juice = ItemByNumber(*c, 1);
  ASSERT_TRUE(juice.ok() && *juice);
  ItemRow row = **juice;
  row.sku[0] = "QQ-001";
  ASSERT_TRUE(UpsertItem(*c, row).ok());
  // The probe is AJ-00 and not AJ-, because the row of item 25 holds AJ-025, which does not
  // contain it. A hit could then come just from an old entry of item 1.
  auto old = ItemBySku(*c, "AJ-00", 0);
  ASSERT_TRUE(old.ok());
  EXPECT_FALSE(old->has_value());
  auto found = ItemBySku(*c, "qq-00", 0);
  ASSERT_TRUE(found.ok() && *found);
  EXPECT_EQ((*found)->number, 1);
}

}  // namespace
}  // namespace orvo::testing
