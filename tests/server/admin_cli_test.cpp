// The admin command line as a shop runs it, and the demo shop it makes.
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "server_process.h"
#include "serverlink/parameters_record.h"
#include "shop/customer_store.h"
#include "shop/item_store.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

// Runs the server's commands through RunServerCommand and judges them by exit code and printed
// text. One test takes a single database through init, item import, operators, settings and a
// till's configuration file; the order matters, as later steps look for what earlier ones stored.
// The other makes a demo shop and reads back its settings, items, pictures and customers to see
// that they are complete. Both keep their files in the fixture's temporary folder, whose path is
// set before the test body runs.
class AdminCli : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = folder_.path().string(); }
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a command reads it.
    std::ofstream(dir_ + "/" + name) << text;
  }
  testing_support::TempFolder folder_;
  std::string dir_;
};

TEST_F(AdminCli, ShopLifecycle) {
  const std::string db = ShopDatabase(dir_);
  if (db.empty()) GTEST_SKIP() << PgTestServer::Get().why();
  // Drops the database on every way out, also when a failed ASSERT returns early. It is declared
  // after the skip, so an empty name does not reach DropShopDatabase.
  struct Drop {
    std::string db;
    ~Drop() { DropShopDatabase(db); }
  } drop{db};
  std::string out;
  ASSERT_EQ(RunServerCommand({"init", "--db", db}, &out), 0) << out;
  EXPECT_EQ(RunServerCommand({"init", "--db", db}, &out), 1);
  EXPECT_NE(out.find("already exists"), std::string::npos) << out;

  write("bad.csv", "number,description,retail_price\n1,Tea,1.50\n2,Coffee,cheap\n");
  EXPECT_EQ(RunServerCommand({"import-items", "--db", db, dir_ + "/bad.csv"}, &out), 1);
  EXPECT_NE(out.find("line 3, field \"retail_price\""), std::string::npos) << out;
  EXPECT_NE(out.find("nothing was imported"), std::string::npos) << out;
  write("good.csv", "number,description,retail_price\n1,Tea,1.50\n2,Coffee,3.20\n");
  ASSERT_EQ(RunServerCommand({"import-items", "--db", db, dir_ + "/good.csv"}, &out), 0) << out;
  ASSERT_EQ(RunServerCommand({"export-items", "--db", db}, &out), 0);
  // The 0 between description and price is a column the imported file did not give.
  EXPECT_NE(out.find("2,Coffee,0,3.20"), std::string::npos) << out;

  // The PIN comes on standard input; on the command line only when asked for, with a warning.
  EXPECT_EQ(RunServerCommand({"set-operator", "--db", db, "1", "Administrator"}, &out, "12a4\\n"),
            1);
  EXPECT_NE(out.find("PIN must be one to nine digits"), std::string::npos) << out;
  EXPECT_EQ(RunServerCommand({"set-operator", "--db", db, "100", "Nobody"}, &out, "1234\\n"), 1);
  EXPECT_EQ(RunServerCommand({"set-operator", "--db", db, "1", "Administrator"}, &out), 1);
  EXPECT_NE(out.find("no PIN on standard input"), std::string::npos) << out;
  // The same command with the PIN as an argument but without --pin-from-arg must be refused, not
  // just warned about.
  EXPECT_EQ(RunServerCommand({"set-operator", "--db", db, "1", "Administrator", "4321"}, &out), 1);
  EXPECT_NE(out.find("visible to every user"), std::string::npos) << out;
  EXPECT_EQ(RunServerCommand(
                {"set-operator", "--db", db, "2", "Scripted", "5555", "--pin-from-arg"}, &out),
            0)
      << out;
  EXPECT_NE(out.find("warning: the PIN was given as an argument"), std::string::npos) << out;
  // This PIN is searched for in the till's file further down; change both together, or that search
  // proves nothing.
  EXPECT_EQ(RunServerCommand({"set-operator", "--db", db, "1", "Administrator"}, &out, "4321\\n"),
            0)
      << out;
  EXPECT_EQ(RunServerCommand({"settings", "--db", db, "heading1", "Tea Room"}, &out), 0) << out;
  EXPECT_EQ(RunServerCommand({"settings", "--db", db, "current_category", "40"}, &out), 1);

  // A till folder that does not exist yet is made.
  const std::string cfg = dir_ + "/tills/front/orvc.cfg";
  ASSERT_EQ(RunServerCommand(
                {"till-config", "--db", db, "--server", "127.0.0.1:7200", "--out", cfg}, &out),
            0)
      << out;
  std::ifstream in(cfg, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The size must match before the memcpy below, which reads a whole record from these bytes. The
  // file is opened in binary mode so that no byte is translated.
  ASSERT_EQ(bytes.size(), sizeof(ParametersRecord));
  ParametersRecord rec;
  std::memcpy(&rec, bytes.data(), sizeof rec);
  EXPECT_NE(+rec.tillCounterDay, 0);  // a used file: the till goes online at its first start
  EXPECT_EQ(ReadText(rec.serverName), "127.0.0.1:7200");
  // The value stored as heading1 above arrives at index 0.
  EXPECT_EQ(ReadText(rec.headingLines[0]), "Tea Room");
  EXPECT_EQ(bytes.find("4321"), std::string::npos);  // no PINs in the till's file

  ASSERT_EQ(RunServerCommand({"transactions", "--db", db}, &out), 0);
  EXPECT_NE(out.find("0 transaction(s)"), std::string::npos);
  // No step made this file, so serve must end with a failure instead of starting on a new, empty
  // shop.
  EXPECT_NE(RunServerCommand({"serve", "--db", dir_ + "/missing.db"}, &out), 0);
  EXPECT_NE(out.find("no shop database"), std::string::npos) << out;
}

TEST_F(AdminCli, DemoShopHasEverythingTheTillShows) {
  std::string out;
  ASSERT_EQ(RunServerCommand({"demo", dir_ + "/demo"}, &out), 0) << out;
  // The two spaces on each side keep a number from matching inside a longer one, such as 1 in 10.
  for (int n = 1; n <= 5; ++n)
    EXPECT_NE(out.find("  " + std::to_string(n) + "  "), std::string::npos) << out;
  EXPECT_NE(RunServerCommand({"demo", dir_ + "/demo"}, &out), 0);  // never over an existing shop

  // The custom invoice and the custom receipt show each of their elements once: every row
  // setting is given, and no two of one area share a row. The invoice is one area; the
  // receipt has the rows above its items and those below them (counted from the last item).
  // (Receipt element 4 draws nothing; the extra text lines 19-21 are empty in the demo.)
  ASSERT_EQ(RunServerCommand({"settings", "--db", dir_ + "/demo/shop.db"}, &out), 0) << out;
  std::map<std::string, int> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find(' '));
    // Other output lines are passed over. atoi skips blanks after the equals sign and gives 0 for
    // text that is no number, which the row check below then reports.
    if (name.find("_row") != std::string::npos && line.find('=') != std::string::npos)
      rows[name] = std::atoi(line.c_str() + line.find('=') + 1);
  }
  const auto area = [](const std::string& name) -> std::string {
    if (name.rfind("custom_invoice_", 0) == 0) return "invoice";
    if (name.rfind("custom_receipt_", 0) != 0) return "";
    // Rows here count from the last item, so row 3 in this set and row 3 above the items are
    // different places and must not be taken for a clash.
    static const std::set<std::string> below = {"custom_receipt_row7",  "custom_receipt_row10",
                                                "custom_receipt_row11", "custom_receipt_row12",
                                                "custom_receipt_row13", "custom_receipt_row14",
                                                "custom_receipt_row17", "custom_receipt_row18",
                                                "custom_receipt_row22", "custom_receipt_note_row"};
    static const std::set<std::string> unused = {"custom_receipt_row4", "custom_receipt_row19",
                                                 "custom_receipt_row20", "custom_receipt_row21"};
    // Tested first, because these names would otherwise fall through to "above the items" and
    // upset its count.
    if (unused.count(name)) return "";
    return below.count(name) ? "receipt below the items" : "receipt above the items";
  };
  // Area, then row, then the setting that holds it.
  std::map<std::string, std::map<int, std::string>> taken;
  for (const auto& [name, row] : rows) {
    const std::string a = area(name);
    if (a.empty()) continue;
    EXPECT_GT(row, 0) << name << " is left out";
    // A row of 0 has been reported already; entering it would also report settings left out
    // together as sharing a row.
    if (row > 0) {
      // emplace keeps the first holder and returns false for a second one, so the message names
      // the later setting.
      EXPECT_TRUE(taken[a].emplace(row, name).second) << name << " shares row " << row;
    }
  }
  // The loop sees only settings that were printed; these totals catch one missing from the output
  // altogether.
  EXPECT_EQ(taken["invoice"].size(), 18u);
  EXPECT_EQ(taken["receipt above the items"].size(), 10u);
  EXPECT_EQ(taken["receipt below the items"].size(), 10u);

  auto c = Connection::open(dir_ + "/demo/shop.db", SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto items = AllItems(*c);
  ASSERT_TRUE(items.ok());
  EXPECT_GE(items->size(), 60u);
  std::set<int> categories;
  int weighed = 0, outOfStock = 0, alternateFree = 0;
  for (const ItemRow& i : *items) {
    categories.insert(i.category);
    weighed += i.weightPriced;
    outOfStock += i.stock == 0;
    alternateFree += i.alternateFree;
    EXPECT_FALSE(i.description.empty());
    EXPECT_FALSE(i.sku[0].empty());
    EXPECT_GT(i.retailPrice, 0);
    if (i.ownPicture) {
      EXPECT_TRUE(
          std::filesystem::exists(dir_ + "/demo/pictures/m" + std::to_string(i.number) + ".bmp"));
    }
  }
  EXPECT_EQ(categories.size(), 18u);
  EXPECT_GT(weighed, 0);
  EXPECT_GT(outOfStock, 0);
  EXPECT_GT(alternateFree, 0);
  for (int n = 1; n <= 24; ++n) {
    std::ifstream bmp(dir_ + "/demo/pictures/STOCK" + std::to_string(n) + ".bmp", std::ios::binary);
    // Zeroed, so a missing or empty picture file compares as two null characters and fails.
    char magic[2] = {};
    bmp.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM") << n;
  }
  auto customers = AllCustomers(*c);
  ASSERT_TRUE(customers.ok());
  EXPECT_EQ(customers->size(), 10u);
  int untaxed = 0;
  for (const CustomerRow& cu : *customers) {
    untaxed += cu.taxCode == 0;
    EXPECT_FALSE(cu.road.empty());
    EXPECT_GT(cu.creditLimit, 0);
  }
  EXPECT_EQ(untaxed, 1);
}

}  // namespace
}  // namespace orvo::testing
