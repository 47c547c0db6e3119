// The import thread: parse, then store every row in one transaction, counting as it goes.
#include "web/import_jobs.h"

#include "csv/shop_csv.h"
#include "journal/journal.h"
#include "shop/item_import.h"
#include "shop/item_store.h"
#include "shop/web_user_store.h"
#include "store/connection.h"
#include "store/utc_stamp.h"
#include "web/sessions.h"

namespace orvo::web {
namespace {}  // namespace

// An import still running holds up destruction until it ends. The joins come before any member is
// destroyed, so the threads can go on using mu_ and jobs_ through `this`.
ImportJobs::~ImportJobs() {
  for (std::thread& t : threads_) t.join();
}

std::string ImportJobs::start(const std::string& dbPath, std::string csv, const std::string& user,
                              std::function<void(const std::string& line)> log, bool setStock) {
  const std::string id = RandomToken().substr(0, 16);
  {
    // The job is in the map before its thread starts, so a page asking with the returned id finds
    // it, and update() changes this entry, user included, rather than making a blank one.
    std::lock_guard lock(mu_);
    ImportProgress p;
    p.user = user;
    jobs_[id] = p;
  }
  auto update = [this, id](auto&& change) {
    std::lock_guard lock(mu_);
    change(jobs_[id]);
  };
  // The thread gets copies of the path, the user and the log function, and takes over the CSV
  // text, because start() returns while it runs. Only `this` is shared, and the destructor's joins
  // keep that valid.
  threads_.emplace_back([=, csv = std::move(csv)] {
    auto fail = [&](const std::string& why) {
      update([&](ImportProgress& p) {
        p.finished = p.failed = true;
        p.message = why + " Nothing was imported.";
      });
    };
    ItemImportOptions options;
    options.setStock = setStock;
    options.who = user;
    auto rows = ParseItemsCsv(csv, options.columns);
    if (!rows.ok()) return fail(rows.status().message());
    update([&](ImportProgress& p) { p.total = rows->size(); });
    auto c = Connection::open(dbPath, SqliteDb::Mode::kReadWrite);
    if (!c.ok()) return fail("The shop database cannot be opened: " + c.status().message() + ".");
    // Declared after the connection, so it is destroyed first. Each failure from here on returns
    // before the commit.
    Transaction txn(c->db());
    if (Status s = txn.begin(); !s.ok()) return fail("The shop database failed: " + s.message());
    std::size_t done = 0;
    ItemImportTally tally;
    for (const ItemRow& row : *rows) {
      if (Status s = ImportItem(*c, row, options, tally); !s.ok())
        return fail("Item " + std::to_string(row.number) + " cannot be stored: " + s.message());
      // Progress is published every 64 rows and at the last one, which keeps the lock little used:
      // 150 rows give 64, 128 and 150.
      if (++done % 64 == 0 || done == rows->size())
        update([&](ImportProgress& p) { p.done = done; });
    }
    const std::string what = "imported " + DescribeItemImport(tally) + " from a CSV file";
    if (Status s = AppendWebChange(*c, {UtcStamp(), user, what}); !s.ok())
      return fail("The shop database failed: " + s.message());
    auto journal = journal::Journal::open(dbPath, false);
    if (!journal.ok())
      return fail("The shop's journal cannot be opened: " + journal.status().message());
    if (Status s = (*journal)->appendNote(*c, journal::kChange, user, what); !s.ok())
      return fail("The shop database failed: " + s.message());
    if (Status s = txn.commit(); !s.ok()) return fail("The shop database failed: " + s.message());
    if (log) log("web user \"" + user + "\" " + what);
    // Success is published only after the commit, so a page that sees it can count on the rows
    // being stored.
    update([&](ImportProgress& p) {
      p.finished = true;
      p.message = std::to_string(done) + " items imported: " + DescribeItemImport(tally) + ".";
    });
  });
  return id;
}

std::optional<ImportProgress> ImportJobs::get(const std::string& id) {
  // The caller gets a copy made under the lock, so it can build its page while the thread goes on
  // counting. An unknown id gives nullopt.
  std::lock_guard lock(mu_);
  auto it = jobs_.find(id);
  if (it == jobs_.end()) return std::nullopt;
  return it->second;
}

}  // namespace orvo::web
