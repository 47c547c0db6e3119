// Admin operations over a shop database.
#include "admin/shop_admin.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "csv/shop_csv.h"
#include "journal/journal_key.h"
#include "journal/journal_shop.h"
#include "platform/base/cp1252.h"
#include "serverlink/record_text.h"
#include "service/parameter_settings.h"
#include "shop/card_numbers.h"
#include "shop/customer_store.h"
#include "shop/item_import.h"
#include "shop/item_store.h"
#include "shop/operator_store.h"
#include "shop/pin_vault.h"
#include "shop/settings_store.h"
#include "shop/stock_adjustments.h"
#include "shop/transaction_store.h"
#include "shop/web_user_store.h"
#include "store/utc_stamp.h"

namespace orvo {
namespace {

// True only when stat succeeds, so a dangling symbolic link, or a path below a directory that may
// not be searched, counts as absent.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A check that itself fails passes its own status on; only a check that ran and found nothing
// becomes NotFound with the hint to use init. Making a database is left to CreateShop, which opens
// with kCreate.
Result<Connection> OpenShop(const std::string& dbPath) {
  auto exists = ShopExists(dbPath);
  if (!exists.ok()) return exists.status();
  if (!*exists) return Status::NotFound("no shop database " + dbPath + " (make one with init)");
  return Connection::open(dbPath, SqliteDb::Mode::kReadWrite);
}

}  // namespace

// Reads in binary, so line ends and zero bytes come through unchanged, and holds the whole file in
// memory.
Result<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::IoError("cannot read " + path + ": " + std::strerror(errno));
  std::ostringstream ss;
  // An empty file inserts nothing, which sets failbit on ss but not on in, so it still comes back
  // as an empty text and not as an error.
  ss << in.rdbuf();
  if (in.bad()) return Status::IoError("cannot read " + path);
  return ss.str();
}

