// The forwarded sales' tables.
#include "shop/offline_sales.h"

namespace orvo {

// Ties a till's offline sale to the transaction stored for it and reads the pair back. A row of
// offline_sales holds the key and the two times, while kind and amounts come from transactions by
// a join on the same number, so a key whose transaction is absent is not found. What tills say is
// still waiting lives apart in till_waiting, one row per till and enrolled flag. The readers bind,
// step, check the status and then reset.
Result<std::optional<TillNewest>> ForwardedUnder(Connection& c, const OfflineSaleKey& key) {
  auto s = c.stmt(
      "SELECT t.number, t.kind, t.proposed_number, t.fingerprint, t.stored_ms, t.customer, "
      "t.grand_total, t.payment_type, t.paid_cash, t.paid_eft, t.paid_eft_other, t.paid_cheque, "
      "t.repayment_form, t.items_faulty, t.balance_after, t.replays FROM offline_sales o "
      "JOIN transactions t ON t.number = o.number WHERE o.till = ?1 AND o.enrolled = ?2 AND "
      "o.offline_number = ?3");
  if (!s.ok()) return s.status();
  Statement& q = **s;
  q.bind(1, key.till).bind(2, static_cast<std::int64_t>(key.enrolled ? 1 : 0));
  q.bind(3, key.offlineNumber);
  std::optional<TillNewest> found;
  if (q.step()) {
    TillNewest n;
    n.number = q.int64(0);
    n.refund = q.text(1) == "refund";
    n.proposedNumber = q.int64(2);
    const std::vector<std::uint8_t> fp = q.blob(3);
    n.fingerprint.assign(fp.begin(), fp.end());
    n.storedMs = q.int64(4);
    n.customer = q.int64(5);
    n.grandTotal = q.real(6);
    // Filled by position, so columns 7 to 12 of the SELECT must stay in this order: type, cash,
    // EFT, other EFT, cheque, repayment form.
    n.payment = {q.text(7), q.real(8), q.real(9), q.real(10), q.real(11), q.int32(12)};
    n.itemsFaulty = q.int32(13);
    n.balanceAfter = q.real(14);
    n.replays = q.int64(15);
    found = std::move(n);
  }
  // step() returns false both when there is no row and when it fails; without this check a
  // database error would pass for a sale not yet forwarded.
  if (!q.status().ok()) return q.status();
  q.reset();
  return found;
}

// A plain INSERT: a row that breaks a constraint of the table comes back as a failed status and
// does not replace the earlier one. ForwardedUnder finds the mark only when transactions has a row
// with the same number.
Status InsertOfflineSale(Connection& c, std::int64_t number, const OfflineSaleKey& key,
                         const std::string& soldAtUtc, const std::string& forwardedAtUtc) {
  auto s = c.stmt(
      "INSERT INTO offline_sales(number, till, enrolled, offline_number, sold_at, forwarded_at) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  if (!s.ok()) return s.status();
  (*s)->bind(1, number).bind(2, key.till).bind(3, static_cast<std::int64_t>(key.enrolled));
  (*s)->bind(4, key.offlineNumber).bind(5, soldAtUtc).bind(6, forwardedAtUtc);
  return (*s)->run();
}

// The WHERE of the upsert compares offline numbers, not times. With the row at 12, a late 11 is
// skipped without an error, while 12 again or 13 overwrites all four values.
Status TellWaiting(Connection& c, const OfflineSaleKey& key, std::int64_t waiting,
                   std::int64_t oldest, const std::string& atUtc) {
  auto s = c.stmt(
      "INSERT INTO till_waiting(till, enrolled, waiting, oldest, offline_number, told_at) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(till, enrolled) DO UPDATE SET "
      "waiting = excluded.waiting, oldest = excluded.oldest, "
      "offline_number = excluded.offline_number, told_at = excluded.told_at "
      "WHERE excluded.offline_number >= till_waiting.offline_number");
  if (!s.ok()) return s.status();
  (*s)->bind(1, key.till).bind(2, static_cast<std::int64_t>(key.enrolled));
  (*s)->bind(3, waiting).bind(4, oldest).bind(5, key.offlineNumber).bind(6, atUtc);
  return (*s)->run();
}

// Plain links are left out, which also keeps the map's key unique: a computer name may equal an
// enrolled till's name, and the table tells them apart only by the flag.
Result<std::map<std::string, TillWaiting>> WaitingPerTill(Connection& c) {
  auto s = c.stmt("SELECT till, waiting, oldest, told_at FROM till_waiting WHERE enrolled = 1");
  if (!s.ok()) return s.status();
  std::map<std::string, TillWaiting> out;
  while ((*s)->step()) out[(*s)->text(0)] = {(*s)->int64(1), (*s)->int64(2), (*s)->text(3)};
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

namespace {

// A macro, so that the compiler joins it with the WHERE literal behind it into one constant text.
// The trailing space separates the two, and the column order is the one ReadListed reads by index.
#define LISTED_COLUMNS                                                                         \
  "SELECT o.number, t.kind, o.till, o.enrolled, o.offline_number, o.sold_at, o.forwarded_at, " \
  "t.grand_total FROM offline_sales o JOIN transactions t ON t.number = o.number "

// Reads the row the statement stands on, so the caller must have had true from step() first.
OfflineSaleListed ReadListed(const Statement& q) {
  OfflineSaleListed l;
  l.number = q.int64(0);
  l.refund = q.text(1) == "refund";
  l.till = q.text(2);
  l.enrolled = q.int64(3) != 0;
  l.offlineNumber = q.int64(4);
  l.soldAt = q.text(5);
  l.forwardedAt = q.text(6);
  l.grandTotal = q.real(7);
  return l;
}

}  // namespace

// For the next page, pass the last number received as beforeNumber: with sales 9, 7 and 4 and a
// limit of 2, the first page is 9, 7 and beforeNumber = 7 then gives 4. The till filter ignores
// the enrolled flag, so a plain link of the same name is listed too.
Result<std::vector<OfflineSaleListed>> ListOfflineSales(Connection& c, const OfflineSaleFilter& f) {
  // Empty filters match everything; the values are bound, never put into the text.
  auto s = c.stmt(LISTED_COLUMNS
                  "WHERE (?1 = '' OR o.till = ?1) AND (?2 = 0 OR o.offline_number = ?2) AND "
                  "(?3 = 0 OR o.number < ?3) ORDER BY o.number DESC LIMIT ?4");
  if (!s.ok()) return s.status();
  Statement& q = **s;
  q.bind(1, f.till).bind(2, f.offlineNumber).bind(3, f.beforeNumber);
  // Zero or less becomes 100, since a negative LIMIT means no limit in SQLite and is an error in
  // PostgreSQL.
  q.bind(4, static_cast<std::int64_t>(f.limit > 0 ? f.limit : 100));
  std::vector<OfflineSaleListed> out;
  while (q.step()) out.push_back(ReadListed(q));
  if (!q.status().ok()) return q.status();
  q.reset();
  return out;
}

// Empty also for a transaction that exists but was not forwarded, as the query starts from
// offline_sales.
Result<std::optional<OfflineSaleListed>> OfflineSaleOfNumber(Connection& c, std::int64_t number) {
  auto s = c.stmt(LISTED_COLUMNS "WHERE o.number = ?1");
  if (!s.ok()) return s.status();
  Statement& q = **s;
  q.bind(1, number);
  std::optional<OfflineSaleListed> out;
  if (q.step()) out = ReadListed(q);
  if (!q.status().ok()) return q.status();
  q.reset();
  return out;
}

// The LEFT JOIN keeps lines whose item has left the items table. The query does not look at
// offline_sales, so it answers for any transaction number, with an empty list when there are no
// lines.
Result<std::vector<OfflineSaleLine>> LinesWithPricesNow(Connection& c, std::int64_t number) {
  auto s = c.stmt(
      "SELECT l.item, l.description, l.total, l.taxable + l.nontaxable, i.retail_price "
      "FROM transaction_lines l LEFT JOIN items i ON i.number = l.item "
      "WHERE l.transaction_number = ?1 ORDER BY l.line");
  if (!s.ok()) return s.status();
  Statement& q = **s;
  q.bind(1, number);
  std::vector<OfflineSaleLine> out;
  while (q.step()) {
    OfflineSaleLine l{q.int64(0), q.text(1), q.real(2), q.real(3), std::nullopt};
    // Null is kept apart from a price of 0: the first means there is no price to compare with, the
    // second that the item is now free.
    if (!q.isNull(4)) l.retailNow = q.real(4);
    out.push_back(std::move(l));
  }
  if (!q.status().ok()) return q.status();
  q.reset();
  return out;
}

// The inner query counts one unit for each sale line and none for a refund line: an item on three
// sale lines and one refund line has 3 units. Items with only refund lines drop out by units > 0.
// A stock row without an item is still listed, with an empty description.
Result<std::vector<ItemDrivenNegative>> ItemsDrivenNegative(Connection& c, int limit) {
  auto s = c.stmt(
      "SELECT s.number, coalesce(i.description, ''), s.stock, m.units, m.last FROM item_stock s "
      "JOIN (SELECT l.item AS item, sum(CASE WHEN t.kind = 'sale' THEN 1 ELSE 0 END) AS units, "
      "max(o.number) AS last FROM offline_sales o JOIN transactions t ON t.number = o.number "
      "JOIN transaction_lines l ON l.transaction_number = o.number GROUP BY l.item) m "
      "ON m.item = s.number LEFT JOIN items i ON i.number = s.number "
      "WHERE s.stock < 0 AND m.units > 0 ORDER BY s.stock, s.number LIMIT ?1");
  if (!s.ok()) return s.status();
  Statement& q = **s;
  q.bind(1, static_cast<std::int64_t>(limit > 0 ? limit : 100));
  std::vector<ItemDrivenNegative> out;
  while (q.step()) out.push_back({q.int64(0), q.text(1), q.int64(2), q.int64(3), q.int64(4)});
  if (!q.status().ok()) return q.status();
  q.reset();
  return out;
}

}  // namespace orvo
