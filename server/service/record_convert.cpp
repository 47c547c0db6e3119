// Record <-> row conversion and validation.
#include "service/record_convert.h"

#include <sodium.h>

#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/base/cp1252.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

// Text that has no Windows-1252 form is sent as an empty field, without an error to the caller.
void PutText(char* field, std::size_t size, const std::string& utf8) {
  WriteText(field, size, Utf8ToCp1252Strict(utf8).value_or(""));
}
// Takes the size from the array itself, so a call cannot name a wrong one.
template <std::size_t N>
void PutText(char (&field)[N], const std::string& utf8) {
  PutText(field, N, utf8);
}

// Besides NaN and infinity this refuses amounts of 1e12 or more, on either side of zero.
bool Finite(float v) { return std::isfinite(v) && std::fabs(v) < 1e12f; }

// Limits a 64-bit value to what the record's field can hold. Without it 3000000000 would wrap to
// -1294967296; here it becomes 2147483647.
std::int32_t Clamp32(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

ItemRecord ToItemRecord(const ItemRow& r) {
  ItemRecord rec;
  // Clears padding, unused bytes and fields not set below, so that no leftover memory goes out
  // with the record.
  std::memset(&rec, 0, sizeof rec);
  rec.number = r.number;
  PutText(rec.description, r.description);
  for (int i = 0; i < 4; ++i) PutText(rec.sku[i], r.sku[i]);
  PutText(rec.orderCode, r.orderCode);
  PutText(rec.dateAdded, r.dateAdded);
  rec.inStock = Clamp32(r.stock);
  rec.restockLevel = Clamp32(r.restockLevel);
  rec.minimumOrder = Clamp32(r.minOrder);
  rec.orderQuantity = Clamp32(r.orderQuantity);
  rec.taxCode = r.taxCode;
  rec.deliveryLead = Clamp32(r.deliveryLead);
  rec.onOrder = Clamp32(r.onOrder);
  rec.committed = Clamp32(r.committed);
  rec.labelsToPrint = Clamp32(r.labels);
  // The record holds prices as floats, with about seven significant digits, so a large amount can
  // lose its last places on the way to a till.
  rec.costPrice = static_cast<float>(r.costPrice);
  rec.tradePrice = static_cast<float>(r.tradePrice);
  rec.retailPrice = static_cast<float>(r.retailPrice);
  rec.delivery = static_cast<float>(r.deliveryCharge);
  rec.weight = static_cast<float>(r.weight);
  rec.stockPicture = r.stockPicture;
  rec.roundDown = r.roundDown ? 1 : 0;
  rec.setAlternateFree(r.alternateFree ? 1 : 0);
  rec.ownPicture = r.ownPicture ? 1 : 0;
  rec.saleOrReturn = r.saleOrReturn ? 1 : 0;
  PutText(rec.notes, r.notes);
  rec.displayCategory = r.category;
  return rec;
}

// Counterpart of FromCustomerRecord, but not an exact mirror: origination, lastUsed and
// lastPayment are written here and not read back there. Converting a row to a record and back can
// also change it, through clamped numbers, rounded amounts and texts that came out empty.
CustomerRecord ToCustomerRecord(const CustomerRow& r) {
  CustomerRecord rec;
  std::memset(&rec, 0, sizeof rec);
  rec.number = r.number;
  PutText(rec.name, r.name);
  PutText(rec.road, r.road);
  PutText(rec.area, r.area);
  PutText(rec.town, r.town);
  PutText(rec.postCode, r.postCode);
  PutText(rec.telephone, r.telephone);
  PutText(rec.extension, r.extension);
  PutText(rec.telephone2, r.telephone2);
  PutText(rec.fax, r.fax);
  PutText(rec.shipName, r.shipName);
  PutText(rec.shipRoad, r.shipRoad);
  PutText(rec.shipArea, r.shipArea);
  PutText(rec.shipTown, r.shipTown);
  PutText(rec.shipPostCode, r.shipPostCode);
  PutText(rec.contact, r.contact);
  PutText(rec.notes, r.notes);
  rec.group = Clamp32(r.group);
  PutText(rec.comment, r.comment);
  PutText(rec.card1, r.card1);
  PutText(rec.card2, r.card2);
  PutText(rec.card1Expiry, r.card1Expiry);
  PutText(rec.card2Expiry, r.card2Expiry);
  rec.terms = r.terms;
  rec.lastReference = Clamp32(r.lastReference);
  PutText(rec.comment2, r.comment2);
  PutText(rec.email, r.email);
  rec.totalPurchases = static_cast<float>(r.totalPurchases);
  PutText(rec.origination, r.origination);
  PutText(rec.lastUsed, r.lastUsed);
  PutText(rec.lastPayment, r.lastPayment);
  rec.balance = static_cast<float>(r.balance);
  rec.creditLimit = static_cast<float>(r.creditLimit);
  rec.transactions = Clamp32(r.transactions);
  rec.taxCode = r.taxCode;
  return rec;
}

// Reads a text field from a received record. On failure `utf8` keeps its old value.
bool FieldText(const char* field, std::size_t size, std::string& utf8) {
  // A field without a NUL inside its own bytes is refused, so a text cannot run on into the field
  // behind it.
  if (!std::memchr(field, 0, size)) return false;
  utf8 = Cp1252ToUtf8(ReadText(field, size));
  return true;
}

// Fills the row as it goes, so after a false result `r` can be partly changed and must not be
// stored. Origination, lastUsed and lastPayment are not taken from the record: they keep what the
// caller had in `r`.
bool FromCustomerRecord(const CustomerRecord& rec, CustomerRow& r) {
  r.number = rec.number;
  // The chain stops at the first bad field, leaving the later texts unread.
  const bool texts =
      FieldText(rec.name, r.name) && FieldText(rec.road, r.road) && FieldText(rec.area, r.area) &&
      FieldText(rec.town, r.town) && FieldText(rec.postCode, r.postCode) &&
      FieldText(rec.telephone, r.telephone) && FieldText(rec.extension, r.extension) &&
      FieldText(rec.telephone2, r.telephone2) && FieldText(rec.fax, r.fax) &&
      FieldText(rec.shipName, r.shipName) && FieldText(rec.shipRoad, r.shipRoad) &&
      FieldText(rec.shipArea, r.shipArea) && FieldText(rec.shipTown, r.shipTown) &&
      FieldText(rec.shipPostCode, r.shipPostCode) && FieldText(rec.contact, r.contact) &&
      FieldText(rec.notes, r.notes) && FieldText(rec.comment, r.comment) &&
      FieldText(rec.card1, r.card1) && FieldText(rec.card2, r.card2) &&
      FieldText(rec.card1Expiry, r.card1Expiry) && FieldText(rec.card2Expiry, r.card2Expiry) &&
      FieldText(rec.comment2, r.comment2) && FieldText(rec.email, r.email);
  if (!texts) return false;
  const float balance = rec.balance, limit = rec.creditLimit, purchases = rec.totalPurchases;
  // All three amounts are tested before any of them is stored in the row.
  if (!Finite(balance) || !Finite(limit) || !Finite(purchases)) return false;
  r.group = rec.group;
  r.terms = rec.terms;
  r.taxCode = rec.taxCode;
  r.balance = balance;
  r.creditLimit = limit;
  r.totalPurchases = purchases;
  r.transactions = rec.transactions;
  r.lastReference = rec.lastReference;
  return true;
}

// Turns a received sale or refund into a row with its lines. Whether it is a refund comes from the
// caller, not from the record. A false result can leave `t` partly filled, even with some lines
// already added, so it must then be dropped.
bool FromTransactionRecord(const TransactionRecord& rec, bool refund, TransactionRow& t) {
  const std::int32_t count = rec.count;
  // The count comes from the record and later sizes the reserve and indexes the line arrays, so it
  // has to be checked before either. An empty sale is refused too.
  if (count < 1 || count > TransactionRecord::kMaxLines) return false;
  t.refund = refund;
  t.proposedNumber = rec.number;
  t.customer = rec.customerNumber;
  t.clerk = rec.clerk;
  // Scratch text: the customer's address and telephone must be well formed like the other fields,
  // but they are not kept in the row.
  std::string road;
  const bool texts = FieldText(rec.computerName, t.computer) &&
                     FieldText(rec.paymentType, t.paymentType) && FieldText(rec.time, t.tillTime) &&
                     FieldText(rec.date, t.tillDate) && FieldText(rec.note, t.note) &&
                     FieldText(rec.customerName, t.customerName) &&
                     FieldText(rec.customerRoad, road) && FieldText(rec.customerArea, road) &&
                     FieldText(rec.customerTown, road) && FieldText(rec.customerPostCode, road) &&
                     FieldText(rec.customerTelephone, road);
  if (!texts) return false;
  // The positions here match the numbered assignments below, so a value inserted in the middle
  // shifts each one after it. Gathering them first lets one loop test them all.
  const float totals[] = {rec.totalNonTaxable, rec.totalTaxable, rec.subtotal,   rec.totalTax1,
                          rec.totalTax2,       rec.totalCost,    rec.grandTotal, rec.totalDiscount,
                          rec.paidCash,        rec.paidEft,      rec.paidOther,  rec.paidCheque,
                          rec.balanceBefore,   rec.balanceAfter};
  for (float v : totals) {
    if (!Finite(v)) return false;
  }
  t.totalNontaxable = totals[0];
  t.totalTaxable = totals[1];
  t.subtotal = totals[2];
  t.totalTax1 = totals[3];
  t.totalTax2 = totals[4];
  t.totalCost = totals[5];
  t.grandTotal = totals[6];
  t.totalDiscount = totals[7];
  t.paidCash = totals[8];
  t.paidEft = totals[9];
  t.paidEftOther = totals[10];
  t.paidCheque = totals[11];
  t.balanceBefore = totals[12];
  t.balanceAfter = totals[13];
  t.repaymentForm = rec.refundForm;
  t.itemsFaulty = rec.refundFaulty;
  // The row may come in with lines from earlier use; without this they would be mixed with the new
  // ones.
  t.lines.clear();
  t.lines.reserve(static_cast<std::size_t>(count));
  // Only the first `count` entries are read, so whatever stands in the unused lines cannot cause a
  // refusal.
  for (int i = 0; i < count; ++i) {
    TransactionLineRow line;
    line.item = rec.itemNumbers[i];
    if (!FieldText(rec.descriptions[i], line.description)) return false;
    const float amounts[] = {rec.nonTaxable[i], rec.taxable[i],  rec.tax1[i],     rec.tax2[i],
                             rec.cost[i],       rec.discount[i], rec.lineTotal[i]};
    for (float v : amounts) {
      if (!Finite(v)) return false;
    }
    line.nontaxable = amounts[0];
    line.taxable = amounts[1];
    line.tax1 = amounts[2];
    line.tax2 = amounts[3];
    line.cost = amounts[4];
    line.discount = amounts[5];
    line.total = amounts[6];
    t.lines.push_back(std::move(line));
  }
  return true;
}

// Hashes what was sold to a 32-byte digest: customer, line count, items, descriptions, line
// amounts, totals and note. The proposed number, clerk and till time are not added, so two records
// that differ only in those get the same fingerprint. The order and widths of the added pieces are
// part of the result; changing them changes the digest of the same sale.
std::string TransactionFingerprint(const TransactionRecord& rec) {
  // No key is used, so the digest depends on the record alone. The length 32 given here must equal
  // the size of `out` at the end.
  crypto_generichash_state st;
  crypto_generichash_init(&st, nullptr, 0, 32);
  auto add = [&st](const void* p, std::size_t n) {
    crypto_generichash_update(&st, static_cast<const unsigned char*>(p), n);
  };
  const auto* base = reinterpret_cast<const std::uint8_t*>(&rec);
  const int count = rec.lineCount();
  add(base + offsetof(TransactionRecord, customerNumber), 8);
  add(base + offsetof(TransactionRecord, count), 4);
  add(base + offsetof(TransactionRecord, itemNumbers), 8 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string text = ReadText(rec.descriptions[i]);
    // Hashing the NUL as well marks where each text ends; otherwise the lines "ab", "c" and "a",
    // "bc" would add the same bytes.
    add(text.c_str(), text.size() + 1);  // the text only: bytes after the NUL are unspecified
  }
  for (std::size_t array :
       {offsetof(TransactionRecord, nonTaxable), offsetof(TransactionRecord, taxable),
        offsetof(TransactionRecord, tax1), offsetof(TransactionRecord, tax2),
        offsetof(TransactionRecord, cost), offsetof(TransactionRecord, discount),
        offsetof(TransactionRecord, lineTotal)}) {
    // The amounts are hashed as their raw float bytes, so even the smallest difference in one
    // gives another fingerprint. Entries past `count` are left out.
    add(base + array, 4 * static_cast<std::size_t>(count));
  }
  // Takes the totals as one block of 32 bytes, which relies on their standing next to each other
  // in the record.
  add(base + offsetof(TransactionRecord, totalNonTaxable), 8 * 4);  // the eight totals
  const std::string note = ReadText(rec.note);
  add(note.c_str(), note.size() + 1);
  // The result is raw bytes, not printable text, and may contain NULs, so it has to be handled by
  // length.
  std::string out(32, '\0');
  crypto_generichash_final(&st, reinterpret_cast<unsigned char*>(out.data()), out.size());
  return out;
}

}  // namespace orvo
