// The eleven operations: lookups, parameters, pictures, button pages, customers, commits.
#include "service/shop_server.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "serverlink/number_key.h"
#include "serverlink/record_text.h"
#include "service/commit_checks.h"
#include "service/customer_proposals.h"
#include "service/parameter_settings.h"
#include "service/record_convert.h"
#include "service/replay_rule.h"
#include "shop/account_effect.h"
#include "shop/card_numbers.h"
#include "shop/customer_store.h"
#include "shop/item_store.h"
#include "shop/operator_store.h"
#include "shop/settings_store.h"
#include "shop/till_attempts.h"
#include "shop/transaction_store.h"
#include "store/pg_db.h"
#include "store/utc_stamp.h"

namespace orvo {

// What a commit job found, for the log once its batch is durable (the job may run again).
struct CommitOutcome {
  RetryVerdict verdict = RetryVerdict::kNew;
  std::optional<TillNewest> newest;  // what the attempt repeats
  bool paymentChanged = false;
  bool late = false;         // it repeats an attempt the till has since moved on from
  std::string otherAddress;  // a plain retry from another address than the stored attempt
  std::optional<TotalsMismatch> mismatch;  // the totals its lines cannot give
};

namespace {

// Time in the server's own time zone, for the customer stamps; stored sales take UtcNow instead.
// localtime_r fills the caller's struct, so concurrent calls share no buffer.
std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

// The customer time stamp "%02d:%02d%02d/%02d/%d".
std::string StampNow() {
  // Nothing separates the minutes from the day: 14:05 on 3 March 2024 gives "14:0503/03/2024".
  const std::tm tm = LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d%02d/%02d/%d", tm.tm_hour, tm.tm_min, tm.tm_mday,
                tm.tm_mon + 1, tm.tm_year + 1900);
  return buf;
}

std::string DateNow() {
  const std::tm tm = LocalNow();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return buf;
}

std::string UtcNow() { return UtcStamp(); }

// "Not found" is a record of zeros, not an error. memset clears the whole struct with its padding,
// so no leftover memory goes out with the record.
ItemRecord ItemOrNone(const std::optional<ItemRow>& row) {
  if (row) return ToItemRecord(*row);
  ItemRecord none;
  std::memset(&none, 0, sizeof none);
  return none;
}

CustomerRecord CustomerOrNone(const std::optional<CustomerRow>& row) {
  if (row) return ToCustomerRecord(*row);
  CustomerRecord none;
  std::memset(&none, 0, sizeof none);
  return none;
}

// A plain file name: no path separator, drive, or parent reference, nothing hidden.
bool PlainFileName(const std::string& name) {
  // The leading dot rules out "." and ".." as well as hidden files.
  if (name.empty() || name.front() == '.') return false;
  for (char ch : name) {
    // Compared as unsigned: where char is signed, a byte of 0x80 or more would be negative and
    // count as a control character.
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '/' || ch == '\\' || ch == ':' || b < 0x20) return false;
  }
  return name.find("..") == std::string::npos;
}

// The item's own picture wins over a stock picture: item 57 gives "m57.bmp", or "STOCK4.bmp" if it
// has only stock picture 4. With neither, the name is empty.
std::string PictureNameOf(const ItemRow& item) {
  if (item.ownPicture) return "m" + std::to_string(item.number) + ".bmp";
  if (item.stockPicture > 0) return "STOCK" + std::to_string(item.stockPicture) + ".bmp";
  return {};
}

// Buttons beyond the last item keep number 0 and empty texts from the clearing. With no items,
// position is left alone, so the callers decide what an empty page reports.
void FillPage(ButtonPage& io, const std::vector<ItemRow>& items) {
  std::memset(io.itemNumbers, 0, sizeof io.itemNumbers);
  std::memset(io.texts, 0, sizeof io.texts);
  for (std::size_t i = 0; i < items.size() && i < ButtonPage::kButtons; ++i) {
    io.itemNumbers[i] = items[i].number;
    // A description that the conversion gives no value for leaves a blank text, but the button
    // keeps its item number.
    WriteText(io.texts[i], Utf8ToCp1252Strict(items[i].description).value_or(""));
    // The texts array holds two runs: the descriptions from 0, and the picture names from
    // kPictureTextBase in the same button order.
    WriteText(io.texts[ButtonPage::kPictureTextBase + i], PictureNameOf(items[i]));
  }
  if (!items.empty()) io.position = items.front().number;
}

