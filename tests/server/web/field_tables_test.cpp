// The item field table is the one place a field is named: the SQL texts, the CSV file and the
// web form follow a change of it, and both databases' schemas hold every column it names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "csv/shop_csv.h"
#include "pg_test_server.h"
#include "shop/customer_fields.h"
#include "shop/item_fields.h"
#include "shop/item_store.h"
#include "shop/operator_store.h"
#include "shop/retired_item_store.h"
#include "shop/till_store.h"
#include "shop/transaction_fields.h"
#include "shop/web_user_store.h"
#include "store/connection.h"
#include "store/query_rows.h"
#include "web/views.h"

namespace orvo {
namespace {

// One entry of the table changed: the order code becomes a supplier code of at most 12
// characters. Nothing else is touched.
FieldTable<ItemRow> RenamedOrderCode() {
  FieldTable<ItemRow> table = ItemFields();
  for (auto& f : table) {
    if (std::string(f.name) != "order_code") continue;
    f.name = "supplier_code";
    f.column = "supplier_code";
    f.label = "Supplier code";
    f.hi = 12;
  }
  return table;
}

TEST(ItemFieldTable, OneChangeRenamesTheSqlColumnTheCsvHeaderAndTheWebCaptionTogether) {
  const FieldTable<ItemRow> table = RenamedOrderCode();
  const auto cols = FieldColumns(table);

  // SQL: the select list and the written columns.
  const std::string select = ItemSelectSql(table), values = ItemValuesSql(table);
  EXPECT_NE(select.find("i.supplier_code"), std::string::npos) << select;
  EXPECT_EQ(select.find("i.order_code,"), std::string::npos) << select;
  EXPECT_NE(values.find("supplier_code"), std::string::npos) << values;
  EXPECT_EQ(values.find(" order_code,"), std::string::npos) << values;

  // CSV: the export's header, and the import reads the new header with the new width.
  ItemRow r;
  r.number = 7;
  r.description = "Nails";
  r.orderCode = "NL-7";
  const std::string csv = ItemsToCsv({r}, cols);
  const std::string header = csv.substr(0, csv.find('\n'));
  EXPECT_NE(header.find(",supplier_code,"), std::string::npos) << header;
  EXPECT_EQ(header.find("order_code"), std::string::npos) << header;
  auto back = ParseItemsCsv(csv, cols);
  ASSERT_TRUE(back.ok()) << back.status().message();
  EXPECT_EQ(back->at(0).orderCode, "NL-7");
  auto tooLong = ParseItemsCsv("number,description,supplier_code\n8,Screws,ABCDEFGHIJKLM\n", cols);
  ASSERT_FALSE(tooLong.ok());
  EXPECT_NE(tooLong.status().message().find("field \"supplier_code\": longer than 12 characters"),
            std::string::npos)
      << tooLong.status().message();
  // The shipped table still reads and writes the order code as ever.
  EXPECT_NE(ItemsToCsv({r}).find(",order_code,"), std::string::npos);

  // Web: the form's field and caption, with the new width.
  web::ItemEditView v;
  v.isNew = true;
  v.shown = r;
  const std::string page = web::RenderItemEdit(v, "token", cols);
  EXPECT_NE(page.find("Supplier code (12)"), std::string::npos) << page;
  EXPECT_NE(page.find("name=\"supplier_code\""), std::string::npos);
  EXPECT_EQ(page.find("Order code"), std::string::npos);
  EXPECT_NE(web::RenderItemEdit(v, "token").find("Order code (39)"), std::string::npos);
}

// The change log's table drives its texts and its page: one entry renamed and captioned anew
// changes both, and the keyword column is quoted for both dialects wherever it is named.
TEST(WebChangeFieldTable, OneChangeRenamesTheSqlColumnAndThePageCaptionTogether) {
  FieldTable<WebChangeRow> table = WebChangeFields();
  for (auto& f : table) {
    if (std::string(f.name) != "what") continue;
    f.column = "detail";
    f.label = "Change made";
  }
  const std::string insert = WebChangeInsertSql(table), select = WebChangeSelectSql(table);
  for (const std::string& sql : {insert, select}) {
    EXPECT_NE(sql.find("detail"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("what"), std::string::npos) << sql;
    EXPECT_NE(sql.find("\"user\""), std::string::npos) << sql;
    EXPECT_EQ(sql.find(" user"), std::string::npos) << sql;
  }
  EXPECT_NE(WebChangeSelectSql(WebChangeFields()).find("web_changes.what AS what"),
            std::string::npos);

  const std::vector<WebChangeRow> rows = {{"2027-01-03T09:00:00Z", "owner", "item 4 <price>"}};
  const std::string page = web::RenderChanges(rows, table);
  EXPECT_NE(page.find("<th>Change made</th>"), std::string::npos) << page;
  EXPECT_EQ(page.find("<th>Change</th>"), std::string::npos) << page;
  EXPECT_NE(page.find("<td>item 4 &lt;price&gt;</td>"), std::string::npos) << page;
  const std::string shipped = web::RenderChanges(rows);
  EXPECT_NE(shipped.find("<th>When (UTC)</th><th>User</th><th>Change</th>"), std::string::npos)
      << shipped;
}

// On the PostgreSQL backend (ORVO_TEST_BACKEND=postgres) the shop is a new database there.
class ShopSchema : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("orvo-fields-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    target_ = (dir_ / "shop.db").string();
    if (testing::PostgresBackend()) {
      testing::PgTestServer& pg = testing::PgTestServer::Get();
      if (!pg.up()) GTEST_SKIP() << pg.why();
      target_ = pg.createDatabase();
      ASSERT_FALSE(target_.empty());
    }
    auto c = Connection::open(target_, SqliteDb::Mode::kCreate);
    ASSERT_TRUE(c.ok()) << c.status().message();
    ASSERT_EQ(c->postgres(), testing::PostgresBackend());
    db_ = std::make_unique<Connection>(std::move(c).value());
  }
  void TearDown() override {
    db_.reset();
    if (testing::PostgresBackend() && !target_.empty())
      testing::PgTestServer::Get().dropDatabase(target_);
    std::filesystem::remove_all(dir_);
  }
  // Column name to its type as the dialect writes it.
  std::map<std::string, std::string> columns(const char* table) {
    auto s = db_->stmt("SELECT name, upper(type) FROM pragma_table_info(?1)",
                       "SELECT column_name, data_type FROM information_schema.columns "
                       "WHERE table_schema = current_schema() AND table_name = ?1");
    EXPECT_TRUE(s.ok());
    if (!s.ok()) return {};
    (*s)->bind(1, table);
    auto out = RowsAsMap<std::string, std::string>(**s);
    EXPECT_TRUE(out.ok()) << out.status().message();
    return out.ok() ? *out : std::map<std::string, std::string>();
  }
  // Every field of `table` is a column of `own` (or of `other`) of the field's type.
  template <typename Row>
  void expectColumns(const FieldTable<Row>& table, const char* own, const char* other = nullptr) {
    const auto ownColumns = columns(own);
    const auto otherColumns = other ? columns(other) : std::map<std::string, std::string>();
    ASSERT_FALSE(ownColumns.empty()) << own;
    for (const auto& f : table) {
      const auto& where = f.ownTable ? ownColumns : otherColumns;
      auto it = where.find(f.column);
      ASSERT_NE(it, where.end()) << f.column << " is not in " << (f.ownTable ? own : other);
      EXPECT_EQ(it->second, SqlType(f, db_->postgres())) << f.column;
    }
  }
  std::filesystem::path dir_;
  std::string target_;
  std::unique_ptr<Connection> db_;
};

TEST_F(ShopSchema, HoldsEveryColumnOfTheFieldTablesWithTheirTypes) {
  expectColumns(ItemFields(), "items", "item_stock");
  expectColumns(CustomerFields(), "customers");
  expectColumns(WebUserFields(), "web_users");
  expectColumns(OperatorFields(), "operators");
  expectColumns(TransactionFields(), "transactions");
  expectColumns(TransactionLineFields(), "transaction_lines");
  expectColumns(WebChangeFields(), "web_changes");
  expectColumns(TillFields(), "tills");
  expectColumns(RetiredItemFields(), "retired_items");
  // And a real row goes through the texts made from the table.
  ItemRow r;
  r.number = 42;
  r.description = "Glue";
  r.sku[2] = "G-3";
  r.orderCode = "GL";
  r.retailPrice = 2.5;
  r.stock = -3;
  r.ownPicture = true;
  r.notes = "kept cool";
  ASSERT_TRUE(UpsertItem(*db_, r).ok());
  auto back = ItemByNumber(*db_, 42);
  ASSERT_TRUE(back.ok()) << back.status().message();
  ASSERT_TRUE(back->has_value());
  EXPECT_EQ(ItemsToCsv({**back}), ItemsToCsv({r}));

  // Rows are read by the result's column names: the same row selected with its columns in
  // the reverse order (and one more column in front) reads the same.
  std::string reversed = "SELECT 7 AS unrelated";
  const auto& fields = ItemFields();
  for (auto f = fields.rbegin(); f != fields.rend(); ++f)
    reversed += std::string(", ") + (f->ownTable ? "i." : "s.") + f->column + " AS " + f->column;
  reversed += " FROM items i JOIN item_stock s ON s.number = i.number WHERE i.number = 42";
  auto q = db_->stmt(reversed.c_str());
  ASSERT_TRUE(q.ok()) << q.status().message();
  ASSERT_TRUE((*q)->step()) << (*q)->status().message();
  const ItemRow again = ReadItemFields(**q);
  (*q)->reset();
  EXPECT_EQ(ItemsToCsv({again}), ItemsToCsv({r}));
}

// The change log, the tills and the retired items through the texts their tables make, on
// either dialect: the quoted user columns, and a till enrolled again after its revocation is
// active again.
TEST_F(ShopSchema, ChangeLogTillsAndRetiredItemsGoThroughTheTextsOfTheirTables) {
  ASSERT_TRUE(AppendWebChange(*db_, {"2027-01-03T09:00:00Z", "owner", "item 4 price"}).ok());
  ASSERT_TRUE(AppendWebChange(*db_, {"2027-01-03T09:05:00Z", "clerk", "stock of item 4"}).ok());
  auto changes = RecentWebChanges(*db_, 10);
  ASSERT_TRUE(changes.ok()) << changes.status().message();
  ASSERT_EQ(changes->size(), 2u);
  EXPECT_EQ(changes->at(0).at, "2027-01-03T09:05:00Z");
  EXPECT_EQ(changes->at(0).user, "clerk");
  EXPECT_EQ(changes->at(1).what, "item 4 price");

  ASSERT_TRUE(PutTill(*db_, {"till-1", "ab12", "2027-01-03T08:00:00Z", ""}).ok());
  ASSERT_TRUE(PutTill(*db_, {"till-2", "cd34", "2027-01-03T08:01:00Z", ""}).ok());
  ASSERT_TRUE(RevokeTill(*db_, "till-1", "2027-01-03T10:00:00Z").ok());
  auto all = AllTills(*db_);
  ASSERT_TRUE(all.ok()) << all.status().message();
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ(all->at(0).name, "till-1");
  EXPECT_EQ(all->at(0).revoked, "2027-01-03T10:00:00Z");
  EXPECT_EQ(all->at(1).fingerprint, "cd34");
  EXPECT_EQ(all->at(1).revoked, "");
  auto active = ActiveTills(*db_);
  ASSERT_TRUE(active.ok());
  EXPECT_EQ(active->count("till-1"), 0u);

  ASSERT_TRUE(PutTill(*db_, {"till-1", "ef56", "2027-01-03T11:00:00Z", ""}).ok());
  all = AllTills(*db_);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->at(0).fingerprint, "ef56");
  EXPECT_EQ(all->at(0).enrolled, "2027-01-03T11:00:00Z");
  EXPECT_EQ(all->at(0).revoked, "");
  active = ActiveTills(*db_);
  ASSERT_TRUE(active.ok());
  EXPECT_EQ(active->at("till-1"), "ef56");

  ItemRow item;
  item.number = 9;
  item.description = "Old stock";
  ASSERT_TRUE(UpsertItem(*db_, item).ok());
  ASSERT_TRUE(RetireItem(*db_, {9, "2027-01-03T12:00:00Z", "manager", "Old stock", -2,
                                "number,description\n9,Old stock\n"})
                  .ok());
  auto retired = RetiredItems(*db_, 10);
  ASSERT_TRUE(retired.ok()) << retired.status().message();
  ASSERT_EQ(retired->size(), 1u);
  EXPECT_EQ(retired->at(0).user, "manager");
  EXPECT_EQ(retired->at(0).stock, -2);
  EXPECT_EQ(retired->at(0).csv, "number,description\n9,Old stock\n");
  auto one = RetiredItemByNumber(*db_, 9);
  ASSERT_TRUE(one.ok() && one->has_value());
  EXPECT_EQ((*one)->retiredAt, "2027-01-03T12:00:00Z");
  auto gone = ItemByNumber(*db_, 9);
  ASSERT_TRUE(gone.ok());
  EXPECT_FALSE(gone->has_value());
}

}  // namespace
}  // namespace orvo
