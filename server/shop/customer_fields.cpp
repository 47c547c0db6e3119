// The customer fields: SQL column, CSV column and limits of each, written once.
#include "shop/customer_fields.h"

namespace orvo {
namespace {

using C = CustomerRow;
using K = FieldKind;

// A text of at most `width` characters; the form's caption is its name.
template <auto M>
RowField<C> Text(const char* name, const char* column, std::int64_t width) {
  return {name, column, K::kText, 0, width, nullptr, true, true, Member<M>()};
}

// A card number: a clear text in the CSV file and the form, sealed in the database.
template <std::string C::*M, std::vector<std::uint8_t> C::*S>
RowField<C> Card(const char* name) {
  RowField<C> f = Text<M>(name, name, 39);
  f.access.sealed = [](C& r) -> std::vector<std::uint8_t>& { return r.*S; };
  f.access.getSealed = [](const C& r) -> const std::vector<std::uint8_t>& { return r.*S; };
  return f;
}

template <auto M>
RowField<C> Whole(const char* name, const char* column, std::int64_t lo, std::int64_t hi) {
  return {name, column, K::kWhole, lo, hi, nullptr, true, true, Member<M>()};
}

// `lo` below zero: the amount may be negative.
template <auto M>
RowField<C> Money(const char* name, std::int64_t lo) {
  return {name, name, K::kMoney, lo, 0, nullptr, true, true, Member<M>()};
}

// The account's figures: the server's own (sales, refunds and payments move them). Files
// carry them; a form shows them and never changes them.
RowField<C> Account(RowField<C> f) {
  f.editable = false;
  return f;
}

}  // namespace

const FieldTable<CustomerRow>& CustomerFields() {
  // Texts are bounded by the till's record fields (their size less the NUL).
  static const FieldTable<C> table = {
      {"number", "number", K::kWhole, 1, 100000000000000000, "Number", true, true,
       Member<&C::number>()},
      Text<&C::name>("name", "name", 29),
      Text<&C::road>("road", "road", 29),
      Text<&C::area>("area", "area", 29),
      Text<&C::town>("town", "town", 29),
      Text<&C::postCode>("post_code", "post_code", 9),
      Text<&C::telephone>("telephone", "telephone", 19),
      Text<&C::extension>("extension", "extension", 19),
      Text<&C::telephone2>("telephone2", "telephone2", 19),
      Text<&C::fax>("fax", "fax", 19),
      Text<&C::email>("email", "email", 39),
      Text<&C::contact>("contact", "contact", 59),
      Text<&C::shipName>("ship_name", "ship_name", 59),
      Text<&C::shipRoad>("ship_road", "ship_road", 29),
      Text<&C::shipArea>("ship_area", "ship_area", 29),
      Text<&C::shipTown>("ship_town", "ship_town", 29),
      Text<&C::shipPostCode>("ship_post_code", "ship_post_code", 9),
      Text<&C::notes>("notes", "notes", 199),
      Whole<&C::group>("group", "customer_group", 1, 2000),
      Whole<&C::terms>("terms", "terms", 1, 8),
      Whole<&C::taxCode>("tax_code", "tax_code", 0, 2),
      Account(Money<&C::balance>("balance", -1)),
      Money<&C::creditLimit>("credit_limit", 0),
      Account(Money<&C::totalPurchases>("total_purchases", -1)),
      Account(Whole<&C::transactions>("transactions", "transactions", 0, 2147483647)),
      Text<&C::comment>("comment", "comment", 29),
      Text<&C::comment2>("comment2", "comment2", 39),
      Card<&C::card1, &C::card1Sealed>("card1"),
      Text<&C::card1Expiry>("card1_expiry", "card1_expiry", 19),
      Card<&C::card2, &C::card2Sealed>("card2"),
      Text<&C::card2Expiry>("card2_expiry", "card2_expiry", 19),
      Text<&C::origination>("origination", "origination", 11),
      Account(Text<&C::lastUsed>("last_used", "last_used", 15)),
      Account(Text<&C::lastPayment>("last_payment", "last_payment", 15)),
      Whole<&C::lastReference>("last_reference", "last_reference", 0, 2147483647),
  };
  return table;
}

}  // namespace orvo