// Units of each item in the sale's lines.
std::map<std::int64_t, std::int64_t> UnitsPerItem(const TransactionRow& t) {
  // Each line is one unit: lines for items 7, 9 and 7 give {7: 2, 9: 1}. The map also puts the
  // items in ascending order.
  std::map<std::int64_t, std::int64_t> units;
  for (const TransactionLineRow& line : t.lines) ++units[line.item];
  return units;
}

// The shop's journal key; a shop without one (made before the journal) gets one, but only
// while its journal is empty: entries without their key could never be verified again.
Result<std::unique_ptr<journal::Journal>> OpenJournal(Connection& c,
                                                      const ShopServer::Options& options) {
  auto entries = journal::EntryCount(c);
  if (!entries.ok()) return entries.status();
  auto j = journal::Journal::open(options.database, *entries == 0, options.clockMs);
  if (!j.ok() && *entries > 0)
    return Status::NotFound(j.status().message() + ": the journal has " + std::to_string(*entries) +
                            " entries signed with it; put the key file back from the backup");
  return j;
}

// The journal's entries of a batch are signed and written together just before it commits.
CommitQueue::BatchHooks JournalHooks(journal::Journal* j) {
  if (!j) return {};
  return {[j] { j->beginBatch(); }, [j](Connection& c) { return j->flushBatch(c); },
          [j] { j->abortBatch(); }};
}

PaymentFields PaymentOf(const TransactionRow& t) {
  return {t.paymentType, t.paidCash, t.paidEft, t.paidEftOther, t.paidCheque, t.repaymentForm};
}

// A retry of one of the till's attempts, answered with the stored number. A retry of the
// newest is what happened at the till: its payment replaces the first one's (moving the
// customer's balance by the difference). A late duplicate (the till has committed since) or a
// plain link's retry from another address (another till of that name) changes nothing.
Result<CommitQueue::Answer> ReplayRetry(Connection& c, const TransactionRow& t, bool refund,
                                        const StoredAttempt& a, CommitOutcome& outcome) {
  const TillNewest& n = a.stored;
  const PaymentFields retry = PaymentOf(t);
  double balanceAfter = n.balanceAfter;
  outcome.late = !a.newest;
  if (!t.enrolled && !a.peerAddress.empty() && a.peerAddress != t.peerAddress)
    outcome.otherAddress = a.peerAddress;
  outcome.paymentChanged = !(retry == n.payment);
  const bool takesPayment = !outcome.late && outcome.otherAddress.empty();
  if (outcome.paymentChanged && takesPayment && n.customer != 0) {
    const double shift = BalanceShift(refund, n.payment, retry, n.grandTotal);
    if (shift != 0) {
      auto customer = CustomerByNumber(c, n.customer);
      if (!customer.ok()) return customer.status();
      if (*customer) {
        (*customer)->balance += shift;
        balanceAfter += shift;
        if (Status s = UpdateCustomerAccount(c, **customer); !s.ok()) return s;
      }
    }
  }
  if (Status s =
          RecordReplay(c, n.number, UtcNow(),
                       outcome.paymentChanged && takesPayment ? &retry : nullptr, balanceAfter);
      !s.ok())
    return s;
  return CommitQueue::Answer{n.number + answer::kNumberOffset};
}

// The refusal answer when an item of the sale is unknown or (selling short not allowed) short
// of stock; nothing when every item can go. Loads the items' stock into the batch.
Result<std::optional<std::int64_t>> CheckStock(Connection& c, BatchStock& stock,
                                               const BatchReads& reads, bool refund,
                                               const std::map<std::int64_t, std::int64_t>& units) {
  bool allowShort = true;
  if (!refund && reads.sellShort()) {
    allowShort = *reads.sellShort();
  } else if (!refund) {
    auto allow = SettingOn(c, "sell_out_of_stock");
    if (!allow.ok()) return allow.status();
    allowShort = *allow;
  }
  std::vector<std::int64_t> items;
  for (const auto& [item, n] : units) items.push_back(item);
  if (Status s = stock.load(c, items); !s.ok()) return s;
  for (const auto& [item, n] : units) {
    auto have = stock.stock(c, item);
    if (!have.ok()) return have.status();
    if (!*have)
      return std::optional<std::int64_t>(refund ? answer::kRefundInvalidItem
                                                : answer::kSaleUnknownItem);
    if (!allowShort && **have < n) return std::optional<std::int64_t>(answer::kSaleOutOfStock);
  }
  return std::optional<std::int64_t>();
}