// Writes to a neighbour of the target and renames it over the target as the last step, so a reader
// finds either the old content or the whole new one. The temporary file is in the same directory
// because rename cannot cross file systems. The result carries the new file's permissions, mode
// less the umask, not those of the file it replaces.
Status WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                           unsigned mode) {
  const std::string tmp = path + ".tmp";
  ::unlink(tmp.c_str());  // a stale one may have looser permissions
  // The mode counts only when open creates the file. O_EXCL makes sure of that: if the name has
  // come back since the unlink, the open fails instead of writing into a file with other
  // permissions.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return Status::IoError("cannot write " + path + ": " + std::strerror(errno));
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped: of 10
    // bytes with 4 taken, the next call starts at p + 4 with 6 left. With size 0 the loop is
    // skipped and the result is an empty file.
    const ssize_t n = ::write(fd, p + done, size - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return Status::IoError("cannot write " + path + ": " + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  // The data has to be on disk before the rename; otherwise a power cut could leave the target's
  // name on a file whose content was never written.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return Status::IoError("cannot write " + path + ": " + std::strerror(errno));
  }
  return Status::Ok();
}

// All three paths, the database, the PIN key and the journal key, are checked before the first one
// is made, so a refusal for an existing file leaves everything as it was.
Status CreateShop(const std::string& dbPath) {
  auto exists = ShopExists(dbPath);
  if (!exists.ok()) return exists.status();
  if (*exists) return Status::Invalid(dbPath + " already exists; nothing was changed");
  const std::string keyPath = PinVault::keyPathFor(dbPath);
  if (Exists(keyPath)) return Status::Invalid(keyPath + " already exists; nothing was changed");
  const std::string journalKey = journal::JournalKey::pathFor(dbPath);
  if (Exists(journalKey))
    return Status::Invalid(journalKey + " already exists; nothing was changed");
  {
    // The connection lives only in this block, so the database is closed before its permissions
    // are set and the key files are made.
    auto c = Connection::open(dbPath, SqliteDb::Mode::kCreate);
    if (!c.ok()) return c.status();
  }
  // Customers' details: for the shop's server account only.
  if (!IsPostgresTarget(dbPath)) ::chmod(dbPath.c_str(), 0600);
  auto vault = PinVault::open(keyPath, true);
  if (!vault.ok()) return vault.status();
  return journal::JournalKey::open(journalKey, true).status();
}

namespace {

// Rows go into the database as they are read, all in one transaction that commits only when
// the whole file was good: memory stays bounded whatever the file's size.
template <typename Row>
using StoreRow = std::function<Status(Connection&, const Row&)>;

// A parser pulls rows from the stream, hands each to the sink and returns how many there were.
// That count becomes the number in the journal note and the result of the import.
template <typename Row>
using ParseRows =
    std::function<Result<std::size_t>(CsvStream&, const std::function<Status(const Row&)>&)>;

// Opens the shop, then runs parse, store, finish and the journal note inside one transaction. Each
// early return before the commit leaves the transaction to its destructor, which undoes the rows
// stored so far.
template <typename Row>
Result<std::size_t> ImportStream(const std::string& dbPath, CsvStream& stream,
                                 const ParseRows<Row>& parse, const StoreRow<Row>& store,
                                 const RowProgress& progress = {},
                                 const std::function<Status()>& finish = {}) {
  auto c = OpenShop(dbPath);
  if (!c.ok()) return c.status();
  // The sorts that build an index at the end, and the notes of a bulk load, go to temporary
  // files: in memory they would grow with the file.
  if (!c->postgres()) {
    if (Status s = c->db().exec("PRAGMA temp_store=FILE"); !s.ok()) return s;
  }
  // Declared after the connection and so destroyed before it: a rollback still has an open
  // connection to work on.
  Transaction txn(c->db());
  if (Status s = txn.begin(); !s.ok()) return s;
  Connection& conn = *c;
  std::size_t stored = 0;
  auto n = parse(stream, [&](const Row& row) {
    Status s = store(conn, row);
    // Rows are counted only when someone asked for progress, and reported at 4096, 8192 and so on.
    // A file of 5000 rows reports once; the final count comes from the parser, not from here.
    if (progress && ++stored % 4096 == 0) progress(stored);
    return s;
  });
  if (!n.ok()) return n.status();  // rolled back: nothing is half-imported
  // Must come before the commit, so that whatever a bulk load does at its end succeeds or is
  // undone together with the rows.
  if (finish) {
    if (Status s = finish(); !s.ok()) return s;
  }
  // Noted before the commit, so an import whose note cannot be written is abandoned too.
  if (Status s = journal::NoteChange(conn, dbPath,
                                     "imported " + std::to_string(*n) + " rows from a CSV file");
      !s.ok())
    return s;
  if (Status s = txn.commit(); !s.ok()) return s;
  return *n;
}

// The file stays the caller's to close and must outlive the stream. fread gives a short count both
// at the end of the file and on an error, which is why ImportFile asks ferror afterwards.
CsvStream::Source FileSource(std::FILE* f) {
  return [f](char* buffer, std::size_t capacity) { return std::fread(buffer, 1, capacity, f); };
}

template <typename Row>
Result<std::size_t> ImportFile(const std::string& dbPath, const std::string& csvPath,
                               const ParseRows<Row>& parse, const StoreRow<Row>& store,
                               const RowProgress& progress,
                               const std::function<Status()>& finish = {}) {
  std::FILE* f = std::fopen(csvPath.c_str(), "rb");
  if (!f) return Status::IoError("cannot read " + csvPath + ": " + std::strerror(errno));
  CsvStream stream(FileSource(f));
  auto n = ImportStream<Row>(dbPath, stream, parse, store, progress, finish);
  // Has to be asked before fclose, after which the handle may not be used.
  const bool readFailed = std::ferror(f) != 0;
  std::fclose(f);
  if (readFailed && n.ok()) return Status::IoError("cannot read " + csvPath);
  return n;
}

// Customers are imported as one bulk load, begun at the first row. Each is stored with its
// card numbers sealed; a card column holding the masked form of the stored number (as an
// export writes it) keeps that number.
struct CustomersImport {
  StoreRow<CustomerRow> store;
  std::function<Status()> finish;
};

// The vault is opened here, before the shop, so a missing key stops the import before any row is
// read. Both functions share one optional load through a shared pointer. It starts empty because
// the connection it needs exists only once ImportStream calls store; a file without rows never
// begins a load, and finish then simply succeeds.
Result<CustomersImport> CustomersBulkImport(const std::string& dbPath) {
  auto vault = PinVault::open(PinVault::keyPathFor(dbPath), false);
  if (!vault.ok()) return vault.status();
  auto load = std::make_shared<std::optional<CustomerBulkLoad>>();
  return CustomersImport{[load, vault = *vault](Connection& c, const CustomerRow& given) -> Status {
                           if (!*load) {
                             auto begun = CustomerBulkLoad::Begin(c);
                             if (!begun.ok()) return begun.status();
                             load->emplace(std::move(*begun));
                           }
                           // Sealing changes the row, and the parser's row is const, so a copy is
                           // worked on.
                           CustomerRow row = given;
                           auto existing = CustomerByNumber(c, row.number);
                           if (!existing.ok()) return existing.status();
                           // The first star opens the Result, the second the row that may be in
                           // it. A null pointer tells SealCardNumbers that the customer is new and
                           // has no stored number to keep.
                           SealCardNumbers(row, *existing ? &**existing : nullptr, vault);
                           return (*load)->put(row);
                         },
                         [load] { return *load ? (*load)->finish() : Status::Ok(); }};
}

// Items are imported as one bulk load, begun at the first row. The file sets only the
// columns its header names; an existing item's stock only when asked (an adjustment). The
// change log gets what the import changed.
struct ItemsImport {
  ParseRows<ItemRow> parse;
  StoreRow<ItemRow> store;
  std::function<Status()> finish;
  // Outlives the import, so the caller can describe the counts after the rows are committed.
  std::shared_ptr<ItemImportTally> tally;
};

// The three functions work on one shared State: parse fills in the columns the header names, store
// begins the load at the first row and counts, finish ends the load and writes the change log from
// the counts. One result serves one import, since neither load nor tally is reset.
ItemsImport ItemsBulkImport(bool setStock) {
  struct State {
    std::optional<ItemBulkLoad> load;
    ItemImportOptions options;
    ItemImportTally tally;
    // Points at ImportStream's own connection, so it is good only until that call returns; finish
    // is called within it.
    Connection* c = nullptr;
  };
  auto st = std::make_shared<State>();
  st->options.setStock = setStock;
  // The state's own function may not hold the state: a plain pointer, it lives as long.
  State* self = st.get();
  // Sends rows that ImportItem inserts through the same bulk load. The load must exist by then,
  // which store sees to before it calls ImportItem.
  st->options.insert = [self](Connection&, const ItemRow& row) { return self->load->put(row); };
  // Shares ownership of the whole State while pointing at its tally, so the counts stay valid for
  // as long as the caller holds this pointer.
  auto tally = std::shared_ptr<ItemImportTally>(st, &st->tally);
  return {[st](CsvStream& stream, const std::function<Status(const ItemRow&)>& sink) {
            return StreamItemsCsvColumns(stream, sink, st->options.columns);
          },
          [st](Connection& c, const ItemRow& row) -> Status {
            if (!st->load) {
              auto begun = ItemBulkLoad::Begin(c);
              if (!begun.ok()) return begun.status();
              st->load.emplace(std::move(*begun));
              st->c = &c;
            }
            // Into a shop without items every row is new: no stored row to read.
            if (st->load->fresh()) {
              // ImportItem, which is handed the tally, is skipped on this path, so the row has to
              // be counted here.
              ++st->tally.added;
              return st->load->put(row);
            }
            return ImportItem(c, row, st->options, st->tally);
          },
          [st] {
            // No load means no row arrived: nothing to finish, and no entry in the change log.
            if (!st->load) return Status::Ok();
            if (Status s = st->load->finish(); !s.ok()) return s;
            return AppendWebChange(
                *st->c, {UtcStamp(), "command line", "imported " + DescribeItemImport(st->tally)});
          },
          tally};
}

}  // namespace

// The summary may be null and is written only after a successful import; on failure the caller's
// text is left alone.
Result<std::size_t> ImportItemsCsv(const std::string& dbPath, const std::string& csvText,
                                   bool setStock, std::string* summary) {
  CsvStream stream(TextSource(csvText));
  const ItemsImport items = ItemsBulkImport(setStock);
  auto n = ImportStream<ItemRow>(dbPath, stream, items.parse, items.store, {}, items.finish);
  if (n.ok() && summary) *summary = DescribeItemImport(*items.tally);
  return n;
}

Result<std::size_t> ImportCustomersCsv(const std::string& dbPath, const std::string& csvText) {
  CsvStream stream(TextSource(csvText));
  auto customers = CustomersBulkImport(dbPath);
  if (!customers.ok()) return customers.status();
  return ImportStream<CustomerRow>(dbPath, stream, StreamCustomersCsv, customers->store, {},
                                   customers->finish);
}

Result<std::size_t> ImportItemsFile(const std::string& dbPath, const std::string& csvPath,
                                    const RowProgress& progress, bool setStock,
                                    std::string* summary) {
  const ItemsImport items = ItemsBulkImport(setStock);
  auto n = ImportFile<ItemRow>(dbPath, csvPath, items.parse, items.store, progress, items.finish);
  if (n.ok() && summary) *summary = DescribeItemImport(*items.tally);
  return n;
}

Result<std::size_t> ImportCustomersFile(const std::string& dbPath, const std::string& csvPath,
                                        const RowProgress& progress) {
  auto customers = CustomersBulkImport(dbPath);
  if (!customers.ok()) return customers.status();
  return ImportFile<CustomerRow>(dbPath, csvPath, StreamCustomersCsv, customers->store, progress,
                                 customers->finish);
}

Result<std::string> ExportItemsCsv(const std::string& dbPath) {
  auto c = OpenShop(dbPath);
  if (!c.ok()) return c.status();
  auto rows = AllItems(*c);
  if (!rows.ok()) return rows.status();
  return ItemsToCsv(*rows);
}

// The import recognises the masked form, so an exported file can be edited and read back without
// losing the stored card numbers.
Result<std::string> ExportCustomersCsv(const std::string& dbPath) {
  auto c = OpenShop(dbPath);
  if (!c.ok()) return c.status();
  auto rows = AllCustomers(*c);
  if (!rows.ok()) return rows.status();
  auto vault = PinVault::open(PinVault::keyPathFor(dbPath), false);
  if (!vault.ok()) return vault.status();
  for (CustomerRow& row : *rows) MaskCardNumbers(row, *vault);  // never a card number in clear
  return CustomersToCsv(*rows);
}

Status SetOperator(const std::string& dbPath, const OperatorRow& op) {
  auto c = OpenShop(dbPath);
  if (!c.ok()) return c.status();
  auto vault = PinVault::open(PinVault::keyPathFor(dbPath), false);
  if (!vault.ok()) return vault.status();
  // The limit is on Windows-1252 bytes, not UTF-8 ones: an accented letter that takes two bytes in
  // UTF-8 counts once. A name with a character that code page lacks is refused, not altered.
  auto ansi = Utf8ToCp1252Strict(op.name);
  if (!ansi || ansi->size() > 29)
    return Status::Invalid("operator name: at most 29 Windows-1252 characters");
  if (op.pin.empty()) return Status::Invalid("PIN must be one to nine digits");
  // This text goes into the journal, so it names the operator's number and name but leaves out the
  // PIN.
  const std::string what = "set operator " + std::to_string(op.number) + " \"" + op.name + "\"";
  return journal::WithEntry(*c, dbPath, what, [&] { return PutOperator(*c, *vault, op); });
}

// Lists the settings the program knows, in the order of SettingEntries, with the stored value or
// else the default. A stored name without an entry there does not appear.
Result<std::string> ListSettings(const std::string& dbPath) {
  auto c = OpenShop(dbPath);
  if (!c.ok()) return c.status();
  auto stored = AllSettings(*c);
  if (!stored.ok()) return stored.status();
  std::string out;
  for (const SettingEntry& desc : SettingEntries()) {
    auto it = stored->find(desc.name);
    const std::string value = it != stored->end() ? it->second : desc.defaultValue;
    const std::string hint = SettingValueHint(desc);
    out += std::string(desc.name) + " = " + value + "    # " + desc.label + ": " + desc.help +
           (hint.empty() ? "" : " (" + hint + ")") + "\n";
  }
  return out;
}

// Name and value are checked before the shop is opened, so a mistyped setting is reported without
// touching the database.
Status SetSetting(const std::string& dbPath, const std::string& name, const std::string& value) {
  const SettingEntry* desc = FindSetting(name);
  if (!desc) return Status::Invalid("no setting named \"" + name + "\" (list them with: settings)");
  if (Status s = CheckSetting(*desc, value); !s.ok()) return s;
  auto c = OpenShop(dbPath);
  if (!c.ok()) return c.status();
  return journal::WithEntry(*c, dbPath, "set " + name + " to \"" + value + "\"",
                            [&] { return PutSetting(*c, name, value); });
}

Status WriteTillConfig(const std::string& dbPath, const std::string& server,
                       const std::string& outPath) {
  if (server.empty() || server.size() > 34) {
    return Status::Invalid("the server name must be 1 to 34 characters (host:port)");
  }
  std::map<std::string, std::string> settings;
  // Without a database path no shop is opened, and the record is built from an empty set of
  // settings.
  if (!dbPath.empty()) {
    auto c = OpenShop(dbPath);
    if (!c.ok()) return c.status();
    auto stored = AllSettings(*c);
    if (!stored.ok()) return stored.status();
    settings = std::move(*stored);
  }
  ParametersRecord rec = BuildParameters(settings, {}, 1);
  // No PINs in the file: the till gets them from the server when it starts.
  std::memset(rec.passwords, 0, sizeof rec.passwords);
  // Clears 99 four-byte integers, 396 bytes from the start of the field; anything behind them
  // keeps what BuildParameters put there.
  std::memset(rec.logonListAndFont, 0, 99 * sizeof(std::int32_t));
  WriteText(rec.serverName, server);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // A used file (day not 0): the till contacts the server at its first start.
  rec.tillCounterDay = tm.tm_mday;
  rec.setTimeLong(kSaveMinute, tm.tm_min);
  rec.setTimeLong(kSaveHour, tm.tm_hour);
  rec.setTimeLong(kSaveDay, tm.tm_mday);
  // tm_mon runs from 0 and tm_year from 1900, so December 2026 arrives as 11 and 126 and is stored
  // as 12 and 2026.
  rec.setTimeLong(kSaveMonth, tm.tm_mon + 1);
  rec.setTimeLong(kSaveYear, tm.tm_year + 1900);
  rec.operatorNumber = 1;
  // The record's bytes in memory are the file's format, with nothing added, so a change to the
  // struct's layout changes the file.
  return WriteFileAtomically(outPath, &rec, sizeof rec);
}

// Without any transactions the report is still the heading and a count of 0.
Result<std::string> TransactionsReport(const std::string& dbPath, int limit, bool withLines) {
  auto c = OpenShop(dbPath);
  if (!c.ok()) return c.status();
  auto rows = RecentTransactions(*c, limit, withLines);
  if (!rows.ok()) return rows.status();
  std::string out;
  char buf[512];
  // The column widths here and in the row format below have to be changed together. They are
  // minimum widths: a longer value pushes the rest of its row to the right.
  std::snprintf(buf, sizeof buf, "%8s  %-6s  %-20s  %-15s  %-15s  %8s  %6s  %10s  %-8s  %7s  %s\n",
                "number", "kind", "committed (UTC)", "computer", "enrolled till", "proposed",
                "clerk", "total", "payment", "replays", "customer");
  out += buf;
  for (const TransactionRow& t : *rows) {
    // How often a retry was answered with this number: "-" for never.
    const std::string replays = t.replays ? std::to_string(t.replays) + "x" : "-";
    std::snprintf(buf, sizeof buf,
                  "%8lld  %-6s  %-20s  %-15s  %-15s  %8lld  %6lld  %10.2f  %-8s  %7s  %lld %s\n",
                  static_cast<long long>(t.number), t.refund ? "refund" : "sale",
                  t.committedAt.c_str(), t.computer.c_str(), t.enrolled ? t.till.c_str() : "-",
                  static_cast<long long>(t.proposedNumber), static_cast<long long>(t.clerk),
                  t.grandTotal, t.paymentType.c_str(), replays.c_str(),
                  static_cast<long long>(t.customer), t.customerName.c_str());
    out += buf;
    for (const TransactionLineRow& l : t.lines) {
      std::snprintf(buf, sizeof buf, "          %10lld  %-39s  %10.2f\n",
                    static_cast<long long>(l.item), l.description.c_str(), l.total);
      out += buf;
    }
  }
  // Counts the transactions listed above, not those in the shop.
  out += std::to_string(rows->size()) + " transaction(s)\n";
  return out;
}

}  // namespace orvo
