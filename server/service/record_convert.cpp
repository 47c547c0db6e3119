// Record <-> row conversion and validation, driven by the rows' field tables: each table of
// record members below pairs a field with the record member that carries it and how the value
// crosses, so a field the till's record carries is one entry here.
#include "service/record_convert.h"

#include <sodium.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/cp1252.h"
#include "serverlink/record_text.h"
#include "shop/customer_fields.h"
#include "shop/item_fields.h"
#include "shop/transaction_fields.h"

namespace orvo {
namespace {

// Converts the whole text before anything is written. A text that fails the strict conversion is
// replaced entirely by the fallback, so no half-converted text reaches the field. The failure is
// not reported to the caller.
void PutText(char* field, std::size_t size, const std::string& utf8) {
  WriteText(field, size, Utf8ToCp1252Strict(utf8).value_or(""));
}

// The bound is there as well as the finite test: NaN and the infinities fail the first half, and a
// finite amount of 1e12 or more in either direction fails the second. So 999999 passes, while 1e12
// and -1e12 are refused.
bool Finite(float v) { return std::isfinite(v) && std::fabs(v) < 1e12f; }

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give
// -1294967296.
std::int32_t Clamp32(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// The records are packed: their numbers may sit at any address, so they are copied, never
// loaded or stored through a pointer of their type.
template <typename T>
T LoadPacked(const void* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
// Writes exactly sizeof(T) bytes, so callers name the member's own type as T. An 8-byte T on a
// 4-byte member would overwrite the member after it.
template <typename T>
void StorePacked(void* at, T v) {
  std::memcpy(at, &v, sizeof v);
}

// A field of a row's table that the till's record carries: the field's name in the table,
// how its value goes into the record and how it comes from one (null: a till never sets it;
// false: the record's value is refused). Line fields carry the line's index.
template <typename Row, typename Record>
struct RecordMember {
  // Has to match the name in the row's field table: RecordMap looks the field up by it and leaves
  // out a member whose name is not found.
  const char* field;
  // Both are plain function pointers, so the lambdas stored here cannot capture anything. That is
  // why the record member or array index they work on is a template argument and the row field is
  // passed in at each call.
  void (*put)(const RowField<Row>&, const Row&, Record&) = nullptr;
  bool (*take)(const RowField<Row>&, const Record&, int line, Row&) = nullptr;
};

// Texts: Windows-1252 in the record, NUL-terminated within the field; UTF-8 in the row.
template <typename Row, typename Record>
struct TextIn {
  // N is deduced from the member's array type, so the size passed on cannot disagree with the
  // record's layout when a field is made longer or shorter.
  template <std::size_t N>
  static void Put(const RowField<Row>& f, const Row& r, char (&field)[N]) {
    PutText(field, N, f.access.getText(r));
  }
  template <std::size_t N>
  static bool Take(const RowField<Row>& f, const char (&field)[N], Row& r) {
    std::string utf8;
    // The text is checked and converted into a local first, so a refused one leaves this field of
    // the row as it was.
    if (!FieldText(field, N, utf8)) return false;
    f.access.text(r) = std::move(utf8);
    return true;
  }
};

// The record member M of a text, whole number (a 32-bit one clamped) or amount (a float, and
// only a finite one taken from a till).
template <typename Row, typename Record, auto M>
RecordMember<Row, Record> Carried(const char* field, bool taken = true) {
  using T = std::remove_reference_t<decltype(std::declval<Record&>().*M)>;
  RecordMember<Row, Record> m{field};
  // The branch is chosen at compile time from the member's type, so a member that changes between
  // text, whole number and amount needs no change to its map entry.
  if constexpr (std::is_array_v<T>) {
    m.put = [](const RowField<Row>& f, const Row& r, Record& rec) {
      TextIn<Row, Record>::Put(f, r, rec.*M);
    };
    // With taken false, take stays null and RecordMap::take passes over the field: the row keeps
    // the value it had, and the record's value is neither read nor checked.
    if (taken)
      m.take = [](const RowField<Row>& f, const Record& rec, int, Row& r) {
        return TextIn<Row, Record>::Take(f, rec.*M, r);
      };
  } else if constexpr (std::is_floating_point_v<T>) {
    m.put = [](const RowField<Row>& f, const Row& r, Record& rec) {
      // The amount is converted to the member's own type before the copy, so the bytes copied are
      // those of a T and not those of the row's wider number.
      StorePacked<T>(&(rec.*M), static_cast<T>(f.access.getReal(r)));
    };
    if (taken)
      m.take = [](const RowField<Row>& f, const Record& rec, int, Row& r) {
        const float v = LoadPacked<T>(&(rec.*M));
        // Refusing here makes the whole record fail, since RecordMap::take stops at the first
        // false. One bad amount is not replaced by zero.
        if (!Finite(v)) return false;
        f.access.setReal(r, v);
        return true;
      };
  } else {
    m.put = [](const RowField<Row>& f, const Row& r, Record& rec) {
      const std::int64_t v = f.access.getWhole(r);
      if constexpr (sizeof(T) == 8)
        StorePacked<T>(&(rec.*M), v);
      else
        StorePacked<T>(&(rec.*M), Clamp32(v));
    };
    if (taken)
      m.take = [](const RowField<Row>& f, const Record& rec, int, Row& r) {
        // Whole numbers are taken as they come, with no range check. A rule such as the line
        // count's limits has to be kept by the caller.
        f.access.setWhole(r, LoadPacked<T>(&(rec.*M)));
        return true;
      };
  }
  return m;
}

// A line field: element `line` of the record's array M (of texts, whole numbers or amounts).
template <typename Row, typename Record, auto M>
RecordMember<Row, Record> CarriedPerLine(const char* field) {
  using T = std::remove_cvref_t<decltype((std::declval<const Record&>().*M)[0])>;
  // put is left null here, so line fields cross from the record to the row and a put through their
  // map skips them.
  RecordMember<Row, Record> m{field};
  if constexpr (std::is_array_v<T>) {
    m.take = [](const RowField<Row>& f, const Record& rec, int line, Row& r) {
      // line is used as an index unchecked. FromTransactionRecord keeps it in range by refusing a
      // bad count before its loop.
      return TextIn<Row, Record>::Take(f, (rec.*M)[line], r);
    };
  } else if constexpr (std::is_floating_point_v<T>) {
    m.take = [](const RowField<Row>& f, const Record& rec, int line, Row& r) {
      // The index binds before the address-of, so this is the address of element `line`, which is
      // then copied out because it may be unaligned.
      const float v = LoadPacked<T>(&(rec.*M)[line]);
      if (!Finite(v)) return false;
      f.access.setReal(r, v);
      return true;
    };
  } else {
    m.take = [](const RowField<Row>& f, const Record& rec, int line, Row& r) {
      f.access.setWhole(r, LoadPacked<T>(&(rec.*M)[line]));
      return true;
    };
  }
  return m;
}

// The members paired with their fields of `table`, resolved once by name.
template <typename Row, typename Record>
struct RecordMap {
  struct Entry {
    // Points at the field that FindField returned and is not a copy, so the table's fields have to
    // outlive the map. The maps below are static and keep these pointers until the program ends.
    const RowField<Row>* field;
    RecordMember<Row, Record> member;
  };
  std::vector<Entry> entries;
  std::vector<std::string> unpaired;  // members naming no field of the table

  // An unknown name does not stop the construction: the other members still cross, and the name is
  // kept for UnpairedRecordMembers to report. Entries keep the order of the list, which is also
  // the order in which take checks them.
  RecordMap(const FieldTable<Row>& table, std::vector<RecordMember<Row, Record>> members) {
    for (const auto& m : members) {
      if (const RowField<Row>* f = FindField(table, m.field))
        entries.push_back({f, m});
      else
        unpaired.push_back(m.field);
    }
  }
  void put(const Row& r, Record& rec) const {
    for (const Entry& e : entries)
      if (e.member.put) e.member.put(*e.field, r, rec);
  }
  // Fields are set one after another, so when a later one is refused the earlier ones have already
  // changed the row. After false the caller must discard the row.
  bool take(const Record& rec, int line, Row& r) const {
    for (const Entry& e : entries)
      if (e.member.take && !e.member.take(*e.field, rec, line, r)) return false;
    return true;
  }
};

using I = ItemRow;
using IR = ItemRecord;

// The record holds the codes in one array while the row has a field for each, so they cannot go
// through Carried. k counts from zero and the field names from one: Sku<0> goes with "sku1" and
// Sku<3> with "sku4". With no take set, these cross from row to record only.
template <int k>
RecordMember<I, IR> Sku(const char* field) {
  RecordMember<I, IR> m{field};
  m.put = [](const RowField<I>& f, const I& r, IR& rec) { TextIn<I, IR>::Put(f, r, rec.sku[k]); };
  return m;
}

const RecordMap<I, IR>& ItemRecordMap() {
  // Built on the first call and constant afterwards. C++ initialises a local static once even when
  // several threads arrive together, so callers need no lock.
  static const RecordMap<I, IR> map(
      ItemFields(),
      {
          Carried<I, IR, &IR::number>("number"),
          Carried<I, IR, &IR::description>("description"),
          Sku<0>("sku1"),
          Sku<1>("sku2"),
          Sku<2>("sku3"),
          Sku<3>("sku4"),
          Carried<I, IR, &IR::orderCode>("order_code"),
          Carried<I, IR, &IR::dateAdded>("date_added"),
          Carried<I, IR, &IR::inStock>("stock"),
          Carried<I, IR, &IR::restockLevel>("restock_level"),
          Carried<I, IR, &IR::minimumOrder>("min_order"),
          Carried<I, IR, &IR::orderQuantity>("order_quantity"),
          Carried<I, IR, &IR::taxCode>("tax_code"),
          Carried<I, IR, &IR::deliveryLead>("delivery_lead"),
          Carried<I, IR, &IR::onOrder>("on_order"),
          Carried<I, IR, &IR::committed>("committed"),
          Carried<I, IR, &IR::labelsToPrint>("labels"),
          Carried<I, IR, &IR::costPrice>("cost_price"),
          Carried<I, IR, &IR::tradePrice>("trade_price"),
          Carried<I, IR, &IR::retailPrice>("retail_price"),
          Carried<I, IR, &IR::delivery>("delivery_charge"),
          Carried<I, IR, &IR::weight>("weight"),
          Carried<I, IR, &IR::stockPicture>("stock_picture"),
          Carried<I, IR, &IR::roundDown>("round_down"),
          {"alternate_free", [](const RowField<I>& f, const I& r,
                                IR& rec) { rec.setAlternateFree(f.access.getWhole(r) ? 1 : 0); }},
          Carried<I, IR, &IR::ownPicture>("own_picture"),
          Carried<I, IR, &IR::saleOrReturn>("sale_or_return"),
          Carried<I, IR, &IR::notes>("notes"),
          Carried<I, IR, &IR::displayCategory>("category"),
      });
  return map;
}

using C = CustomerRow;
using CR = CustomerRecord;

// The server keeps these three; a till's record never sets them.
constexpr bool kServerKept = false;

// Most fields cross both ways. The three marked kServerKept are written to the record but not read
// back, so after a take they still hold what the caller's row held before.
const RecordMap<C, CR>& CustomerRecordMap() {
  static const RecordMap<C, CR> map(
      CustomerFields(), {
                            Carried<C, CR, &CR::number>("number"),
                            Carried<C, CR, &CR::name>("name"),
                            Carried<C, CR, &CR::road>("road"),
                            Carried<C, CR, &CR::area>("area"),
                            Carried<C, CR, &CR::town>("town"),
                            Carried<C, CR, &CR::postCode>("post_code"),
                            Carried<C, CR, &CR::telephone>("telephone"),
                            Carried<C, CR, &CR::extension>("extension"),
                            Carried<C, CR, &CR::telephone2>("telephone2"),
                            Carried<C, CR, &CR::fax>("fax"),
                            Carried<C, CR, &CR::shipName>("ship_name"),
                            Carried<C, CR, &CR::shipRoad>("ship_road"),
                            Carried<C, CR, &CR::shipArea>("ship_area"),
                            Carried<C, CR, &CR::shipTown>("ship_town"),
                            Carried<C, CR, &CR::shipPostCode>("ship_post_code"),
                            Carried<C, CR, &CR::contact>("contact"),
                            Carried<C, CR, &CR::notes>("notes"),
                            Carried<C, CR, &CR::group>("group"),
                            Carried<C, CR, &CR::comment>("comment"),
                            Carried<C, CR, &CR::card1>("card1"),
                            Carried<C, CR, &CR::card2>("card2"),
                            Carried<C, CR, &CR::card1Expiry>("card1_expiry"),
                            Carried<C, CR, &CR::card2Expiry>("card2_expiry"),
                            Carried<C, CR, &CR::terms>("terms"),
                            Carried<C, CR, &CR::lastReference>("last_reference"),
                            Carried<C, CR, &CR::comment2>("comment2"),
                            Carried<C, CR, &CR::email>("email"),
                            Carried<C, CR, &CR::totalPurchases>("total_purchases"),
                            Carried<C, CR, &CR::origination>("origination", kServerKept),
                            Carried<C, CR, &CR::lastUsed>("last_used", kServerKept),
                            Carried<C, CR, &CR::lastPayment>("last_payment", kServerKept),
                            Carried<C, CR, &CR::balance>("balance"),
                            Carried<C, CR, &CR::creditLimit>("credit_limit"),
                            Carried<C, CR, &CR::transactions>("transactions"),
                            Carried<C, CR, &CR::taxCode>("tax_code"),
                        });
  return map;
}

using T = TransactionRow;
using L = TransactionLineRow;
using TR = TransactionRecord;

// Holds the fields a transaction has once. The refund flag, the line count and the lines are not
// here: FromTransactionRecord handles those itself.
const RecordMap<T, TR>& TransactionRecordMap() {
  static const RecordMap<T, TR> map(TransactionFields(),
                                    {
                                        Carried<T, TR, &TR::number>("proposed_number"),
                                        Carried<T, TR, &TR::customerNumber>("customer"),
                                        Carried<T, TR, &TR::clerk>("clerk"),
                                        Carried<T, TR, &TR::computerName>("computer"),
                                        Carried<T, TR, &TR::paymentType>("payment_type"),
                                        Carried<T, TR, &TR::time>("till_time"),
                                        Carried<T, TR, &TR::date>("till_date"),
                                        Carried<T, TR, &TR::note>("note"),
                                        Carried<T, TR, &TR::customerName>("customer_name"),
                                        Carried<T, TR, &TR::totalNonTaxable>("total_nontaxable"),
                                        Carried<T, TR, &TR::totalTaxable>("total_taxable"),
                                        Carried<T, TR, &TR::subtotal>("subtotal"),
                                        Carried<T, TR, &TR::totalTax1>("total_tax1"),
                                        Carried<T, TR, &TR::totalTax2>("total_tax2"),
                                        Carried<T, TR, &TR::totalCost>("total_cost"),
                                        Carried<T, TR, &TR::grandTotal>("grand_total"),
                                        Carried<T, TR, &TR::totalDiscount>("total_discount"),
                                        Carried<T, TR, &TR::paidCash>("paid_cash"),
                                        Carried<T, TR, &TR::paidEft>("paid_eft"),
                                        Carried<T, TR, &TR::paidOther>("paid_eft_other"),
                                        Carried<T, TR, &TR::paidCheque>("paid_cheque"),
                                        Carried<T, TR, &TR::balanceBefore>("balance_before"),
                                        Carried<T, TR, &TR::balanceAfter>("balance_after"),
                                        Carried<T, TR, &TR::refundForm>("repayment_form"),
                                        Carried<T, TR, &TR::refundFaulty>("items_faulty"),
                                    });
  return map;
}

// Its entries are applied once for each line, with the line's index choosing the element in each
// of the record's parallel arrays.
const RecordMap<L, TR>& TransactionLineRecordMap() {
  static const RecordMap<L, TR> map(TransactionLineFields(),
                                    {
                                        CarriedPerLine<L, TR, &TR::itemNumbers>("item"),
                                        CarriedPerLine<L, TR, &TR::descriptions>("description"),
                                        CarriedPerLine<L, TR, &TR::nonTaxable>("nontaxable"),
                                        CarriedPerLine<L, TR, &TR::taxable>("taxable"),
                                        CarriedPerLine<L, TR, &TR::tax1>("tax1"),
                                        CarriedPerLine<L, TR, &TR::tax2>("tax2"),
                                        CarriedPerLine<L, TR, &TR::cost>("cost"),
                                        CarriedPerLine<L, TR, &TR::discount>("discount"),
                                        CarriedPerLine<L, TR, &TR::lineTotal>("total"),
                                    });
  return map;
}

// The record's customer address texts, which no row keeps: they must still end within their
// fields.
bool AddressTextsEnd(const TransactionRecord& rec) {
  // FieldText needs somewhere to put the converted text; only its verdict counts here.
  std::string unused;
  return FieldText(rec.customerRoad, unused) && FieldText(rec.customerArea, unused) &&
         FieldText(rec.customerTown, unused) && FieldText(rec.customerPostCode, unused) &&
         FieldText(rec.customerTelephone, unused);
}

}  // namespace

ItemRecord ToItemRecord(const ItemRow& r) {
  ItemRecord rec;
  // Bytes that no entry writes, such as those of a member missing from the map, would otherwise
  // hold whatever was on the stack.
  std::memset(&rec, 0, sizeof rec);
  ItemRecordMap().put(r, rec);
  return rec;
}

CustomerRecord ToCustomerRecord(const CustomerRow& r) {
  CustomerRecord rec;
  // Cleared before the put for the same reason as in ToItemRecord; clearing afterwards would wipe
  // the fields.
  std::memset(&rec, 0, sizeof rec);
  CustomerRecordMap().put(r, rec);
  return rec;
}

bool FieldText(const char* field, std::size_t size, std::string& utf8) {
  // The search stays within size bytes and comes before the text is read. An 8-byte field can
  // therefore carry at most 7 characters: with 8 and no NUL it is refused, and utf8 is left
  // unchanged.
  if (!std::memchr(field, 0, size)) return false;
  utf8 = Cp1252ToUtf8(ReadText(field, size));
  return true;
}

// Overwrites the carried fields of r and leaves the others, so r may be a row already loaded. The
// 0 is a line index, which these entries ignore. On false, r may be partly changed.
bool FromCustomerRecord(const CustomerRecord& rec, CustomerRow& r) {
  return CustomerRecordMap().take(rec, 0, r);
}

// Checks the count first, then the single fields and address texts, then each line. On false, t
// may already hold some of the record's values and must not be stored.
bool FromTransactionRecord(const TransactionRecord& rec, bool refund, TransactionRow& t) {
  const std::int32_t count = rec.count;
  // Has to come before the loop and the reserve: the count is the till's own figure, and it
  // decides how far into the line arrays the code reads. Zero and negative counts are refused too.
  if (count < 1 || count > TransactionRecord::kMaxLines) return false;
  t.refund = refund;
  if (!TransactionRecordMap().take(rec, 0, t) || !AddressTextsEnd(rec)) return false;
  // A row used before would otherwise keep its old lines in front of the new ones.
  t.lines.clear();
  t.lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // A fresh row for each line, so nothing carries over from the line before.
    TransactionLineRow line;
    if (!TransactionLineRecordMap().take(rec, i, line)) return false;
    t.lines.push_back(std::move(line));
  }
  return true;
}

// Calls all four map functions, which builds any map not yet built. The names returned are the
// field names looked up in the tables, and do not say which of the four maps they came from.
std::vector<std::string> UnpairedRecordMembers() {
  std::vector<std::string> out;
  for (const auto* names : {&ItemRecordMap().unpaired, &CustomerRecordMap().unpaired,
                            &TransactionRecordMap().unpaired, &TransactionLineRecordMap().unpaired})
    out.insert(out.end(), names->begin(), names->end());
  return out;
}

// Hashes selected bytes of the record in a fixed order into 32 raw bytes, which JudgeRetry
// compares with the stored fingerprint. Changing the choice, order or width of the parts changes
// the result, so a retry would no longer match a sale stored before the change. The result may
// contain NUL bytes and must be handled by length.
std::string TransactionFingerprint(const TransactionRecord& rec) {
  crypto_generichash_state st;
  // Unkeyed, so the same sale gives the same result after a restart. The 32 must equal the output
  // size passed to the final call.
  crypto_generichash_init(&st, nullptr, 0, 32);
  auto add = [&st](const void* p, std::size_t n) {
    crypto_generichash_update(&st, static_cast<const unsigned char*>(p), n);
  };
  const auto* base = reinterpret_cast<const std::uint8_t*>(&rec);
  const int count = rec.lineCount();
  add(base + offsetof(TransactionRecord, customerNumber), 8);
  // The count goes in ahead of the lines because it fixes how many bytes the following arrays add.
  add(base + offsetof(TransactionRecord, count), 4);
  // Just the lines in use: a sale of 3 lines adds 24 bytes here, and whatever the record holds in
  // later elements makes no difference.
  add(base + offsetof(TransactionRecord, itemNumbers), 8 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string text = ReadText(rec.descriptions[i]);
    // The terminating NUL is hashed as a separator. Without it the descriptions "AB", "C" and "A",
    // "BC" would add the same bytes.
    add(text.c_str(), text.size() + 1);  // the text only: bytes after the NUL are unspecified
  }
  for (std::size_t array :
       {offsetof(TransactionRecord, nonTaxable), offsetof(TransactionRecord, taxable),
        offsetof(TransactionRecord, tax1), offsetof(TransactionRecord, tax2),
        offsetof(TransactionRecord, cost), offsetof(TransactionRecord, discount),
        offsetof(TransactionRecord, lineTotal)}) {
    // The amounts are hashed by their stored bytes, not rounded, so a retry has to repeat them bit
    // for bit. With 3 lines each array adds 12 bytes, 84 for the seven.
    add(base + array, 4 * static_cast<std::size_t>(count));
  }
  // Reads 32 bytes in one run, so it relies on the totals lying next to each other in the record,
  // starting with totalNonTaxable. Moving one or inserting a member between them changes what is
  // hashed.
  add(base + offsetof(TransactionRecord, totalNonTaxable), 8 * 4);  // the eight totals
  // The note counts as part of the sale: the same lines and totals with another note give another
  // fingerprint, and JudgeRetry then returns kNew.
  const std::string note = ReadText(rec.note);
  add(note.c_str(), note.size() + 1);
  std::string out(32, '\0');
  crypto_generichash_final(&st, reinterpret_cast<unsigned char*>(out.data()), out.size());
  return out;
}

}  // namespace orvo