// The customer's account as the sale or refund leaves it; the transaction keeps the
// balance before and after.
void MoveAccount(CustomerRow& customer, TransactionRow& t, bool refund) {
  t.balanceBefore = customer.balance;
  if (!refund) {
    customer.transactions += 1;
    customer.totalPurchases += t.grandTotal;
    customer.lastUsed = StampNow();
    customer.lastReference = t.number;
  }
  customer.balance += AccountEffect(refund, t.paymentType, t.repaymentForm, t.grandTotal);
  t.balanceAfter = customer.balance;
}

// A new sale or refund: checked against the customer and the stock, numbered, stored with
// the customer's account and its journal entry, and its stock moved.
Result<CommitQueue::Answer> StoreNew(Connection& c, BatchStock& stock, BatchReads& reads,
                                     TransactionRow& t, bool refund, const std::string& fingerprint,
                                     std::int64_t now, journal::Journal* journal) {
  std::optional<CustomerRow> customer;
  if (t.customer != 0) {
    auto found = CustomerByNumber(c, t.customer);
    if (!found.ok()) return found.status();
    if (!*found) {
      return CommitQueue::Answer{refund ? answer::kRefundInvalidCustomer
                                        : answer::kSaleInvalidCustomer};
    }
    customer = std::move(*found);
  }
  const auto units = UnitsPerItem(t);
  auto refused = CheckStock(c, stock, reads, refund, units);
  if (!refused.ok()) return refused.status();
  if (*refused) return CommitQueue::Answer{**refused};
  auto number =
      reads.nextNumber() ? Result<std::int64_t>(*reads.nextNumber()) : NextTransactionNumber(c);
  if (!number.ok()) return number.status();
  if (*number > INT32_MAX - answer::kNumberOffset) {
    return CommitQueue::Answer{refund ? answer::kRefundFileError : answer::kSaleFileError};
  }
  t.number = *number;
  t.committedAt = UtcNow();
  t.storedMs = now;
  if (customer) {
    MoveAccount(*customer, t, refund);
    if (Status s = UpdateCustomerAccount(c, *customer); !s.ok()) return s;
  } else {
    // Balances are the server's own: a sale without a customer has none.
    t.balanceBefore = 0;
    t.balanceAfter = 0;
  }
  if (Status s = InsertTransaction(c, t, fingerprint); !s.ok()) return s;
  reads.numbered(t.number);
  if (journal) {
    if (Status s = journal->appendTransaction(c, t); !s.ok()) return s;
  }
  // Last, when nothing can fail any more: the batch writes the stock before it commits.
  if (!refund || t.itemsFaulty == 0) {
    for (const auto& [item, n] : units) stock.move(item, refund ? n : -n);
  }
  return CommitQueue::Answer{t.number + answer::kNumberOffset};
}

}  // namespace

ShopServer::ShopServer(Options options, PinVault vault, std::unique_ptr<Connection> writer,
                       std::unique_ptr<journal::Journal> journal)
    : options_(std::move(options)),
      vault_(vault),
      journal_(std::move(journal)),
      postgres_(IsPostgresTarget(options_.database)),
      readers_(options_.database),
      writer_(std::make_unique<CommitQueue>(std::move(writer), JournalHooks(journal_.get()))),
      checkpointer_(options_.database) {}

Result<std::unique_ptr<ShopServer>> ShopServer::open(const Options& options) {
  if (sodium_init() < 0) return Status::IoError("cannot initialise libsodium");
  const bool postgres = IsPostgresTarget(options.database);
  auto exists = ShopExists(options.database);
  if (!exists.ok()) return exists.status();
  if (!*exists) {
    return Status::NotFound("no shop database " + options.database + " (make one with init)");
  }
  auto writer = Connection::open(options.database, SqliteDb::Mode::kReadWrite);
  if (!writer.ok()) return writer.status();
  // Stock moves a previous run left pending are taken again from the stored sales.
  if (Status s = RecoverStock(*writer); !s.ok()) return s;
  if (!postgres) {
    // Checkpoints run on the checkpointer's thread, not inside the writer's commits.
    if (Status s = writer->db().exec("PRAGMA wal_autocheckpoint=0"); !s.ok()) return s;
    // The writer's pages: the hot stock and the growing ends of the sales tables; the system
    // caches the rest of the file.
    if (Status s = writer->db().setCacheKiB(32768); !s.ok()) return s;
    // A log restarted after a long run goes back to this size on disk.
    if (Status s = writer->db().exec("PRAGMA journal_size_limit=67108864"); !s.ok()) return s;
  }
  auto vault = PinVault::open(PinVault::keyPathFor(options.database), false);
  if (!vault.ok()) return vault.status();
  if (Status s = SealStoredCardNumbers(*writer, *vault); !s.ok()) return s;
  auto journal = options.journal ? OpenJournal(*writer, options)
                                 : Result<std::unique_ptr<journal::Journal>>(nullptr);
  if (!journal.ok()) return journal.status();
  auto server = std::unique_ptr<ShopServer>(
      new ShopServer(options, *vault, std::make_unique<Connection>(std::move(writer).value()),
                     std::move(*journal)));
  if (server->note(journal::kStart, "server started") != 0)
    return Status::IoError("cannot write the server's start into the journal");
  return server;
}

