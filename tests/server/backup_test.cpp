// Backup, restore and check: a copy taken while eight tills commit holds every sale
// acknowledged before it began; bad targets and bad files get a clear refusal and leave the
// shop and the file system as they were.
#include <pwd.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "admin/shop_backup.h"
#include "platform/rpc/rpc_server.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "service/shop_service.h"
#include "shop_fixture.h"
#include "store/schema.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

std::set<std::int64_t> StoredNumbers(const std::string& path) {
  std::set<std::int64_t> numbers;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT number FROM transactions", -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW) numbers.insert(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return numbers;
}

void Exec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The same without SQLite's log and shared-memory files, which come and go with connections.
std::vector<std::string> ShopFilesIn(const std::string& dir) {
  std::vector<std::string> names = FilesIn(dir);
  std::erase_if(names,
                [](const std::string& n) { return n.ends_with("-wal") || n.ends_with("-shm"); });
  return names;
}

class Backup : public ShopFixture {
 protected:
  void SetUp() override {
    if (PostgresBackend())
      GTEST_SKIP() << "backup, restore and check are for shop files; PostgreSQL has pg_dump";
    ShopFixture::SetUp();
    ASSERT_TRUE(
        ImportItemsCsv(db_, "number,description,category,stock\n30,Bulk Rice,3,1000000\n").ok());
    out_ = outFolder_.path().string();
    ASSERT_FALSE(out_.empty());
  }
  testing_support::TempFolder outFolder_;
  std::string out_;
};

