// Backup, restore and check of a shop: the database copied with SQLite's online backup API
// from one read snapshot (tills may go on committing), with the shop's key files carried
// inside the copy, so that one owner-only file holds everything the shop needs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/status.h"

namespace orvo {

// Called now and then with the pages copied and the pages in all.
using CopyProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct BackupOutcome {
  std::uint64_t bytes = 0;
  int schemaVersion = 0;
  std::vector<std::string> keyFiles;  // the names of the key files carried along
};

// Writes the backup to `outPath` (which must not exist) through a temporary file beside it,
// renamed into place only when complete and on disk. Nothing of the shop is changed.
Result<BackupOutcome> BackupShop(const std::string& dbPath, const std::string& outPath,
                                 const CopyProgress& progress = {});

// Whether the SQLite file at `path` is a shop this program knows, looked at read-only (the
// file is not changed, not even switched to its journal mode): Invalid naming why not.
Status CheckShopFile(const std::string& path);

// The shop files of `dbPath` that a backup carries besides the database.
std::vector<std::string> ShopKeyFiles(const std::string& dbPath);

// The shop's "in use" lock: held by a running server and by a restore. Refused when another
// process holds it. Released when destroyed.
class ShopHold {
 public:
  static Result<ShopHold> Take(const std::string& dbPath);
  ShopHold(ShopHold&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  ShopHold& operator=(ShopHold&&) = delete;
  ShopHold(const ShopHold&) = delete;
  ~ShopHold();
  // Hands the lock file to `uid`:`gid` (root restoring a service's shop).
  [[nodiscard]] Status giveTo(uid_t uid, gid_t gid) const;

 private:
  explicit ShopHold(int fd) : fd_(fd) {}
  int fd_ = -1;
};

struct RestoreOutcome {
  bool keptOld = false;  // there was a shop at `dbPath`, now DB.before-restore
};
// Checks `backupPath` (a shop of a schema this program knows, sound), then puts it and its
// key files in place of the shop at `dbPath`. Refused while a server runs on `dbPath`. The
// shop it replaces is kept as DB.before-restore (its key files likewise). Every file it
// writes (the lock file too) belongs to the owner of the shop's folder. On failure the shop
// is as it was.
Result<RestoreOutcome> RestoreShop(const std::string& backupPath, const std::string& dbPath,
                                   const CopyProgress& progress = {});

struct CheckOutcome {
  bool sound = false;
  int schemaVersion = 0, latestVersion = 0;
  std::vector<std::string> problems;  // integrity check lines, schema complaints
  std::vector<std::string> passed;    // the checks that held, where each is its own query
};
// Runs the integrity check and the schema version check (read-only). On PostgreSQL: the
// schema version and the shop's consistency queries (admin/shop_check_pg.h).
Result<CheckOutcome> CheckShop(const std::string& dbPath);

}  // namespace orvo
