// Numbered migrations of the shop database. Never edit a migration once released: add one.
#include "store/schema.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "store/sqlite_db.h"

namespace orvo {
namespace {

// Brings a shop database up to the newest schema by running numbered SQL scripts in order. Two
// tables carry the same versions, one in SQLite's words and one in PostgreSQL's, and the
// database's dialect picks between them. SchemaVersion reads the stored number, and MigrateSchema
// skips the scripts up to it and runs the later ones, each in a transaction that also stores its
// number. So the tables and the number change together, and a run that stopped halfway can simply
// be started again.
struct Migration {
  // Rises from 1 in steps of one down the table. The order matters: LatestSchemaVersion reads the
  // last entry, and MigrateSchema stops at the first one above its target. A database that has
  // stored a number will not run that entry again, so later changes to its text do not reach it.
  int version;
  // One or more statements in one literal, sent whole through Database::exec and therefore without
  // parameters. Where an engine has nothing to do for a version, the entry holds SELECT 1, as 6
  // and 7 do for PostgreSQL, so that the version is still counted and stored.
  const char* sql;
};

// Texts are stored in UTF-8; the *_fold columns hold the upper-cased Windows-1252 form the
// case-insensitive searches compare (BLOB, compared byte by byte).
constexpr Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE settings(
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
) WITHOUT ROWID;

CREATE TABLE counters(
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL
) WITHOUT ROWID;

CREATE TABLE operators(
  number INTEGER PRIMARY KEY CHECK (number BETWEEN 1 AND 99),
  name TEXT NOT NULL,
  pin BLOB NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE items(
  number INTEGER PRIMARY KEY CHECK (number > 0),
  description TEXT NOT NULL,
  description_fold BLOB NOT NULL,
  sku1 TEXT NOT NULL DEFAULT '',
  sku2 TEXT NOT NULL DEFAULT '',
  sku3 TEXT NOT NULL DEFAULT '',
  sku4 TEXT NOT NULL DEFAULT '',
  sku_fold BLOB NOT NULL,
  order_code TEXT NOT NULL DEFAULT '',
  order_code_fold BLOB NOT NULL,
  category INTEGER NOT NULL CHECK (category BETWEEN 0 AND 17),
  retail_price REAL NOT NULL DEFAULT 0,
  trade_price REAL NOT NULL DEFAULT 0,
  cost_price REAL NOT NULL DEFAULT 0,
  tax_code INTEGER NOT NULL DEFAULT 1,
  stock INTEGER NOT NULL DEFAULT 0,
  restock_level INTEGER NOT NULL DEFAULT 0,
  min_order INTEGER NOT NULL DEFAULT 0,
  order_quantity INTEGER NOT NULL DEFAULT 0,
  on_order INTEGER NOT NULL DEFAULT 0,
  committed INTEGER NOT NULL DEFAULT 0,
  delivery_lead INTEGER NOT NULL DEFAULT 0,
  labels INTEGER NOT NULL DEFAULT 0,
  delivery_charge REAL NOT NULL DEFAULT 0,
  weight REAL NOT NULL DEFAULT 0,
  weight_priced INTEGER NOT NULL DEFAULT 0,
  stock_picture INTEGER NOT NULL DEFAULT 0,
  own_picture INTEGER NOT NULL DEFAULT 0,
  alternate_free INTEGER NOT NULL DEFAULT 0,
  round_down INTEGER NOT NULL DEFAULT 0,
  sale_or_return INTEGER NOT NULL DEFAULT 0,
  date_added TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT ''
);
CREATE INDEX items_by_description ON items(description_fold, number);
CREATE INDEX items_by_order_code ON items(order_code_fold);
CREATE INDEX items_by_category ON items(category, number);

CREATE TABLE customers(
  number INTEGER PRIMARY KEY CHECK (number BETWEEN 1 AND 100000000000000000),
  name TEXT NOT NULL,
  name_fold BLOB NOT NULL,
  road TEXT NOT NULL DEFAULT '',
  area TEXT NOT NULL DEFAULT '',
  town TEXT NOT NULL DEFAULT '',
  post_code TEXT NOT NULL DEFAULT '',
  telephone TEXT NOT NULL DEFAULT '',
  extension TEXT NOT NULL DEFAULT '',
  telephone2 TEXT NOT NULL DEFAULT '',
  fax TEXT NOT NULL DEFAULT '',
  ship_name TEXT NOT NULL DEFAULT '',
  ship_road TEXT NOT NULL DEFAULT '',
  ship_area TEXT NOT NULL DEFAULT '',
  ship_town TEXT NOT NULL DEFAULT '',
  ship_post_code TEXT NOT NULL DEFAULT '',
  contact TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT '',
  customer_group INTEGER NOT NULL DEFAULT 1,
  comment TEXT NOT NULL DEFAULT '',
  comment2 TEXT NOT NULL DEFAULT '',
  card1 TEXT NOT NULL DEFAULT '',
  card1_expiry TEXT NOT NULL DEFAULT '',
  card2 TEXT NOT NULL DEFAULT '',
  card2_expiry TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  terms INTEGER NOT NULL DEFAULT 1,
  tax_code INTEGER NOT NULL DEFAULT 1,
  balance REAL NOT NULL DEFAULT 0,
  credit_limit REAL NOT NULL DEFAULT 2000,
  total_purchases REAL NOT NULL DEFAULT 0,
  transactions INTEGER NOT NULL DEFAULT 0,
  last_reference INTEGER NOT NULL DEFAULT 0,
  origination TEXT NOT NULL DEFAULT '',
  last_used TEXT NOT NULL DEFAULT 'NEW',
  last_payment TEXT NOT NULL DEFAULT ''
);
CREATE INDEX customers_by_name ON customers(name_fold, number);

CREATE TABLE transactions(
  number INTEGER PRIMARY KEY CHECK (number >= 0),
  kind TEXT NOT NULL CHECK (kind IN ('sale', 'refund')),
  computer TEXT NOT NULL,
  proposed_number INTEGER NOT NULL,
  fingerprint BLOB NOT NULL,
  committed_at TEXT NOT NULL,
  customer INTEGER NOT NULL,
  customer_name TEXT NOT NULL DEFAULT '',
  clerk INTEGER NOT NULL,
  line_count INTEGER NOT NULL,
  total_nontaxable REAL NOT NULL,
  total_taxable REAL NOT NULL,
  subtotal REAL NOT NULL,
  total_tax1 REAL NOT NULL,
  total_tax2 REAL NOT NULL,
  total_cost REAL NOT NULL,
  grand_total REAL NOT NULL,
  total_discount REAL NOT NULL,
  paid_cash REAL NOT NULL,
  paid_eft REAL NOT NULL,
  paid_eft_other REAL NOT NULL,
  paid_cheque REAL NOT NULL,
  balance_before REAL NOT NULL,
  balance_after REAL NOT NULL,
  payment_type TEXT NOT NULL,
  till_time TEXT NOT NULL,
  till_date TEXT NOT NULL,
  note TEXT NOT NULL,
  repayment_form INTEGER NOT NULL DEFAULT 0,
  items_faulty INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX transactions_by_proposal ON transactions(computer, proposed_number);

CREATE TABLE transaction_lines(
  transaction_number INTEGER NOT NULL REFERENCES transactions(number),
  line INTEGER NOT NULL,
  item INTEGER NOT NULL,
  description TEXT NOT NULL,
  nontaxable REAL NOT NULL,
  taxable REAL NOT NULL,
  tax1 REAL NOT NULL,
  tax2 REAL NOT NULL,
  cost REAL NOT NULL,
  discount REAL NOT NULL,
  total REAL NOT NULL,
  PRIMARY KEY (transaction_number, line)
) WITHOUT ROWID;
)sql"},
    {2, R"sql(
CREATE TABLE tills(
  name TEXT PRIMARY KEY,
  fingerprint TEXT NOT NULL,
  enrolled TEXT NOT NULL,
  revoked TEXT
) WITHOUT ROWID;
)sql"},
    // The replay rule asks for the newest sale or refund of a till, and how long ago its
    // first attempt was stored; replays are counted. Rows from before keep their computer
    // name as their till and a time of 0, which no retry matches.
    {3, R"sql(
ALTER TABLE transactions ADD COLUMN till TEXT NOT NULL DEFAULT '';
ALTER TABLE transactions ADD COLUMN enrolled INTEGER NOT NULL DEFAULT 0;
ALTER TABLE transactions ADD COLUMN stored_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE transactions ADD COLUMN replays INTEGER NOT NULL DEFAULT 0;
ALTER TABLE transactions ADD COLUMN last_replay_at TEXT NOT NULL DEFAULT '';
UPDATE transactions SET till = computer;
DROP INDEX transactions_by_proposal;
CREATE INDEX transactions_by_till ON transactions(till, enrolled, number);
)sql"},
    // Stock moves with every sale line: it lives in a narrow table of its own, so that a
    // commit rewrites a small page of stock rows instead of the item's wide row. SKUs and
    // customer names get trigram indexes (of their folded form, so matching stays the
    // byte-wise Windows-1252 comparison) for "contains" searches; triggers keep them in step.
    {4, R"sql(
CREATE TABLE item_stock(
  number INTEGER PRIMARY KEY,
  stock INTEGER NOT NULL DEFAULT 0
);
INSERT INTO item_stock(number, stock) SELECT number, stock FROM items;
ALTER TABLE items DROP COLUMN stock;
-- item_stock holds the moves of every transaction up to this number.
INSERT OR REPLACE INTO counters(name, value)
  VALUES('stock_through', (SELECT coalesce(max(number), 0) FROM transactions));
CREATE TRIGGER items_stock_delete AFTER DELETE ON items BEGIN
  DELETE FROM item_stock WHERE number = old.number;
END;

CREATE VIRTUAL TABLE item_sku_search USING fts5(sku1, sku2, sku3, sku4,
  tokenize = 'trigram case_sensitive 1');
INSERT INTO item_sku_search(rowid, sku1, sku2, sku3, sku4)
  SELECT number, orvo_fold(sku1), orvo_fold(sku2), orvo_fold(sku3), orvo_fold(sku4) FROM items;
-- INSERT OR REPLACE on items fires no delete trigger, so the insert trigger replaces.
CREATE TRIGGER items_sku_search_insert AFTER INSERT ON items BEGIN
  INSERT OR REPLACE INTO item_sku_search(rowid, sku1, sku2, sku3, sku4)
    VALUES(new.number, orvo_fold(new.sku1), orvo_fold(new.sku2), orvo_fold(new.sku3),
           orvo_fold(new.sku4));
END;
CREATE TRIGGER items_sku_search_update AFTER UPDATE OF number, sku1, sku2, sku3, sku4 ON items
BEGIN
  DELETE FROM item_sku_search WHERE rowid = old.number;
  INSERT OR REPLACE INTO item_sku_search(rowid, sku1, sku2, sku3, sku4)
    VALUES(new.number, orvo_fold(new.sku1), orvo_fold(new.sku2), orvo_fold(new.sku3),
           orvo_fold(new.sku4));
END;
CREATE TRIGGER items_sku_search_delete AFTER DELETE ON items BEGIN
  DELETE FROM item_sku_search WHERE rowid = old.number;
END;

CREATE VIRTUAL TABLE customer_name_search USING fts5(name,
  tokenize = 'trigram case_sensitive 1');
INSERT INTO customer_name_search(rowid, name) SELECT number, orvo_fold(name) FROM customers;
CREATE TRIGGER customers_name_search_insert AFTER INSERT ON customers BEGIN
  INSERT OR REPLACE INTO customer_name_search(rowid, name)
    VALUES(new.number, orvo_fold(new.name));
END;
CREATE TRIGGER customers_name_search_update AFTER UPDATE OF number, name ON customers BEGIN
  DELETE FROM customer_name_search WHERE rowid = old.number;
  INSERT OR REPLACE INTO customer_name_search(rowid, name)
    VALUES(new.number, orvo_fold(new.name));
END;
CREATE TRIGGER customers_name_search_delete AFTER DELETE ON customers BEGIN
  DELETE FROM customer_name_search WHERE rowid = old.number;
END;
)sql"},
    // The back office: its accounts and the log of the changes made there; sales by day and
    // a customer's history are read by time and by customer.
    {5, R"sql(
CREATE TABLE web_users(
  name TEXT PRIMARY KEY,
  password_hash TEXT NOT NULL,
  failures INTEGER NOT NULL DEFAULT 0,
  locked_until INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;

CREATE TABLE web_changes(
  id INTEGER PRIMARY KEY,
  at TEXT NOT NULL,
  user TEXT NOT NULL,
  what TEXT NOT NULL
);

CREATE INDEX transactions_by_time ON transactions(committed_at);
CREATE INDEX transactions_by_customer ON transactions(customer, number);
)sql"},
    // The SKU index is only ever asked for item numbers, and its matches are confirmed on
    // items.sku_fold: it keeps no copy of the texts and no column sizes (a third of the
    // work of indexing an import). Without a copy it cannot find what to remove by itself,
    // so the triggers hand it the old texts, and a replaced row (INSERT OR REPLACE fires no
    // delete trigger) has its old texts removed before the insert.
    {6, R"sql(
DROP TRIGGER items_sku_search_insert;
DROP TRIGGER items_sku_search_update;
DROP TRIGGER items_sku_search_delete;
DROP TABLE item_sku_search;
CREATE VIRTUAL TABLE item_sku_search USING fts5(sku1, sku2, sku3, sku4,
  tokenize = 'trigram case_sensitive 1', content = '', columnsize = 0);
-- Terms of a bulk write are sorted in memory up to this size before they go out in a segment.
INSERT INTO item_sku_search(item_sku_search, rank) VALUES('hashsize', 8388608);
INSERT INTO item_sku_search(rowid, sku1, sku2, sku3, sku4)
  SELECT number, orvo_fold(sku1), orvo_fold(sku2), orvo_fold(sku3), orvo_fold(sku4) FROM items
  ORDER BY number;
CREATE TRIGGER items_sku_search_replace BEFORE INSERT ON items BEGIN
  INSERT INTO item_sku_search(item_sku_search, rowid, sku1, sku2, sku3, sku4)
    SELECT 'delete', number, orvo_fold(sku1), orvo_fold(sku2), orvo_fold(sku3), orvo_fold(sku4)
    FROM items WHERE number = new.number;
END;
CREATE TRIGGER items_sku_search_insert AFTER INSERT ON items BEGIN
  INSERT INTO item_sku_search(rowid, sku1, sku2, sku3, sku4)
    VALUES(new.number, orvo_fold(new.sku1), orvo_fold(new.sku2), orvo_fold(new.sku3),
           orvo_fold(new.sku4));
END;
CREATE TRIGGER items_sku_search_update AFTER UPDATE OF number, sku1, sku2, sku3, sku4 ON items
BEGIN
  INSERT INTO item_sku_search(item_sku_search, rowid, sku1, sku2, sku3, sku4)
    VALUES('delete', old.number, orvo_fold(old.sku1), orvo_fold(old.sku2), orvo_fold(old.sku3),
           orvo_fold(old.sku4));
  INSERT INTO item_sku_search(rowid, sku1, sku2, sku3, sku4)
    VALUES(new.number, orvo_fold(new.sku1), orvo_fold(new.sku2), orvo_fold(new.sku3),
           orvo_fold(new.sku4));
END;
CREATE TRIGGER items_sku_search_delete AFTER DELETE ON items BEGIN
  INSERT INTO item_sku_search(item_sku_search, rowid, sku1, sku2, sku3, sku4)
    VALUES('delete', old.number, orvo_fold(old.sku1), orvo_fold(old.sku2), orvo_fold(old.sku3),
           orvo_fold(old.sku4));
END;
)sql"},
    // The replay rule asks for each till's newest transaction. An index on (till, number)
    // has a hot page per till, each rewritten by every commit batch; one small row per till
    // costs a page or two per batch.
    {7, R"sql(
CREATE TABLE till_newest(
  till TEXT NOT NULL,
  enrolled INTEGER NOT NULL,
  number INTEGER NOT NULL,
  PRIMARY KEY (till, enrolled)
) WITHOUT ROWID;
INSERT INTO till_newest(till, enrolled, number)
  SELECT till, enrolled, max(number) FROM transactions GROUP BY till, enrolled;
CREATE TRIGGER transactions_till_newest AFTER INSERT ON transactions BEGIN
  INSERT INTO till_newest(till, enrolled, number) VALUES(new.till, new.enrolled, new.number)
    ON CONFLICT(till, enrolled) DO UPDATE SET number = max(number, excluded.number);
END;
DROP INDEX transactions_by_till;
)sql"},
    // A till's attempt is known by its till, kind, proposed number and contents: a late
    // duplicate of any of its attempts, from any server, finds the number it was stored under
    // (the newest stored under that key; the commit checks it under the shop's write lock).
    // Each sale keeps the address it came from, and whether its totals disagreed with its
    // lines. Stock changes other than sales and refunds are kept as adjustments, starting
    // from each item's stock less the moves of the sales it holds.
    {8, R"sql(
ALTER TABLE transactions ADD COLUMN peer_address TEXT NOT NULL DEFAULT '';
ALTER TABLE transactions ADD COLUMN inconsistent INTEGER NOT NULL DEFAULT 0;
CREATE TABLE till_attempts(
  till TEXT NOT NULL,
  enrolled INTEGER NOT NULL,
  kind TEXT NOT NULL,
  proposed_number INTEGER NOT NULL,
  fingerprint BLOB NOT NULL,
  number INTEGER NOT NULL,
  PRIMARY KEY (till, enrolled, kind, proposed_number, fingerprint)
) WITHOUT ROWID;
INSERT INTO till_attempts(till, enrolled, kind, proposed_number, fingerprint, number)
  SELECT till, enrolled, kind, proposed_number, fingerprint, max(number) FROM transactions
  GROUP BY till, enrolled, kind, proposed_number, fingerprint;
CREATE TRIGGER transactions_till_attempt AFTER INSERT ON transactions BEGIN
  INSERT INTO till_attempts(till, enrolled, kind, proposed_number, fingerprint, number)
    VALUES(new.till, new.enrolled, new.kind, new.proposed_number, new.fingerprint, new.number)
    ON CONFLICT(till, enrolled, kind, proposed_number, fingerprint)
    DO UPDATE SET number = max(number, excluded.number);
END;
CREATE INDEX transactions_inconsistent ON transactions(number) WHERE inconsistent <> 0;
CREATE TABLE stock_adjustments(
  id INTEGER PRIMARY KEY,
  item INTEGER NOT NULL,
  delta INTEGER NOT NULL,
  at TEXT NOT NULL,
  who TEXT NOT NULL,
  reason TEXT NOT NULL
);
CREATE INDEX stock_adjustments_by_item ON stock_adjustments(item, id);
INSERT INTO stock_adjustments(item, delta, at, who, reason)
  SELECT s.number, s.stock - coalesce(m.moved, 0), strftime('%Y-%m-%dT%H:%M:%SZ', 'now'), '',
         'opening stock'
  FROM item_stock s LEFT JOIN (
    SELECT l.item AS item, sum(CASE WHEN t.kind = 'sale' THEN -1
                                    WHEN t.items_faulty = 0 THEN 1 ELSE 0 END) AS moved
    FROM transaction_lines l JOIN transactions t ON t.number = l.transaction_number
    WHERE t.number <= coalesce((SELECT value FROM counters WHERE name = 'stock_through'), -1)
    GROUP BY l.item) m ON m.item = s.number
  WHERE s.stock <> coalesce(m.moved, 0)
  ORDER BY s.number;
)sql"},
    // The journal: signed, hash-chained entries of every sale, refund and change, with the
    // running totals and open day of the shop ('') and of each till, and the last verify.
    {9, R"sql(
CREATE TABLE journal(
  seq INTEGER PRIMARY KEY CHECK (seq >= 1),
  at TEXT NOT NULL,
  kind TEXT NOT NULL,
  ref INTEGER NOT NULL,
  body BLOB NOT NULL,
  prev_hash BLOB NOT NULL,
  hash BLOB NOT NULL,
  signature BLOB NOT NULL
);
CREATE TABLE journal_totals(
  scope TEXT PRIMARY KEY,
  day TEXT NOT NULL DEFAULT '',
  day_from INTEGER NOT NULL DEFAULT 0,
  head INTEGER NOT NULL DEFAULT 0,
  totals BLOB NOT NULL
) WITHOUT ROWID;
CREATE TABLE journal_checks(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  at TEXT NOT NULL,
  entries INTEGER NOT NULL,
  sound INTEGER NOT NULL,
  what TEXT NOT NULL
);
)sql"},
    // Back-office roles; the accounts made before roles existed are the owners'.
    {10, R"sql(
ALTER TABLE web_users ADD COLUMN role TEXT NOT NULL DEFAULT 'owner';
ALTER TABLE web_users ADD COLUMN disabled INTEGER NOT NULL DEFAULT 0;
-- The back office finds any part of a description, as the SKU index finds any part of an SKU
-- (kept the same way: no copy of the texts, the triggers hand it the old ones).
CREATE VIRTUAL TABLE item_description_search USING fts5(description,
  tokenize = 'trigram case_sensitive 1', content = '', columnsize = 0);
INSERT INTO item_description_search(item_description_search, rank) VALUES('hashsize', 8388608);
INSERT INTO item_description_search(rowid, description)
  SELECT number, orvo_fold(description) FROM items ORDER BY number;
CREATE TRIGGER items_description_search_replace BEFORE INSERT ON items BEGIN
  INSERT INTO item_description_search(item_description_search, rowid, description)
    SELECT 'delete', number, orvo_fold(description) FROM items WHERE number = new.number;
END;
CREATE TRIGGER items_description_search_insert AFTER INSERT ON items BEGIN
  INSERT INTO item_description_search(rowid, description)
    VALUES(new.number, orvo_fold(new.description));
END;
CREATE TRIGGER items_description_search_update AFTER UPDATE OF number, description ON items
BEGIN
  INSERT INTO item_description_search(item_description_search, rowid, description)
    VALUES('delete', old.number, orvo_fold(old.description));
  INSERT INTO item_description_search(rowid, description)
    VALUES(new.number, orvo_fold(new.description));
END;
CREATE TRIGGER items_description_search_delete AFTER DELETE ON items BEGIN
  INSERT INTO item_description_search(item_description_search, rowid, description)
    VALUES('delete', old.number, orvo_fold(old.description));
END;
-- A retired item leaves items (the tills find it no more) and is kept here as its CSV text,
-- whatever columns items has by then.
CREATE TABLE retired_items(
  number INTEGER PRIMARY KEY,
  retired_at TEXT NOT NULL,
  "user" TEXT NOT NULL,
  description TEXT NOT NULL,
  stock INTEGER NOT NULL,
  csv TEXT NOT NULL
);
)sql"},
    // Tills that sell while the server is away keep a copy of the catalogue: each item's last
    // change gets the next change counter (a removed item keeps its row as a tombstone), so a
    // till asks only for what changed since its last copy. INSERT OR REPLACE fires the insert
    // trigger alone.
    {11, R"sql(
CREATE TABLE item_changes(
  number INTEGER PRIMARY KEY,
  change INTEGER NOT NULL
);
CREATE UNIQUE INDEX item_changes_by_change ON item_changes(change);
CREATE TRIGGER items_change_insert AFTER INSERT ON items BEGIN
  INSERT INTO item_changes(number, change)
    VALUES(new.number, (SELECT coalesce(max(change), 0) + 1 FROM item_changes))
    ON CONFLICT(number) DO UPDATE SET change = excluded.change;
END;
CREATE TRIGGER items_change_update AFTER UPDATE ON items BEGIN
  INSERT INTO item_changes(number, change)
    VALUES(old.number, (SELECT coalesce(max(change), 0) + 1 FROM item_changes))
    ON CONFLICT(number) DO UPDATE SET change = excluded.change;
  INSERT INTO item_changes(number, change)
    VALUES(new.number, (SELECT coalesce(max(change), 0) + 1 FROM item_changes))
    ON CONFLICT(number) DO UPDATE SET change = excluded.change;
END;
CREATE TRIGGER items_change_delete AFTER DELETE ON items BEGIN
  INSERT INTO item_changes(number, change)
    VALUES(old.number, (SELECT coalesce(max(change), 0) + 1 FROM item_changes))
    ON CONFLICT(number) DO UPDATE SET change = excluded.change;
END;
)sql"},
    // Sales a till made while the server was away, forwarded later: each stored once under the
    // till's own offline number, dated when it was sold; and what each till last said was still
    // waiting behind its forwards (oldest: seconds since 1970 UTC, 0 none).
    {12, R"sql(
CREATE TABLE offline_sales(
  number INTEGER PRIMARY KEY REFERENCES transactions(number),
  till TEXT NOT NULL,
  enrolled INTEGER NOT NULL,
  offline_number INTEGER NOT NULL,
  sold_at TEXT NOT NULL,
  forwarded_at TEXT NOT NULL,
  UNIQUE (till, enrolled, offline_number)
);
CREATE TABLE till_waiting(
  till TEXT NOT NULL,
  enrolled INTEGER NOT NULL,
  waiting INTEGER NOT NULL,
  oldest INTEGER NOT NULL,
  offline_number INTEGER NOT NULL,
  told_at TEXT NOT NULL,
  PRIMARY KEY (till, enrolled)
) WITHOUT ROWID;
)sql"},
    // Payments on account and corrections of a customer's balance, taken in the back office:
    // the balance history beside the sales and refunds that moved it.
    {13, R"sql(
CREATE TABLE account_payments(
  id INTEGER PRIMARY KEY,
  customer INTEGER NOT NULL,
  at TEXT NOT NULL,
  kind TEXT NOT NULL,
  form TEXT NOT NULL,
  amount REAL NOT NULL,
  balance_before REAL NOT NULL,
  balance_after REAL NOT NULL,
  note TEXT NOT NULL,
  "user" TEXT NOT NULL
);
CREATE INDEX account_payments_by_customer ON account_payments(customer, at);
)sql"},
    // An item's stock history reads its newest sales from this index and stops at the page,
    // however many sales the shop holds. The time index carries what a day's figures sum, so
    // that the Sales page and the reports read it alone, not every head of the day.
    {14, R"sql(
DROP INDEX transactions_by_time;
CREATE INDEX transactions_by_time ON transactions(committed_at, kind, grand_total, inconsistent,
  computer, payment_type, clerk);
)sql"},
};

// The same schema on PostgreSQL, version by version. The folded columns are bytea (compared
// byte by byte, as SQLite compares BLOBs); instr() is SQLite's, so that both engines run the
// same searches. "Contains" searches use trigram (pg_trgm) indexes of the folded texts in
// escape form, confirmed byte-wise by instr().
constexpr Migration kPostgresMigrations[] = {
    {1, R"sql(
CREATE FUNCTION instr(bytea, bytea) RETURNS integer
  AS 'SELECT position($2 IN $1)' LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE;

CREATE TABLE settings(
  name text PRIMARY KEY,
  value text NOT NULL
);

CREATE TABLE counters(
  name text PRIMARY KEY,
  value bigint NOT NULL
);

CREATE TABLE operators(
  number bigint PRIMARY KEY CHECK (number BETWEEN 1 AND 99),
  name text NOT NULL,
  pin bytea NOT NULL,
  hidden bigint NOT NULL DEFAULT 0
);

CREATE TABLE items(
  number bigint PRIMARY KEY CHECK (number > 0),
  description text NOT NULL,
  description_fold bytea NOT NULL,
  sku1 text NOT NULL DEFAULT '',
  sku2 text NOT NULL DEFAULT '',
  sku3 text NOT NULL DEFAULT '',
  sku4 text NOT NULL DEFAULT '',
  sku_fold bytea NOT NULL,
  order_code text NOT NULL DEFAULT '',
  order_code_fold bytea NOT NULL,
  category bigint NOT NULL CHECK (category BETWEEN 0 AND 17),
  retail_price double precision NOT NULL DEFAULT 0,
  trade_price double precision NOT NULL DEFAULT 0,
  cost_price double precision NOT NULL DEFAULT 0,
  tax_code bigint NOT NULL DEFAULT 1,
  stock bigint NOT NULL DEFAULT 0,
  restock_level bigint NOT NULL DEFAULT 0,
  min_order bigint NOT NULL DEFAULT 0,
  order_quantity bigint NOT NULL DEFAULT 0,
  on_order bigint NOT NULL DEFAULT 0,
  committed bigint NOT NULL DEFAULT 0,
  delivery_lead bigint NOT NULL DEFAULT 0,
  labels bigint NOT NULL DEFAULT 0,
  delivery_charge double precision NOT NULL DEFAULT 0,
  weight double precision NOT NULL DEFAULT 0,
  weight_priced bigint NOT NULL DEFAULT 0,
  stock_picture bigint NOT NULL DEFAULT 0,
  own_picture bigint NOT NULL DEFAULT 0,
  alternate_free bigint NOT NULL DEFAULT 0,
  round_down bigint NOT NULL DEFAULT 0,
  sale_or_return bigint NOT NULL DEFAULT 0,
  date_added text NOT NULL DEFAULT '',
  notes text NOT NULL DEFAULT ''
);
CREATE INDEX items_by_description ON items(description_fold, number);
CREATE INDEX items_by_order_code ON items(order_code_fold);
CREATE INDEX items_by_category ON items(category, number);

CREATE TABLE customers(
  number bigint PRIMARY KEY CHECK (number BETWEEN 1 AND 100000000000000000),
  name text NOT NULL,
  name_fold bytea NOT NULL,
  road text NOT NULL DEFAULT '',
  area text NOT NULL DEFAULT '',
  town text NOT NULL DEFAULT '',
  post_code text NOT NULL DEFAULT '',
  telephone text NOT NULL DEFAULT '',
  extension text NOT NULL DEFAULT '',
  telephone2 text NOT NULL DEFAULT '',
  fax text NOT NULL DEFAULT '',
  ship_name text NOT NULL DEFAULT '',
  ship_road text NOT NULL DEFAULT '',
  ship_area text NOT NULL DEFAULT '',
  ship_town text NOT NULL DEFAULT '',
  ship_post_code text NOT NULL DEFAULT '',
  contact text NOT NULL DEFAULT '',
  notes text NOT NULL DEFAULT '',
  customer_group bigint NOT NULL DEFAULT 1,
  comment text NOT NULL DEFAULT '',
  comment2 text NOT NULL DEFAULT '',
  card1 bytea NOT NULL DEFAULT '',
  card1_expiry text NOT NULL DEFAULT '',
  card2 bytea NOT NULL DEFAULT '',
  card2_expiry text NOT NULL DEFAULT '',
  email text NOT NULL DEFAULT '',
  terms bigint NOT NULL DEFAULT 1,
  tax_code bigint NOT NULL DEFAULT 1,
  balance double precision NOT NULL DEFAULT 0,
  credit_limit double precision NOT NULL DEFAULT 2000,
  total_purchases double precision NOT NULL DEFAULT 0,
  transactions bigint NOT NULL DEFAULT 0,
  last_reference bigint NOT NULL DEFAULT 0,
  origination text NOT NULL DEFAULT '',
  last_used text NOT NULL DEFAULT 'NEW',
  last_payment text NOT NULL DEFAULT ''
);
CREATE INDEX customers_by_name ON customers(name_fold, number);

CREATE TABLE transactions(
  number bigint PRIMARY KEY CHECK (number >= 0),
  kind text NOT NULL CHECK (kind IN ('sale', 'refund')),
  computer text NOT NULL,
  proposed_number bigint NOT NULL,
  fingerprint bytea NOT NULL,
  committed_at text NOT NULL,
  customer bigint NOT NULL,
  customer_name text NOT NULL DEFAULT '',
  clerk bigint NOT NULL,
  line_count bigint NOT NULL,
  total_nontaxable double precision NOT NULL,
  total_taxable double precision NOT NULL,
  subtotal double precision NOT NULL,
  total_tax1 double precision NOT NULL,
  total_tax2 double precision NOT NULL,
  total_cost double precision NOT NULL,
  grand_total double precision NOT NULL,
  total_discount double precision NOT NULL,
  paid_cash double precision NOT NULL,
  paid_eft double precision NOT NULL,
  paid_eft_other double precision NOT NULL,
  paid_cheque double precision NOT NULL,
  balance_before double precision NOT NULL,
  balance_after double precision NOT NULL,
  payment_type text NOT NULL,
  till_time text NOT NULL,
  till_date text NOT NULL,
  note text NOT NULL,
  repayment_form bigint NOT NULL DEFAULT 0,
  items_faulty bigint NOT NULL DEFAULT 0
);
CREATE INDEX transactions_by_proposal ON transactions(computer, proposed_number);

CREATE TABLE transaction_lines(
  transaction_number bigint NOT NULL REFERENCES transactions(number),
  line bigint NOT NULL,
  item bigint NOT NULL,
  description text NOT NULL,
  nontaxable double precision NOT NULL,
  taxable double precision NOT NULL,
  tax1 double precision NOT NULL,
  tax2 double precision NOT NULL,
  cost double precision NOT NULL,
  discount double precision NOT NULL,
  total double precision NOT NULL,
  PRIMARY KEY (transaction_number, line)
);
)sql"},
    {2, R"sql(
CREATE TABLE tills(
  name text PRIMARY KEY,
  fingerprint text NOT NULL,
  enrolled text NOT NULL,
  revoked text
);
)sql"},
    {3, R"sql(
ALTER TABLE transactions ADD COLUMN till text NOT NULL DEFAULT '';
ALTER TABLE transactions ADD COLUMN enrolled bigint NOT NULL DEFAULT 0;
ALTER TABLE transactions ADD COLUMN stored_ms bigint NOT NULL DEFAULT 0;
ALTER TABLE transactions ADD COLUMN replays bigint NOT NULL DEFAULT 0;
ALTER TABLE transactions ADD COLUMN last_replay_at text NOT NULL DEFAULT '';
UPDATE transactions SET till = computer;
DROP INDEX transactions_by_proposal;
CREATE INDEX transactions_by_till ON transactions(till, enrolled, number);
)sql"},
    {4, R"sql(
CREATE TABLE item_stock(
  number bigint PRIMARY KEY,
  stock bigint NOT NULL DEFAULT 0
);
INSERT INTO item_stock(number, stock) SELECT number, stock FROM items;
ALTER TABLE items DROP COLUMN stock;
INSERT INTO counters(name, value)
  VALUES('stock_through', (SELECT coalesce(max(number), 0) FROM transactions))
  ON CONFLICT(name) DO UPDATE SET value = excluded.value;
CREATE FUNCTION items_stock_delete() RETURNS trigger AS $$
BEGIN
  DELETE FROM item_stock WHERE number = old.number;
  RETURN old;
END $$ LANGUAGE plpgsql;
CREATE TRIGGER items_stock_delete AFTER DELETE ON items
  FOR EACH ROW EXECUTE FUNCTION items_stock_delete();

CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE INDEX items_sku_search ON items USING gin (encode(sku_fold, 'escape') gin_trgm_ops);
CREATE INDEX customers_name_search ON customers
  USING gin (encode(name_fold, 'escape') gin_trgm_ops);
)sql"},
    {5, R"sql(
CREATE TABLE web_users(
  name text PRIMARY KEY,
  password_hash text NOT NULL,
  failures bigint NOT NULL DEFAULT 0,
  locked_until bigint NOT NULL DEFAULT 0
);

CREATE TABLE web_changes(
  id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  at text NOT NULL,
  "user" text NOT NULL,
  what text NOT NULL
);

CREATE INDEX transactions_by_time ON transactions(committed_at);
CREATE INDEX transactions_by_customer ON transactions(customer, number);
)sql"},
    // The trigram index here is an index of items itself, with no copy to drop.
    {6, "SELECT 1"},
    // The index stays: here a commit's time goes to the sale's rows, not to its pages.
    {7, "SELECT 1"},
    {8, R"sql(
ALTER TABLE transactions ADD COLUMN peer_address text NOT NULL DEFAULT '';
ALTER TABLE transactions ADD COLUMN inconsistent bigint NOT NULL DEFAULT 0;
CREATE TABLE till_attempts(
  till text NOT NULL,
  enrolled bigint NOT NULL,
  kind text NOT NULL,
  proposed_number bigint NOT NULL,
  fingerprint bytea NOT NULL,
  number bigint NOT NULL,
  PRIMARY KEY (till, enrolled, kind, proposed_number, fingerprint)
);
INSERT INTO till_attempts(till, enrolled, kind, proposed_number, fingerprint, number)
  SELECT till, enrolled, kind, proposed_number, fingerprint, max(number) FROM transactions
  GROUP BY till, enrolled, kind, proposed_number, fingerprint;
CREATE FUNCTION transactions_till_attempt() RETURNS trigger AS $$
BEGIN
  INSERT INTO till_attempts(till, enrolled, kind, proposed_number, fingerprint, number)
    VALUES(new.till, new.enrolled, new.kind, new.proposed_number, new.fingerprint, new.number)
    ON CONFLICT(till, enrolled, kind, proposed_number, fingerprint)
    DO UPDATE SET number = greatest(till_attempts.number, excluded.number);
  RETURN new;
END $$ LANGUAGE plpgsql;
CREATE TRIGGER transactions_till_attempt AFTER INSERT ON transactions
  FOR EACH ROW EXECUTE FUNCTION transactions_till_attempt();
CREATE INDEX transactions_inconsistent ON transactions(number) WHERE inconsistent <> 0;
CREATE TABLE stock_adjustments(
  id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  item bigint NOT NULL,
  delta bigint NOT NULL,
  at text NOT NULL,
  who text NOT NULL,
  reason text NOT NULL
);
CREATE INDEX stock_adjustments_by_item ON stock_adjustments(item, id);
INSERT INTO stock_adjustments(item, delta, at, who, reason)
  SELECT s.number, s.stock - coalesce(m.moved, 0),
         to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS"Z"'), '', 'opening stock'
  FROM item_stock s LEFT JOIN (
    SELECT l.item AS item, sum(CASE WHEN t.kind = 'sale' THEN -1
                                    WHEN t.items_faulty = 0 THEN 1 ELSE 0 END) AS moved
    FROM transaction_lines l JOIN transactions t ON t.number = l.transaction_number
    WHERE t.number <= coalesce((SELECT value FROM counters WHERE name = 'stock_through'), -1)
    GROUP BY l.item) m ON m.item = s.number
  WHERE s.stock <> coalesce(m.moved, 0)
  ORDER BY s.number;
)sql"},
    {9, R"sql(
CREATE TABLE journal(
  seq bigint PRIMARY KEY CHECK (seq >= 1),
  at text NOT NULL,
  kind text NOT NULL,
  ref bigint NOT NULL,
  body bytea NOT NULL,
  prev_hash bytea NOT NULL,
  hash bytea NOT NULL,
  signature bytea NOT NULL
);
CREATE TABLE journal_totals(
  scope text PRIMARY KEY,
  day text NOT NULL DEFAULT '',
  day_from bigint NOT NULL DEFAULT 0,
  head bigint NOT NULL DEFAULT 0,
  totals bytea NOT NULL
);
CREATE TABLE journal_checks(
  id bigint PRIMARY KEY CHECK (id = 1),
  at text NOT NULL,
  entries bigint NOT NULL,
  sound bigint NOT NULL,
  what text NOT NULL
);
)sql"},
    {10, R"sql(
ALTER TABLE web_users ADD COLUMN role text NOT NULL DEFAULT 'owner';
ALTER TABLE web_users ADD COLUMN disabled bigint NOT NULL DEFAULT 0;
CREATE INDEX items_description_search ON items
  USING gin (encode(description_fold, 'escape') gin_trgm_ops);
CREATE TABLE retired_items(
  number bigint PRIMARY KEY,
  retired_at text NOT NULL,
  "user" text NOT NULL,
  description text NOT NULL,
  stock bigint NOT NULL,
  csv text NOT NULL
);
)sql"},
    // Several servers write items here at once: the counter is a sequence.
    {11, R"sql(
CREATE SEQUENCE item_change_counter;
CREATE TABLE item_changes(
  number bigint PRIMARY KEY,
  change bigint NOT NULL
);
CREATE INDEX item_changes_by_change ON item_changes(change);
CREATE FUNCTION items_change_note() RETURNS trigger AS $$
BEGIN
  IF TG_OP <> 'INSERT' THEN
    INSERT INTO item_changes(number, change) VALUES(old.number, nextval('item_change_counter'))
      ON CONFLICT(number) DO UPDATE SET change = excluded.change;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    INSERT INTO item_changes(number, change) VALUES(new.number, nextval('item_change_counter'))
      ON CONFLICT(number) DO UPDATE SET change = excluded.change;
  END IF;
  RETURN NULL;
END $$ LANGUAGE plpgsql;
CREATE TRIGGER items_change_note AFTER INSERT OR UPDATE OR DELETE ON items
  FOR EACH ROW EXECUTE FUNCTION items_change_note();
)sql"},
    {12, R"sql(
CREATE TABLE offline_sales(
  number bigint PRIMARY KEY REFERENCES transactions(number),
  till text NOT NULL,
  enrolled bigint NOT NULL,
  offline_number bigint NOT NULL,
  sold_at text NOT NULL,
  forwarded_at text NOT NULL,
  UNIQUE (till, enrolled, offline_number)
);
CREATE TABLE till_waiting(
  till text NOT NULL,
  enrolled bigint NOT NULL,
  waiting bigint NOT NULL,
  oldest bigint NOT NULL,
  offline_number bigint NOT NULL,
  told_at text NOT NULL,
  PRIMARY KEY (till, enrolled)
);
)sql"},
    // Payments on account and corrections of a customer's balance.
    {13, R"sql(
CREATE TABLE account_payments(
  id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  customer bigint NOT NULL,
  at text NOT NULL,
  kind text NOT NULL,
  form text NOT NULL,
  amount double precision NOT NULL,
  balance_before double precision NOT NULL,
  balance_after double precision NOT NULL,
  note text NOT NULL,
  "user" text NOT NULL
);
CREATE INDEX account_payments_by_customer ON account_payments(customer, at);
)sql"},
    {14, R"sql(
DROP INDEX transactions_by_time;
CREATE INDEX transactions_by_time ON transactions(committed_at, kind, grand_total, inconsistent,
  computer, payment_type, clerk);
)sql"},
};

// Versions of a PostgreSQL database: one row, made by the first migration run.
constexpr const char* kPostgresVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version(version integer NOT NULL)";

// The version that gave transactions their stored time.
constexpr int kReplayRuleVersion = 3;

}  // namespace

// Reads the last entry of the SQLite table for both engines, 7 as the tables stand, so both must
// end with the same version. Connection::open compares a read-only database with it: once an entry
// is added, a database of the version before cannot be opened that way until a writing connection
// has migrated it.
int LatestSchemaVersion() { return kMigrations[std::size(kMigrations) - 1].version; }

// Gives 0 where no shop has been set up: a new SQLite file has user_version 0, and on PostgreSQL a
// missing version table and an empty one both count as 0. ShopExists takes a number above 0 as the
// sign of a shop. Nothing is written, so read-only connections can ask too.
Result<int> SchemaVersion(const Database& db) {
  const bool pg = db.dialect() == Dialect::kPostgres;
  // On an empty table max() gives one row holding NULL, which coalesce turns into 0. PostgreSQL is
  // in that state after the table has been made and before the first migration commits.
  auto stmt = db.prepareStatement(
      pg ? "SELECT coalesce((SELECT max(version) FROM schema_version), 0)" : "PRAGMA user_version");
  // PostgreSQL looks up table names while preparing, so a missing schema_version shows here and
  // not at step(). Inside an open transaction such a failure would also spoil the transaction;
  // MigrateSchema has made the table before it begins one.
  if (!stmt.ok()) {
    // A PostgreSQL database that never held a shop has no version table yet.
    if (pg) return 0;
    return stmt.status();
  }
  // Both queries give one row whenever they succeed, so false means a failure. It must not be
  // taken for version 0, or a database that could not be read would look like a new one.
  if (!(*stmt)->step()) return Status::IoError("cannot read the schema version");
  return (*stmt)->int32(0);
}

namespace {

// Rows stored before the replay rule had a stored time of 0, which no retry matches: a till
// that retries its last sale minutes after the upgrade would have it stored twice. Each
// till's newest transaction (the only one a retry can be of) takes the upgrade's time.
Status StampUpgradedNewest(const Database& db) {
  auto stmt = db.prepareStatement(
      "UPDATE transactions SET stored_ms = ?1 WHERE stored_ms = 0 AND number IN "
      "(SELECT max(number) FROM transactions GROUP BY till, enrolled)");
  if (!stmt.ok()) return stmt.status();
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  (*stmt)->bind(1, static_cast<std::int64_t>(now.count()));
  return (*stmt)->run();
}

// The migrations above the database's version; each in a transaction of its own unless the
// caller holds one around them all.
Status RunMigrations(const Database& db, int target, bool ownTransactions) {
  const bool pg = db.dialect() == Dialect::kPostgres;
  if (pg) {
    if (Status s = db.exec(kPostgresVersionTable); !s.ok()) return s;
  }
  auto current = SchemaVersion(db);
  if (!current.ok()) return current.status();
  if (*current > LatestSchemaVersion()) {
    return Status::Invalid("the database has schema version " + std::to_string(*current) +
                           ", newer than this program (" + std::to_string(LatestSchemaVersion()) +
                           ")");
  }
  static_assert(std::size(kMigrations) == std::size(kPostgresMigrations));
  for (std::size_t i = 0; i < std::size(kMigrations); ++i) {
    const Migration& m = pg ? kPostgresMigrations[i] : kMigrations[i];
    if (m.version <= *current) continue;
    if (target > 0 && m.version > target) break;
    Transaction txn(db);
    if (ownTransactions) {
      if (Status s = txn.begin(); !s.ok()) return s;
    }
    if (pg) {
      // Another server may have migrated while this one waited for the lock.
      auto now = SchemaVersion(db);
      if (!now.ok()) return now.status();
      if (*now >= m.version) continue;
    }
    if (Status s = db.exec(m.sql); !s.ok()) return s;
    if (m.version == kReplayRuleVersion) {
      if (Status s = StampUpgradedNewest(db); !s.ok()) return s;
    }
    // The version is this program's own constant.
    const std::string set = pg ? "DELETE FROM schema_version; INSERT INTO schema_version VALUES(" +
                                     std::to_string(m.version) + ")"
                               : "PRAGMA user_version=" + std::to_string(m.version);
    if (Status s = db.exec(set.c_str()); !s.ok()) return s;
    if (ownTransactions) {
      if (Status s = txn.commit(); !s.ok()) return s;
    }
  }
  return Status::Ok();
}

}  // namespace

Status MigrateSchema(const Database& db, int target) { return RunMigrations(db, target, true); }

Status MigrateSchemaInTransaction(const Database& db) { return RunMigrations(db, 0, false); }

}  // namespace orvo