TEST_F(Backup, TakenWhileEightTillsCommitHoldsEverySaleAcknowledgedBeforeIt) {
  ShopService service(*shop_);
  rpc::RpcServer server(rpc::PlainOnLoopback());
  ServeOrvo(server, service);
  auto port = server.listen("127.0.0.1", 0);
  ASSERT_TRUE(port.ok());
  const std::string address = "127.0.0.1:" + std::to_string(*port);

  std::mutex mu;
  std::set<std::int64_t> acknowledged;
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> tills;
  for (int t = 0; t < 8; ++t) {
    tills.emplace_back([&, t] {
      OrvoClientStub api;
      if (!api.bind(address).ok()) {
        ++failures;
        return;
      }
      const std::string computer = "TILL" + std::to_string(t);
      std::int64_t proposed = 1;
      while (!stop) {
        auto sale = Sale({30, 30}, computer.c_str(), proposed);
        std::int32_t r = 0;
        if (!api.commitSale(*sale, r).ok() || r < 21) {
          ++failures;
          return;
        }
        proposed = r - 20;
        std::lock_guard lock(mu);
        acknowledged.insert(r - 21);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::set<std::int64_t> before;
  {
    std::lock_guard lock(mu);
    before = acknowledged;
  }
  std::uint64_t steps = 0;
  auto made = BackupShop(db_, out_ + "/copy.db", [&](std::uint64_t, std::uint64_t) { ++steps; });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // commits go on after it
  stop = true;
  for (auto& t : tills) t.join();
  ASSERT_TRUE(made.ok()) << made.status().message();
  ASSERT_EQ(failures.load(), 0);
  ASSERT_GT(before.size(), 8u);
  EXPECT_GT(steps, 0u);
  EXPECT_EQ(made->keyFiles.size(), 2u);  // its PIN and journal keys, no certificates

  struct stat st {};
  ASSERT_EQ(::stat((out_ + "/copy.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"copy.db"});  // no temporary file left

  auto checked = CheckShop(out_ + "/copy.db");
  ASSERT_TRUE(checked.ok());
  EXPECT_TRUE(checked->sound) << (checked->problems.empty() ? "" : checked->problems.front());
  const std::set<std::int64_t> copied = StoredNumbers(out_ + "/copy.db");
  for (std::int64_t n : before) ASSERT_TRUE(copied.count(n)) << "sale " << n << " is missing";
  // One moment: the copy's sales are gap-free from 1, as the shop's are.
  ASSERT_FALSE(copied.empty());
  EXPECT_EQ(*copied.begin(), 1);
  EXPECT_EQ(*copied.rbegin(), static_cast<std::int64_t>(copied.size()));
  EXPECT_LT(copied.size(), StoredNumbers(db_).size());  // the tills went on committing
}

TEST_F(Backup, RestorePutsTheShopAndItsKeyBackAndKeepsTheOldOne) {
  ASSERT_TRUE(BackupShop(db_, out_ + "/copy.db").ok());
  shop_.reset();
  const std::string target = out_ + "/restored/shop.db";
  fs::create_directory(out_ + "/restored");
  ASSERT_TRUE(RestoreShop(out_ + "/copy.db", target).ok());
  EXPECT_TRUE(fs::exists(target + ".key"));
  EXPECT_FALSE(fs::exists(target + ".before-restore"));  // there was nothing to keep
  // The operators' PINs open with the restored key: the shop works as before.
  auto restored = ShopServer::open({target, pictures_});
  ASSERT_TRUE(restored.ok()) << restored.status().message();
  auto params = (*restored)->getParameters();
  ASSERT_TRUE(params.ok()) << params.status().message();
  EXPECT_EQ(ReadText(params->passwords[1]), "1234");  // sealed with the shop's key
  EXPECT_EQ(CheckShop(target)->sound, true);
  // Restoring over it again keeps the one it replaces.
  restored->reset();
  ASSERT_TRUE(RestoreShop(out_ + "/copy.db", target).ok());
  EXPECT_TRUE(fs::exists(target + ".before-restore"));
  EXPECT_TRUE(fs::exists(target + ".key.before-restore"));
}

// Each bad restore is refused with its reason and changes nothing of the running shop.
TEST_F(Backup, RestoreRefusesWhatIsNotAShopBackupOfAKnownSchema) {
  ASSERT_TRUE(BackupShop(db_, out_ + "/good.db").ok());
  fs::copy_file(out_ + "/good.db", out_ + "/newer.db");
  const std::string newer = "PRAGMA user_version=" + std::to_string(LatestSchemaVersion() + 1);
  Exec(out_ + "/newer.db", newer.c_str());
  Exec(out_ + "/other.db", "CREATE TABLE notes(text TEXT)");
  { std::ofstream(out_ + "/text.db") << "number,description\n1,Tea\n"; }
  fs::copy_file(out_ + "/good.db", out_ + "/damaged.db");
  fs::resize_file(out_ + "/damaged.db", fs::file_size(out_ + "/damaged.db") / 2);
  shop_.reset();
  const std::string target = out_ + "/live/shop.db";
  fs::create_directory(out_ + "/live");
  ASSERT_TRUE(RestoreShop(out_ + "/good.db", target).ok());
  ServerProcess running(target);  // a real server holds the shop from here on
  ASSERT_NE(running.port(), 0);
  const auto shopFiles = FilesIn(out_ + "/live");
  const auto numbers = StoredNumbers(target);

  struct Case {
    std::string file, says;
  } cases[] = {
      {"newer.db", "newer than this orvo-server knows"},
      {"other.db", "is not a shop database"},
      {"text.db", "is not a shop"},
      {"missing.db", "no backup file"},
      {"damaged.db", "damaged"},
      {"good.db", "stop the server first"},  // sound, but the server is running
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Status s = RestoreShop(out_ + "/" + c.file, target).status();
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find(c.says), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("nothing was changed"), std::string::npos) << s.message();
    EXPECT_EQ(FilesIn(out_ + "/live"), shopFiles);
    EXPECT_EQ(StoredNumbers(target), numbers);
  }
  // A plain shop database (not a backup) has no keys in it: refused too.
  Status plain = RestoreShop(db_, out_ + "/elsewhere.db").status();
  EXPECT_NE(plain.message().find("not a backup"), std::string::npos) << plain.message();
}

// Owner and mode of every file in `dir`.
std::map<std::string, std::string> Owners(const std::string& dir) {
  std::map<std::string, std::string> owners;
  for (const std::string& name : FilesIn(dir)) {
    struct stat st {};
    if (::lstat((dir + "/" + name).c_str(), &st) == 0)
      owners[name] = std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
  }
  return owners;
}

// Root restores a service's shop as the README says (the service's folder, the service
// stopped): every file restore touches, the lock file too, ends owned by the folder's owner,
// and that user then starts the server on it.
TEST_F(Backup, RestoreAsRootLeavesTheShopToTheServiceUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, as the README's restore runs";
  const passwd* service = ::getpwnam("nobody");
  ASSERT_NE(service, nullptr);
  ASSERT_TRUE(BackupShop(db_, out_ + "/copy.db").ok());
  shop_.reset();
  const std::string folder = out_ + "/state";
  const std::string target = folder + "/shop.db";
  fs::create_directory(folder);
  ::chmod(out_.c_str(), 0711);
  ASSERT_EQ(::chown(folder.c_str(), service->pw_uid, service->pw_gid), 0);
  ::chmod(folder.c_str(), 0750);
  const std::string owner = std::to_string(service->pw_uid) + ":" + std::to_string(service->pw_gid);
  for (int round = 0; round < 2; ++round) {  // into an empty folder, then over the shop
    SCOPED_TRACE(round);
    auto restored = RestoreShop(out_ + "/copy.db", target);
    ASSERT_TRUE(restored.ok()) << restored.status().message();
    EXPECT_EQ(restored->keptOld, round == 1);
    const auto owners = Owners(folder);
    EXPECT_TRUE(owners.count("shop.db.lock"));
    for (const auto& [name, who] : owners) EXPECT_EQ(who, owner) << name;
    ServerProcess served(target, {}, "127.0.0.1:0", out_ + "/serve.log", true, service->pw_uid,
                         service->pw_gid);
    auto log = ReadWholeFile(out_ + "/serve.log");
    EXPECT_NE(served.port(), 0) << (log.ok() ? *log : std::string());
  }
}

// A rename that fails part way (here a folder where a kept file would go) is not passed
// over: the restore stops, every old file is back in its place, the old key still opens the
// old shop's PINs, and nothing of the backup is left lying about.
TEST_F(Backup, AFailedRenameLeavesTheShopAsItWas) {
  ASSERT_TRUE(BackupShop(db_, out_ + "/copy.db").ok());
  shop_.reset();
  const std::string folder = out_ + "/live";
  const std::string target = folder + "/shop.db";
  fs::create_directory(folder);
  ASSERT_TRUE(RestoreShop(out_ + "/copy.db", target).ok());
  {
    auto s = ShopServer::open({target, pictures_});
    ASSERT_TRUE(s.ok());
    ASSERT_GT((*s)->commitSale(*Sale({4}, "TILL1", 40)), 21);
  }
  const auto numbers = StoredNumbers(target);
  const auto key = ReadWholeFile(target + ".key").value();
  for (const char* blocked : {"shop.db.before-restore", "shop.db.key.before-restore"}) {
    SCOPED_TRACE(blocked);
    const std::string dir = folder + "/" + blocked;
    fs::remove_all(dir);
    fs::create_directories(dir + "/in-the-way");
    const auto files = ShopFilesIn(folder);
    auto restored = RestoreShop(out_ + "/copy.db", target);
    ASSERT_FALSE(restored.ok());
    EXPECT_NE(restored.status().message().find("the shop was not changed"), std::string::npos)
        << restored.status().message();
    EXPECT_EQ(ShopFilesIn(folder), files);
    EXPECT_EQ(StoredNumbers(target), numbers);
    EXPECT_EQ(ReadWholeFile(target + ".key").value(), key);
    auto reopened = ShopServer::open({target, pictures_});
    ASSERT_TRUE(reopened.ok()) << reopened.status().message();
    auto params = (*reopened)->getParameters();
    ASSERT_TRUE(params.ok()) << params.status().message();
    EXPECT_EQ(ReadText(params->passwords[1]), "1234");
    fs::remove_all(dir);
  }
}

// The command says it kept the replaced shop only when there was one to keep.
TEST_F(Backup, RestoreSaysItKeptTheOldShopOnlyWhenItDid) {
  ASSERT_TRUE(BackupShop(db_, out_ + "/copy.db").ok());
  shop_.reset();
  const std::string target = out_ + "/fresh/shop.db";
  fs::create_directory(out_ + "/fresh");
  for (bool kept : {false, true}) {
    std::string said;
    ASSERT_EQ(RunServerCommand({"restore", "--db", target, out_ + "/copy.db"}, &said), 0) << said;
    EXPECT_NE(said.find("Restored " + target), std::string::npos) << said;
    EXPECT_EQ(said.find(".before-restore") != std::string::npos, kept) << said;
  }
}

TEST_F(Backup, NeverReplacesAFileNorLeavesAHalfWrittenOne) {
  { std::ofstream(out_ + "/taken.db") << "someone's file"; }
  auto taken = BackupShop(db_, out_ + "/taken.db");
  ASSERT_FALSE(taken.ok());
  EXPECT_NE(taken.status().message().find("already exists"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(out_ + "/taken.db").value(), "someone's file");

  // A folder that cannot be written to.
  auto nowhere = BackupShop(db_, "/proc/orvo-backup.db");
  ASSERT_FALSE(nowhere.ok());
  EXPECT_NE(nowhere.status().message().find("cannot write"), std::string::npos)
      << nowhere.status().message();

  // A full disk, as a file size limit of 16 KiB in a child process: the copy fails part way.
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16384, 16384};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto full = BackupShop(db_, out_ + "/full.db");
    const bool clear =
        !full.ok() && full.status().message().find("no backup was written") != std::string::npos;
    _exit(clear ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"taken.db"});
  EXPECT_TRUE(CheckShop(db_)->sound);
}

TEST_F(Backup, CheckFindsADamagedShop) {
  auto good = CheckShop(db_);
  ASSERT_TRUE(good.ok());
  EXPECT_TRUE(good->sound);
  EXPECT_EQ(good->schemaVersion, LatestSchemaVersion());
  ASSERT_TRUE(BackupShop(db_, out_ + "/copy.db").ok());
  fs::resize_file(out_ + "/copy.db", fs::file_size(out_ + "/copy.db") / 2);  // cut short
  auto bad = CheckShop(out_ + "/copy.db");
  ASSERT_TRUE(bad.ok());
  EXPECT_FALSE(bad->sound);
  EXPECT_FALSE(bad->problems.empty());
}

}  // namespace
}  // namespace orvo::testing