ShopServer::~ShopServer() {
  if (note(journal::kStop, "server stopped") != 0) log("cannot write the stop into the journal");
}

std::int64_t ShopServer::note(const char* kind, const std::string& what) {
  if (!journal_) return 0;
  return writer_->run(
      [this, kind, what](Connection& c, BatchStock&) -> Result<CommitQueue::Answer> {
        if (Status s = journal_->appendNote(c, kind, "server", what); !s.ok()) return s;
        return CommitQueue::Answer{0};
      },
      -1);
}

Result<ItemRecord> ShopServer::itemLookup(const ItemLookupRequest& req) {
  std::string text;
  const std::int64_t key = req.key;
  if (!FieldText(req.text, text)) return ItemOrNone(std::nullopt);
  std::int64_t number = 0;
  // The till's search-kind rule, as for customers: " 101" and "101abc" ask for item 101.
  const bool byNumber = key == -1 && LookupNumberKey(text, number);
  const bool walk = (key == -1 && !byNumber) || key >= 1;
  const StockLedger& ledger = writer_->ledger();
  // Before any row is read: what the rows read next are as old as.
  const WalkAhead::Seen seen{writer_->itemChanges(), ledger.folds()};
  // On PostgreSQL other servers change the same rows unseen: each step reads its own.
  const bool readAhead = !postgres_;
  if (key >= 1 && readAhead) {
    if (auto kept = walkAhead_.take(text, key, seen.itemChanges)) {
      if (auto stock = ledger.withPending(kept->row.number, kept->row.stock, kept->seen.folds)) {
        kept->row.stock = *stock;
        return ItemOrNone(kept->row);
      }
    }
  }
  auto c = readers_.borrow();
  if (!c.ok()) return c.status();
  Result<std::optional<ItemRow>> row = std::optional<ItemRow>();
  if (byNumber) {
    row = ItemByNumber(**c, number);
  } else if (walk) {
    // The steps that follow are read with this one.
    const std::int64_t after = key == -1 ? 0 : key;
    auto rows =
        ItemsByDescription(**c, text, after, readAhead ? walkAhead_.rowsFor(text, after) : 1);
    if (!rows.ok()) return rows.status();
    if (readAhead) walkAhead_.keep(text, *rows, seen);
    if (!rows->empty()) row = std::optional<ItemRow>(std::move(rows->front()));
  } else if (key == 0) {
    // A scanned barcode is kept as one of the item's SKUs.
    row = ItemByOrderCode(**c, text);
    if (row.ok() && !*row) row = ItemBySkuEqual(**c, text);
  } else if (key == -2) {
    row = ItemBySku(**c, text, 0);
  } else if (key > INT64_MIN + 2) {
    row = ItemBySku(**c, text, -key - 2);
  }
  if (!row.ok()) return row.status();
  if (*row) {
    // The stock as the writer's latest sale left it, stored or still pending.
    auto stock = ledger.stock(**c, (*row)->number, (*row)->stock, seen.folds);
    if (!stock.ok()) return stock.status();
    if (*stock) (*row)->stock = **stock;
  }
  return ItemOrNone(*row);
}

Result<CustomerRecord> ShopServer::customerLookup(const CustomerLookupRequest& req) {
  std::string key;
  const std::int64_t start = req.start;
  if (!FieldText(req.key, key)) return CustomerOrNone(std::nullopt);
  auto c = readers_.borrow();
  if (!c.ok()) return c.status();
  Result<std::optional<CustomerRow>> row = std::optional<CustomerRow>();
  std::int64_t number = 0;
  if (LookupNumberKey(key, number)) {
    // A number names one customer: there is no next match.
    if (start <= 0) row = CustomerByNumber(**c, number);
  } else {
    row = CustomerByName(**c, key, start > 0 ? start : 0);
  }
  if (!row.ok()) return row.status();
  if (*row) MaskCardNumbers(**row, vault_);
  return CustomerOrNone(*row);
}

