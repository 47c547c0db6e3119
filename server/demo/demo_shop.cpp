// Demo data: the items, customers, operators and settings of a small general store.
#include "demo/demo_shop.h"

#include <sodium.h>

#include <cstring>
#include <filesystem>

#include "admin/shop_admin.h"
#include "admin/shop_tls.h"
#include "demo/bmp_writer.h"
#include "shop/customer_store.h"
#include "shop/item_store.h"
#include "shop/operator_store.h"
#include "shop/pin_vault.h"
#include "shop/settings_store.h"

namespace orvo {
namespace {

// One row of the item table below. It holds just what differs from item to item; MakeDemoShop
// derives the number, trade and cost prices, SKUs, order code and pictures from the row's position
// and its retail price.
struct DemoItem {
  const char* description;
  double price;
  int taxCode;
  int stock;
  bool weightPriced;
  bool alternateFree;
};

// Four items for each category 0-17, in category order.
constexpr DemoItem kItems[18][4] = {
    {{"Gin London Dry 70cl", 21.50, 1, 12, false, false},
     {"Whisky Single Malt 70cl", 34.00, 1, 0, false, false},
     {"Vodka 70cl", 17.99, 1, 9, false, false},
     {"Rum Dark 70cl", 19.50, 1, 6, false, false}},
    {{"Pale Ale 500ml", 2.20, 1, 48, false, false},
     {"Lager 4x440ml", 4.75, 1, 30, false, false},
     {"Stout 500ml", 2.40, 1, 24, false, false},
     {"Cider 500ml", 2.10, 1, 36, false, false}},
    {{"Cookbook Family Meals", 14.99, 0, 5, false, false},
     {"Road Atlas", 9.99, 0, 7, false, false},
     {"Crossword Puzzles", 3.99, 0, 20, false, false},
     {"Children's Picture Book", 6.99, 0, 8, false, false}},
    {{"Baked Beans 415g", 0.85, 0, 120, false, false},
     {"Chopped Tomatoes 400g", 0.65, 0, 90, false, false},
     {"Sweetcorn 326g", 0.90, 0, 60, false, false},
     {"Tuna Chunks 145g", 1.35, 0, 75, false, false}},
    {{"Birthday Card", 2.50, 1, 40, false, false},
     {"Thank You Card", 1.95, 1, 25, false, false},
     {"Wedding Card", 3.25, 1, 15, false, false},
     {"Gift Wrap Roll", 1.50, 1, 30, false, false}},
    {{"Ground Coffee 227g", 3.80, 0, 35, false, false},
     {"Coffee Beans 1kg", 12.50, 0, 10, false, false},
     {"Instant Coffee 200g", 5.25, 0, 22, false, false},
     {"Coffee Pods x10", 3.50, 0, 40, false, true}},
    {{"Ham Sliced per 100g", 1.60, 0, 5000, true, false},
     {"Cheddar per 100g", 1.10, 0, 8000, true, false},
     {"Olives per 100g", 1.45, 0, 3000, true, false},
     {"Salami per 100g", 2.20, 0, 2500, true, false}},
    {{"Orange Juice 1l", 1.40, 2, 50, false, false},
     {"Sparkling Water 1.5l", 0.75, 2, 80, false, false},
     {"Cola 2l", 1.85, 2, 60, false, false},
     {"Lemonade 2l", 1.20, 2, 45, false, true}},
    {{"Nature Documentary DVD", 9.99, 1, 6, false, false},
     {"Comedy Classics DVD", 7.99, 1, 4, false, false},
     {"Cartoon Favourites DVD", 5.99, 1, 9, false, false},
     {"Concert Live Blu-ray", 12.99, 1, 0, false, false}},
    {{"Garden Peas 900g", 1.60, 0, 40, false, false},
     {"Vanilla Ice Cream 1l", 2.75, 0, 25, false, false},
     {"Fish Fingers x10", 2.20, 0, 30, false, true},
     {"Pizza Margherita", 2.90, 0, 18, false, false}},
    {{"Apples per 100g", 0.25, 0, 20000, true, false},
     {"Bananas per 100g", 0.18, 0, 15000, true, false},
     {"Grapes per 100g", 0.45, 0, 6000, true, false},
     {"Pineapple each", 1.50, 0, 0, false, false}},
    {{"Hammer Claw 16oz", 8.99, 1, 8, false, false},
     {"Screwdriver Set", 6.50, 1, 10, false, false},
     {"Wood Screws x100", 3.20, 1, 25, false, false},
     {"Duct Tape 50m", 4.10, 1, 14, false, false}},
    {{"AA Batteries x4", 3.99, 1, 50, false, false},
     {"Light Bulb LED", 2.99, 1, 30, false, false},
     {"Umbrella Compact", 7.50, 1, 12, false, false},
     {"Carrier Bag", 0.10, 0, 500, false, false}},
    {{"Daily Newspaper", 1.20, 0, 30, false, false},
     {"Notebook A5", 1.99, 1, 40, false, false},
     {"Envelopes x50", 2.49, 1, 20, false, false},
     {"Printer Paper A4", 4.99, 1, 15, false, false}},
    {{"Popcorn Sweet 100g", 1.25, 1, 30, false, false},
     {"Popcorn Salted 100g", 1.25, 1, 30, false, false},
     {"Crisps Multipack", 2.30, 1, 25, false, false},
     {"Tortilla Chips 200g", 1.60, 1, 20, false, false}},
    {{"English Breakfast x80", 2.90, 0, 30, false, false},
     {"Earl Grey x50", 2.40, 0, 20, false, false},
     {"Green Tea x40", 2.10, 0, 15, false, false},
     {"Peppermint Tea x20", 1.80, 0, 12, false, false}},
    {{"Chocolate Bar 100g", 1.10, 1, 60, false, true},
     {"Fruit Gums 150g", 0.99, 1, 40, false, false},
     {"Toffee Bag 200g", 1.75, 1, 25, false, false},
     {"Mints Roll", 0.60, 1, 80, false, false}},
    {{"Red Wine Merlot 75cl", 7.99, 1, 24, false, false},
     {"White Wine Chardonnay", 8.49, 1, 18, false, false},
     {"Rosé Wine 75cl", 6.99, 1, 12, false, false},
     {"Prosecco 75cl", 10.99, 1, 0, false, false}},
};

// Indexed by category, so the order must match the rows of kItems. Each code labels the category's
// stock picture and its first item's own picture, and starts the second SKU and the order code of
// its four items.
constexpr const char* kCodes[18] = {"ALC", "BEE", "BOO", "CAN", "CAR", "COF", "DEL", "DRI", "DVD",
                                    "FRO", "FRU", "HAR", "MSC", "PAP", "POP", "TEA", "SWE", "WIN"};
// Labels of stock pictures 19 to 24, which belong to no category. At the scale Tile uses for
// these, five letters are the most that fit between the borders.
constexpr const char* kExtraPictures[6] = {"SALE", "NEW", "OFFER", "GIFT", "LOCAL", "ECO"};

// Picks a tile colour; the index must not be negative. It wraps after twelve entries, so stock
// pictures 1 and 13 share a colour and are told apart by their labels.
constexpr Rgb24 Hue(int i) {
  constexpr Rgb24 kPalette[12] = {{231, 76, 60},  {230, 126, 34}, {241, 196, 15}, {46, 204, 113},
                                  {26, 188, 156}, {52, 152, 219}, {155, 89, 182}, {52, 73, 94},
                                  {211, 84, 0},   {39, 174, 96},  {41, 128, 185}, {142, 68, 173}};
  return kPalette[i % 12];
}

// Draws one square picture and returns it as BMP bytes. An empty `bottom` means there is no lower
// label, which also moves and enlarges the disc. Later calls paint over earlier ones, so the order
// runs from border to background to disc to text.
std::vector<std::uint8_t> Tile(int size, Rgb24 colour, const std::string& top,
                               const std::string& bottom) {
  const Rgb24 white{255, 255, 255}, dark{30, 30, 30};
  Picture p(size, size, white);
  p.fill(0, 0, size, size, dark);
  // Filling all but two pixels on each side leaves the dark fill beneath showing as a border: a
  // 64-pixel tile gets a 60-pixel coloured square.
  p.fill(2, 2, size - 4, size - 4, colour);
  // A labelled tile keeps its disc clear of the label at the bottom.
  if (bottom.empty()) {
    // For size 64 the disc is centred at (32, 40) with radius 12, so its top edge at 28 stays
    // below the label, which ends near 19.
    p.disc(size / 2, size / 2 + size / 8, size / 5, white);
  } else {
    // For size 48 the centre is (24, 25) and the radius 6, so the disc ends near 31 and the lower
    // label starts at 37.
    p.disc(size / 2, size / 2 + 1, size / 7, white);
  }
  // The 64-pixel stock tiles get double-size letters, the 48-pixel item tiles single-size ones.
  const int scale = size >= 64 ? 2 : 1;
  // Half of the space left over goes before the text, which centres it. "ALC" at scale 2 is 3 * 6
  // * 2 - 2 = 34 pixels wide, so it starts at (64 - 34) / 2 = 15; "OFFER" is 58 wide and starts at
  // 3, just inside the border.
  p.text((size - Picture::textWidth(top, scale)) / 2, 5, top, scale, white);
  if (!bottom.empty()) {
    // The font is 7 dots high, so starting 11 pixels above the lower edge leaves 4 pixels below
    // the label, 2 of them border.
    p.text((size - Picture::textWidth(bottom, 1)) / 2, size - 11, bottom, 1, dark);
  }
  return p.bmp();
}

// One row of the customer table below. The single address serves as both the billing and the
// shipping address, and an empty contact means none is given.
struct DemoCustomer {
  const char *name, *road, *area, *town, *post, *phone, *contact;
  double limit, balance;
  int terms;
  int taxCode;
};

// The position gives the customer number, 1 to 10. Adding or removing a row also means changing
// the next_customer value in MakeDemoShop, which is written as a plain number there.
constexpr DemoCustomer kCustomers[10] = {
    {"ACME BUILDERS LTD", "4 QUARRY LANE", "NORTHSIDE", "MILLTOWN", "MT1 4QL", "01234 100200",
     "JOHN STONE", 5000, 420.50, 4, 1},
    {"BAKER JANE", "17 ELM ROAD", "WESTFIELD", "MILLTOWN", "MT2 7ER", "01234 555123", "", 500, 0, 1,
     1},
    {"CORNER CAFE", "1 MARKET SQUARE", "TOWN CENTRE", "MILLTOWN", "MT1 1MS", "01234 222333",
     "ANNA CORNER", 2000, 156.20, 3, 1},
    {"DAVIES PETER", "88 HILL VIEW", "UPPER GREEN", "BROOKVILLE", "BV3 8HV", "01235 404040", "",
     750, 35.00, 2, 1},
    {"EVANS & SONS", "UNIT 5 MILL ESTATE", "RIVERSIDE", "MILLTOWN", "MT4 5ME", "01234 909090",
     "GARETH EVANS", 3000, 980.00, 5, 1},
    {"FOSTER MARY", "3 CHURCH WALK", "OLD TOWN", "MILLTOWN", "MT1 3CW", "01234 777888", "", 300, 0,
     1, 1},
    {"GREEN GROCERS CO", "22 STATION ROAD", "EASTGATE", "BROOKVILLE", "BV1 2SR", "01235 616161",
     "TOM GREEN", 2500, 0, 6, 1},
    {"HUGHES ROBERT", "9 MEADOW CLOSE", "SOUTHBANK", "MILLTOWN", "MT3 9MC", "01234 313131", "",
     1000, 12.75, 2, 1},
    {"ST MARY'S CHARITY", "THE VESTRY", "OLD TOWN", "MILLTOWN", "MT1 3SM", "01234 121212",
     "REV. CLARKE", 1500, 60.00, 4, 0},
    {"TAYLOR SUSAN", "41 PARK AVENUE", "NORTHSIDE", "MILLTOWN", "MT1 4PA", "01234 464646", "", 800,
     0, 3, 1},
};

// Names and values are both texts, numbers included, and MakeDemoShop stores them in this order.
constexpr std::pair<const char*, const char*> kSettings[] = {
    {"heading1", "Orvo Demo Shop"},
    {"heading2", "12 High Street"},
    {"heading3", "Milltown MT1 2AB"},
    {"heading4", "Tel 01234 567890"},
    {"heading6", "VAT No 123 4567 89"},
    {"currency_symbol", "£"},
    {"tax1_name", "VAT"},
    {"tax1_rate", "2000"},
    {"current_category", "18"},
    {"receipt_footer", "Thank you for shopping with us!"},
    // A custom invoice that shows each of its elements once, in a frame with the barcode and
    // signature block at the foot (no letterhead: the demo has no logo).
    {"custom_invoice_row0", "6"},
    {"custom_invoice_row1", "7"},
    {"custom_invoice_row2", "8"},
    {"custom_invoice_row3", "9"},
    {"custom_invoice_row5", "10"},
    {"custom_invoice_number_row", "13"},
    {"custom_invoice_time_row", "15"},
    {"custom_invoice_associate_row", "16"},
    {"custom_invoice_table_row", "19"},
    {"custom_invoice_net_total_row", "44"},
    {"custom_invoice_tax_row", "45"},
    {"custom_invoice_discount_row", "47"},
    {"custom_invoice_total_row", "48"},
    {"custom_invoice_note_row", "51"},
    {"custom_invoice_customer_id_row", "53"},
    {"custom_invoice_customer_row", "54"},
    {"custom_invoice_terms_row", "60"},
    {"custom_invoice_balance_row", "61"},
    {"custom_invoice_barcode", "2"},
    {"custom_invoice_frame", "2"},
    // A custom receipt with every element that has a text, each on its own row. Above the
    // items (rows from the top): the headings, time and date, operator, receipt number and the
    // customer of a sale on account; below them (rows from the last item): the totals and
    // taxes, the payment, tendered and change, the note and the footer.
    {"custom_receipt_row0", "1"},
    {"custom_receipt_row1", "2"},
    {"custom_receipt_row2", "3"},
    {"custom_receipt_row3", "4"},
    {"custom_receipt_row5", "5"},
    {"custom_receipt_row6", "7"},
    {"custom_receipt_row15", "8"},
    {"custom_receipt_row16", "9"},
    {"custom_receipt_row8", "10"},
    {"custom_receipt_row9", "11"},
    {"custom_receipt_row10", "1"},
    {"custom_receipt_row11", "2"},
    {"custom_receipt_row12", "3"},
    {"custom_receipt_row13", "4"},
    {"custom_receipt_row14", "6"},
    {"custom_receipt_row22", "7"},
    {"custom_receipt_row17", "8"},
    {"custom_receipt_row18", "9"},
    {"custom_receipt_note_row", "11"},
    {"custom_receipt_row7", "13"},
};

// The operator's number is the position plus one, so Administrator is operator 1. The loop that
// stores them runs to a fixed 5 and must change along with this table.
constexpr const char* kOperatorNames[5] = {"Administrator", "Manager", "Alice", "Bob", "Carol"};

Status WriteFile(const std::string& path, const std::vector<std::uint8_t>& data) {
  return WriteFileAtomically(path, data.data(), data.size());
}

}  // namespace

// Builds the shop in steps that depend on each other: folders, database, TLS files, connection and
// PIN vault, stock pictures, then the rows in one transaction. The first failing step ends the
// work with its status. Pictures already written are not removed then, as they lie outside the
// transaction.
Result<DemoShop> MakeDemoShop(const std::string& dir) {
  // libsodium must be initialised before the PINs are drawn below. A result of 1 means it was
  // already initialised, which is fine, so just negative values count as failure.
  if (sodium_init() < 0) return Status::IoError("cannot initialise libsodium");
  DemoShop demo;
  demo.database = dir + "/shop.db";
  demo.pictureFolder = dir + "/pictures";
  std::error_code ec;
  // Creates `dir` as well, being the parent, so the database can be placed in it next. Folders
  // that exist already are no error, and the error_code form reports failures without throwing.
  std::filesystem::create_directories(demo.pictureFolder, ec);
  if (ec) return Status::IoError("cannot make folder " + demo.pictureFolder + ": " + ec.message());
  if (Status s = CreateShop(demo.database); !s.ok()) return s;
  if (Status s = CreateShopTls(demo.database); !s.ok()) return s;
  auto c = Connection::open(demo.database, SqliteDb::Mode::kReadWrite);
  if (!c.ok()) return c.status();
  // The vault's key path is derived from the database path. It is opened early so that a key
  // problem shows before any picture or row is written; PutOperator needs it at the end.
  auto vault = PinVault::open(PinVault::keyPathFor(demo.database), false);
  if (!vault.ok()) return vault.status();

  // Stock pictures: one per category, then six general ones.
  for (int n = 1; n <= 24; ++n) {
    // Picture numbers start at 1 and the tables at 0: picture 1 takes kCodes[0], "ALC", picture 18
    // takes "WIN", and picture 19 takes kExtraPictures[0], "SALE".
    const std::string label = n <= 18 ? kCodes[n - 1] : kExtraPictures[n - 19];
    const std::string path = demo.pictureFolder + "/STOCK" + std::to_string(n) + ".bmp";
    if (Status s = WriteFile(path, Tile(64, Hue(n), label, "")); !s.ok()) return s;
    ++demo.pictures;
  }

  // Items, customers, the counter, settings and operators are written under this one transaction,
  // and each error return below leaves before the commit.
  Transaction txn(c->db());
  if (Status s = txn.begin(); !s.ok()) return s;
  for (int cat = 0; cat < 18; ++cat) {
    for (int k = 0; k < 4; ++k) {
      const DemoItem& d = kItems[cat][k];
      ItemRow item;
      // The category forms the hundreds and the position the units: the first gin is 101 and the
      // last wine 1804. Numbers stay unique as long as a category has fewer than 100 items.
      item.number = (cat + 1) * 100 + k + 1;
      item.description = d.description;
      item.category = cat;
      item.retailPrice = d.price;
      // Trade price is 85% and cost price 60% of retail, rounded to whole pence. Multiplying by 85
      // gives pence directly, and adding 0.5 before the cut rounds half up: 21.50 * 85 = 1827.5
      // becomes 1828, or 18.28. This works for prices that are not negative.
      item.tradePrice = static_cast<double>(static_cast<long long>(d.price * 85.0 + 0.5)) / 100.0;
      item.costPrice = static_cast<double>(static_cast<long long>(d.price * 60.0 + 0.5)) / 100.0;
      item.taxCode = d.taxCode;
      item.stock = d.stock;
      item.weightPriced = d.weightPriced;
      // Goes with the tables' "per 100g" prices: the price of a weighed item is for a weight of
      // 100.
      item.weight = d.weightPriced ? 100 : 0;
      item.alternateFree = d.alternateFree;
      char sku[24];
      // Ten digits: item 101 of category 0 gives "5012000101", item 1804 of category 17 gives
      // "5013701804". Both parts are padded with zeros, so the length stays the same.
      std::snprintf(sku, sizeof sku, "50%03d%05lld", 120 + cat,
                    static_cast<long long>(item.number));
      item.sku[0] = sku;
      // The second SKU counts within the category, from "ALC01" to "ALC04".
      std::snprintf(sku, sizeof sku, "%s%02d", kCodes[cat], k + 1);
      item.sku[1] = sku;
      // The order code carries the full item number, as in "ALC-101". The width of 3 is a minimum,
      // so "WIN-1804" is not cut.
      std::snprintf(sku, sizeof sku, "%s-%03lld", kCodes[cat], static_cast<long long>(item.number));
      item.orderCode = sku;
      item.restockLevel = 5;
      item.minOrder = 1;
      item.orderQuantity = 12;
      item.deliveryLead = 3;
      // Must match the n in the STOCKn.bmp names written above, where category 0 has picture 1.
      item.stockPicture = cat + 1;
      item.ownPicture = k == 0;  // the first item of each category has its own picture
      item.dateAdded = "01/03/2026";
      item.notes = d.weightPriced ? "Price per 100 g; weigh at the till" : "";
      if (item.ownPicture) {
        const std::string path = demo.pictureFolder + "/m" + std::to_string(item.number) + ".bmp";
        // The hue is offset by 5, while the category's stock picture uses cat + 1, so the two
        // never share a colour. The item number is the lower label, which tells this tile from
        // other pictures.
        if (Status s =
                WriteFile(path, Tile(48, Hue(cat + 5), kCodes[cat], std::to_string(item.number)));
            !s.ok()) {
          return s;
        }
        ++demo.pictures;
      }
      // The picture file is written before its row, so a failed write ends the work without
      // storing an item that lacks its picture.
      if (Status s = UpsertItem(*c, item); !s.ok()) return s;
      ++demo.items;
    }
  }
  for (std::size_t i = 0; i < std::size(kCustomers); ++i) {
    const DemoCustomer& d = kCustomers[i];
    CustomerRow cu;
    cu.number = static_cast<std::int64_t>(i) + 1;
    cu.name = d.name;
    cu.road = d.road;
    cu.area = d.area;
    cu.town = d.town;
    cu.postCode = d.post;
    cu.telephone = d.phone;
    cu.contact = d.contact;
    cu.shipName = d.name;
    cu.shipRoad = d.road;
    cu.shipTown = d.town;
    cu.shipPostCode = d.post;
    cu.creditLimit = d.limit;
    cu.balance = d.balance;
    cu.terms = d.terms;
    cu.taxCode = d.taxCode;
    cu.origination = "01/03/2026";
    // In the table just the charity, customer 9, has tax code 0; the comment explains why.
    cu.comment = d.taxCode == 0 ? "REGISTERED CHARITY - NO TAX" : "";
    if (Status s = UpsertCustomer(*c, cu); !s.ok()) return s;
    ++demo.customers;
  }
  // One above the highest customer number stored by the loop, so that number 11 is the next free
  // one.
  if (Status s = PutCounter(*c, "next_customer", 11); !s.ok()) return s;
  for (const auto& [name, value] : kSettings) {
    if (Status s = PutSetting(*c, name, value); !s.ok()) return s;
  }
  for (int n = 1; n <= 5; ++n) {
    OperatorRow op;
    op.number = n;
    op.name = kOperatorNames[n - 1];
    // The draw gives 0 to 8999, so a PIN lies between 1000 and 9999 and has four digits with no
    // leading zero. It differs from run to run, so no fixed PIN is part of the demo data.
    op.pin = std::to_string(1000 + randombytes_uniform(9000));
    if (Status s = PutOperator(*c, *vault, op); !s.ok()) return s;
    // The caller learns the drawn PINs from this list; they are not derived from anything and
    // cannot be worked out again.
    demo.operators.push_back(op);
  }
  // The result is handed out only after the commit succeeds, so its counts describe stored rows.
  if (Status s = txn.commit(); !s.ok()) return s;
  return demo;
}

}  // namespace orvo