Result<ParametersRecord> ShopServer::getParameters() {
  auto c = readers_.borrow();
  if (!c.ok()) return c.status();
  auto settings = AllSettings(**c);
  if (!settings.ok()) return settings.status();
  auto operators = AllOperators(**c, vault_);
  if (!operators.ok()) return operators.status();
  // This reserves nothing. commit asks for the next number again inside its own job, so a sale may
  // be stored under another number than the one sent here.
  auto next = NextTransactionNumber(**c);
  if (!next.ok()) return next.status();
  return BuildParameters(*settings, *operators, *next);
}

Result<std::array<char, 40>> ShopServer::nextCustomerNumber() {
  const std::int64_t n = write(
      "customer number",
      [](Connection& c, BatchStock&) -> Result<CommitQueue::Answer> {
        auto n = ProposeCustomerNumber(c);
        if (!n.ok()) return n.status();
        return CommitQueue::Answer{*n};
      },
      -1);
  if (n < 0) return Status::IoError("cannot reserve a customer number");
  std::array<char, 40> text{};
  // 0 (numbers used up) goes out as "0", which the till refuses with its own message.
  std::snprintf(text.data(), text.size(), "%lld", static_cast<long long>(n));
  return text;
}

// Each refusal or read failure returns Ok with size 0 and zeroed data; the till learns of it from
// the record, not from a status. For offset 0 offsetOrSize answers the size of the whole file, for
// a later offset the bytes in this chunk: a file of 10000 bytes first answers 10000.
Status ShopServer::pictureChunk(PictureChunk& io) {
  std::string name;
  // The field carries the offset in and the size out, so it is read before it is cleared for the
  // answer.
  const std::int32_t offset = io.offsetOrSize;
  io.offsetOrSize = 0;
  std::memset(io.data, 0, sizeof io.data);
  // ReadText comes after this check, so it gets a name that ends inside its field.
  if (!std::memchr(io.fileName, 0, sizeof io.fileName)) return Status::Ok();
  name = ReadText(io.fileName);
  if (!PlainFileName(name) || offset < 0 || options_.pictureFolder.empty()) return Status::Ok();
  const std::string path = options_.pictureFolder + "/" + name;
  // O_NOFOLLOW refuses a symbolic link in place of the picture, which could otherwise lead out of
  // the folder.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Status::Ok();
  struct stat st {};
  // Checked on the open descriptor, so the answer is about the very file that is read. The size
  // must fit the 32-bit field it is sent in.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX) {
    ::close(fd);
    return Status::Ok();
  }
  const auto size = static_cast<std::int64_t>(st.st_size);
  // Offset 0 is let through for an empty file, which then answers size 0 just as a missing one
  // does.
  if (offset > 0 && offset >= size) {
    ::close(fd);
    return Status::Ok();
  }
  const std::int64_t want = std::min<std::int64_t>(PictureChunk::kChunkSize, size - offset);
  std::int64_t got = 0;
  // pread may return fewer bytes than asked, so it is repeated until the chunk is full, the file
  // ends or an error comes.
  while (got < want) {
    const ssize_t n =
        ::pread(fd, io.data + got, static_cast<std::size_t>(want - got), offset + got);
    if (n <= 0) break;
    got += n;
  }
  ::close(fd);
  // The file shrank or could not be read to the end: the till gets no part of a chunk.
  if (got != want) {
    std::memset(io.data, 0, sizeof io.data);
    return Status::Ok();
  }
  io.offsetOrSize = offset == 0 ? static_cast<std::int32_t>(size) : static_cast<std::int32_t>(got);
  return Status::Ok();
}

Status ShopServer::firstButtonPage(ButtonPage& io) {
  const std::int32_t category = io.category;
  // Cleared first, since FillPage sets position only when there are items: an empty category
  // answers 0.
  io.position = 0;
  if (category < 0 || category > 18) {
    FillPage(io, {});
    return Status::Ok();
  }
  auto c = readers_.borrow();
  if (!c.ok()) return c.status();
  auto items = ItemsFrom(**c, category, 1, ButtonPage::kButtons);
  if (!items.ok()) return items.status();
  FillPage(io, *items);
  return Status::Ok();
}

// position is the number of the first item of the page on display.
Status ShopServer::nextButtonPage(ButtonPage& io) {
  const std::int32_t category = io.category;
  const std::int32_t direction = io.direction;
  const std::int64_t position = io.position;
  // A request out of range gets an empty page with its position unchanged, unlike firstButtonPage,
  // which answers 0.
  if (category < 0 || category > 18 || position < 0 ||
      (direction != ButtonPage::kDirectionNext && direction != ButtonPage::kDirectionPrevious)) {
    FillPage(io, {});
    io.position = position;
    return Status::Ok();
  }
  auto c = readers_.borrow();
  if (!c.ok()) return c.status();
  std::vector<ItemRow> page;
  if (direction == ButtonPage::kDirectionNext) {
    // Two pages are read from the first item on display, and the first of them, the page the till
    // already shows, is dropped. If no more than one page comes back there is no next page and the
    // result stays empty.
    auto items = ItemsFrom(**c, category, position, 2 * ButtonPage::kButtons);
    if (!items.ok()) return items.status();
    if (items->size() > ButtonPage::kButtons)
      page.assign(items->begin() + ButtonPage::kButtons, items->end());
  } else {
    auto items = ItemsBefore(**c, category, position, ButtonPage::kButtons);
    if (!items.ok()) return items.status();
    // With no items before at all, the page stays empty and the till remains where it is.
    if (!items->empty() && items->size() < ButtonPage::kButtons) {
      // Fewer than a page before: go back to the first page, so pages stay aligned.
      items = ItemsFrom(**c, category, 1, ButtonPage::kButtons);
      if (!items.ok()) return items.status();
    }
    page = std::move(*items);
  }
  FillPage(io, page);
  if (page.empty()) io.position = position;  // the till keeps showing the page it has
  return Status::Ok();
}

std::int32_t ShopServer::addCustomer(const CustomerRecord& rec) {
  CustomerRow row;
  if (!FromCustomerRecord(rec, row)) return answer::kInvalid;
  if (row.number < 1 || row.number > CustomerRecord::kMaxNumber || row.name.size() < 2 ||
      row.group < 1 || row.group > 2000 || row.terms < 1 || row.terms > 8) {
    return answer::kInvalid;
  }
  SealCardNumbers(row, nullptr, vault_);
  row.origination = DateNow();
  row.lastUsed = "NEW";
  row.lastPayment.clear();
  row.lastReference = 0;
  return static_cast<std::int32_t>(write(
      "new customer",
      [row](Connection& c, BatchStock&) -> Result<CommitQueue::Answer> {
        auto existing = CustomerByNumber(c, row.number);
        if (!existing.ok()) return existing.status();
        if (*existing) return CommitQueue::Answer{answer::kCustomerInUse};
        if (Status s = UpsertCustomer(c, row); !s.ok()) return s;
        if (Status s = NoteCustomerStored(c, row.number); !s.ok()) return s;
        return CommitQueue::Answer{answer::kStored};
      },
      answer::kCustomerFileError));
}

std::int32_t ShopServer::amendCustomer(const CustomerRecord& rec) {
  CustomerRow row;
  if (!FromCustomerRecord(rec, row)) return answer::kInvalid;
  if (row.number < 1 || row.number > CustomerRecord::kMaxNumber || row.name.size() < 2 ||
      row.group < 1 || row.group > 2000 || row.terms < 1 || row.terms > 8) {
    return answer::kInvalid;
  }
  return static_cast<std::int32_t>(write(
      "customer change",
      [row, this](Connection& c, BatchStock&) mutable -> Result<CommitQueue::Answer> {
        auto existing = CustomerByNumber(c, row.number);
        if (!existing.ok()) return existing.status();
        if (!*existing) return CommitQueue::Answer{answer::kCustomerGone};
        // The masked form the till was sent keeps the stored number; a new text replaces it.
        SealCardNumbers(row, &**existing, vault_);
        // The account itself is kept by the server: sales, refunds and payments move it.
        row.balance = (*existing)->balance;
        row.lastReference = (*existing)->lastReference;
        row.origination = (*existing)->origination;
        row.lastUsed = (*existing)->lastUsed;
        row.lastPayment = (*existing)->lastPayment;
        if (Status s = UpsertCustomer(c, row); !s.ok()) return s;
        return CommitQueue::Answer{answer::kStored};
      },
      answer::kCustomerFileError));
}

std::int32_t ShopServer::commitSale(const TransactionRecord& rec, const CallOrigin& from) {
  return commit(rec, false, from);
}
std::int32_t ShopServer::commitRefund(const TransactionRecord& rec, const CallOrigin& from) {
  return commit(rec, true, from);
}

// Wall clock time rather than a steady clock, because it is stored with each sale and compared
// again later, even after a restart. The options can supply another clock.
std::int64_t ShopServer::nowMs() const {
  if (options_.clockMs) return options_.clockMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void ShopServer::log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

std::int64_t ShopServer::write(const char* what, CommitQueue::Job job, std::int64_t failure,
                               std::shared_ptr<const SaleForecast> forecast) {
  Status why;
  const std::int64_t r = writer_->run(std::move(job), failure, &why, std::move(forecast));
  if (!why.ok() && options_.log) {
    if (auto line = failures_.line(why, nowMs())) log(std::string(what) + " not stored: " + *line);
  }
  return r;
}

Status ShopServer::officeChange(const char* what, const std::string& who, OfficeChange change) {
  constexpr std::int64_t kChanged = 0, kRefused = 1, kFailed = -1;
  auto refusal = std::make_shared<Status>();
  Status why;
  const std::int64_t r = writer_->run(
      [this, who, change = std::move(change), refusal](Connection& c,
                                                       BatchStock&) -> Result<CommitQueue::Answer> {
        auto done = change(c);
        if (!done.ok()) {
          if (done.status().code() != Status::Code::kRefused) return done.status();
          *refusal = done.status();
          return CommitQueue::Answer{kRefused, true};
        }
        if (journal_) {
          if (Status s = journal_->appendNote(c, journal::kChange, who, *done); !s.ok()) return s;
        }
        return CommitQueue::Answer{kChanged};
      },
      kFailed, &why);
  if (r == kChanged) return Status::Ok();
  if (r == kRefused) return *refusal;
  if (!why.ok() && options_.log) {
    if (auto line = failures_.line(why, nowMs())) log(std::string(what) + " not stored: " + *line);
  }
  return why.ok() ? Status::IoError("the shop database did not store it") : why;
}

namespace {
thread_local bool answeredAsReplay = false;
}  // namespace

bool ShopServer::AnsweredAsReplay() { return answeredAsReplay; }

std::int32_t ShopServer::commit(const TransactionRecord& rec, bool refund, const CallOrigin& from) {
  answeredAsReplay = false;
  if (!PlausibleTransaction(rec)) return answer::kInvalid;
  auto t = std::make_shared<TransactionRow>();
  if (!FromTransactionRecord(rec, refund, *t)) return answer::kInvalid;
  if (refund && (t->paymentType != "Refund" || t->repaymentForm < 0 || t->repaymentForm > 3 ||
                 t->itemsFaulty < 0 || t->itemsFaulty > 1)) {
    return answer::kRefundInvalidType;
  }
  if (refund && MovesAccount(refund, t->paymentType, t->repaymentForm) && t->customer == 0)
    return answer::kRefundNoCustomer;
  t->enrolled = !from.tillName.empty();
  t->till = t->enrolled ? std::string(from.tillName) : t->computer;
  t->peerAddress = std::string(PeerAddress(from.peer));
  // Stored as sent whatever its totals say (a refused commit would empty the cashier's
  // basket), but marked, for the back office and the log.
  const std::optional<TotalsMismatch> mismatch = CheckTotals(rec);
  t->inconsistent = mismatch.has_value();
  const std::string fingerprint = TransactionFingerprint(rec);
  const std::int64_t failure = refund ? answer::kRefundFileError : answer::kSaleFileError;
  const std::int64_t now = nowMs();
  const std::int64_t window = options_.replayWindow.count();
  auto outcome = std::make_shared<CommitOutcome>();
  auto forecast = std::make_shared<SaleForecast>();
  forecast->key = AttemptKey{t->till, t->enrolled, refund, t->proposedNumber, fingerprint};
  for (const TransactionLineRow& line : t->lines) forecast->items.push_back(line.item);

  const std::int64_t r = write(
      refund ? "refund" : "sale",
      [t, fingerprint, refund, now, window, outcome, mismatch, forecast, journal = journal_.get(),
       reads = &writer_->reads()](Connection& c, BatchStock& stock) -> Result<CommitQueue::Answer> {
        *outcome = CommitOutcome{};
        outcome->mismatch = mismatch;
        // Any attempt of the till stored under this key, by any server: read under the
        // shop's write lock, so that a late duplicate is answered, never stored again.
        auto ahead = reads->attempt(*forecast);
        auto attempt =
            ahead ? Result<std::optional<StoredAttempt>>(std::move(*ahead))
                  : AttemptOfTill(c, t->till, t->enrolled, refund, t->proposedNumber, fingerprint);
        if (!attempt.ok()) return attempt.status();
        if (*attempt) {
          outcome->newest = (*attempt)->stored;
          outcome->verdict =
              JudgeRetry((*attempt)->stored, refund, t->proposedNumber, fingerprint, now, window);
          if (outcome->verdict == RetryVerdict::kReplay) {
            auto replayed = ReplayRetry(c, *t, refund, **attempt, *outcome);
            if (replayed.ok() && journal) {
              const TillNewest& n = (*attempt)->stored;
              if (Status s = journal->appendReplay(c, n.number, n.payment); !s.ok()) return s;
            }
            return replayed;
          }
        }
        return StoreNew(c, stock, *reads, *t, refund, fingerprint, now, journal);
      },
      failure, forecast);
  answeredAsReplay = r >= answer::kNumberOffset && outcome->verdict == RetryVerdict::kReplay;
  if (r >= answer::kNumberOffset && options_.log)
    logCommit(*t, refund, *outcome, r - answer::kNumberOffset, now, from);
  return static_cast<std::int32_t>(r);
}

void ShopServer::logCommit(const TransactionRow& t, bool refund, const CommitOutcome& outcome,
                           std::int64_t number, std::int64_t now, const CallOrigin& from) {
  const char* kind = refund ? "refund" : "sale";
  const std::string who = (t.enrolled ? "till " : "computer ") + t.till;
  const std::string proposed = std::to_string(t.proposedNumber);
  // Two plain tills of one name are warned about whether the server took the call for a
  // retry or not: a replay is exactly when one till's sale is taken for the other's.
  if (!t.enrolled) {
    if (auto other =
            plainPeers_.committed(t.computer, from.peer, now, options_.replayWindow.count())) {
      log("warning: two tills named \"" + t.computer + "\" commit over plain links (from " +
          *other + " and " + std::string(PeerAddress(from.peer)) +
          "); they can take each other's sales for retries: give each till its own computer "
          "name");
    }
  }
  const std::string head = std::string(kind) + " " + std::to_string(number) + " of " + who;
  if (outcome.verdict == RetryVerdict::kReplay) {
    const TillNewest& n = *outcome.newest;
    log(head + " answered as a replay: a retry of proposed number " + proposed +
        " first committed " + std::to_string((now - n.storedMs) / 1000) + " s ago (replay " +
        std::to_string(n.replays + 1) + ")" +
        (outcome.late ? "; a late duplicate: the till has committed since" : ""));
    if (outcome.paymentChanged) {
      const std::string change =
          DescribePayment(refund, n.payment) + " -> " + DescribePayment(refund, PaymentOf(t));
      if (!outcome.otherAddress.empty())
        log(head + ": the retry from " + t.peerAddress +
            " was paid differently from the attempt of " + outcome.otherAddress +
            "; the stored payment stands: " + change);
      else if (outcome.late)
        log(head +
            ": the late duplicate was paid differently; the stored payment stands: " + change);
      else
        log(head + ": the retry was paid differently; its payment replaces the first attempt's: " +
            change);
    }
    if (refund && t.itemsFaulty != n.itemsFaulty)
      log("refund " + std::to_string(number) + " of " + who +
          ": the retry's items-faulty flag differs; the stock moves of the first attempt stand");
    return;
  }
  if (outcome.mismatch)
    log(head + " is marked inconsistent: its " + outcome.mismatch->figure + " is " +
        FormatMoney(outcome.mismatch->stated) + " but its lines give " +
        FormatMoney(outcome.mismatch->fromLines));
  // A plain new sale is logged with the call (who sent it, its number); only a repeat that
  // was not taken for a retry needs saying why.
  if (outcome.verdict == RetryVerdict::kTooOld || outcome.verdict == RetryVerdict::kClockBack) {
    log(std::string(kind) + " " + std::to_string(number) + " stored for " + who +
        " (proposed number " + proposed + "); it repeats " + kind + " " +
        std::to_string(outcome.newest->number) +
        (outcome.verdict == RetryVerdict::kTooOld
             ? ", stored longer ago than the replay time, so it is a new "
             : ", stored ahead of this server's clock (the clock went back), so it is a new ") +
        kind);
  }
}

}  // namespace orvo
