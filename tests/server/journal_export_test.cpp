// The journal's export as an inspector gets it: verified by an independent Python verifier
// (hashlib and PyNaCl, written from the documented format) and by the README's few lines,
// and refused by both once one byte of it is changed.
#include <fstream>
#include <sstream>

#include "journal/journal_store.h"
#include "server_process.h"
#include "shop_fixture.h"

namespace orvo::testing {
namespace {

constexpr std::int64_t kT0 = 1'798'000'000'000;  // 2026-12-23, mid-day UTC
constexpr char kPython[] = "/usr/bin/python3";   // Debian's, with python3-nacl

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a command; its exit code, with what it printed in `out`.
int RunCommand(const std::string& cmd, std::string* out) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  out->clear();
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) *out += buf;
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class JournalExport : public ShopFixture {
 protected:
  void SetUp() override {
    nowMs_ = kT0;
    ShopFixture::SetUp();
    if (::access(kPython, X_OK) != 0 ||
        RunCommand(std::string(kPython) + " -c 'import nacl.signing'", &out_) != 0)
      GTEST_SKIP() << "python3-nacl is not installed (scripts/install-deps)";
  }
  // Sales on the first day, one on the next; the server stops.
  void sell() {
    ASSERT_EQ(shop_->commitSale(*Sale({1, 2, 13}, "TILL1", 1, 2.5f)), 1 + 21);
    ASSERT_EQ(shop_->commitRefund(*Refund({4}, 0, 0, "TILL1", 2)), 2 + 21);
    nowMs_ = kT0 + 24 * 3600 * 1000;
    ASSERT_EQ(shop_->commitSale(*Sale({5}, "TILL1", 3)), 3 + 21);  // after its day entry
    shop_.reset();
  }
  std::string exportDays(const std::string& from, const std::string& to, const std::string& name) {
    const std::string file = dir_ + "/" + name;
    EXPECT_EQ(RunServerCommand({"journal", "export", "--db", db_, "--from", from, "--to", to, file},
                               &out_),
              0)
        << out_;
    return file;
  }
  std::string verifier() const {
    return std::string(ORVO_SOURCE_DIR) + "/tests/server/journal_verify.py";
  }
  // The Python lines the README shows, as a script of their own.
  std::string readmeLines() {
    const std::string readme = ReadFile(std::string(ORVO_SOURCE_DIR) + "/README.md");
    const std::string begin = "```python\n# verify an orvo-server journal export\n";
    const std::size_t at = readme.find(begin);
    EXPECT_NE(at, std::string::npos) << "README shows no verifier";
    const std::size_t end = readme.find("```\n", at + begin.size());
    const std::string path = dir_ + "/readme_verify.py";
    std::ofstream(path) << readme.substr(at + 10, end - at - 10);
    return path;
  }
  std::string out_;
};

TEST_F(JournalExport, TheIndependentVerifierAndTheReadmesLinesTakeAnExportAndRefuseOneByteChanged) {
  sell();
  const std::string file = exportDays("2026-12-23", "2026-12-24", "all.jsonl");
  // Start, sale, refund, day, sale, stop; the setting-up before (genesis, four admin changes)
  // was written by the command line's own clock, on another day.
  EXPECT_NE(out_.find("wrote 6 entries (6 to 11)"), std::string::npos) << out_;
  std::string key;
  ASSERT_EQ(RunServerCommand({"journal", "public-key", "--db", db_}, &key), 0);
  key.pop_back();
  const std::string readme = readmeLines();
  for (const std::string& script : {verifier(), readme}) {
    SCOPED_TRACE(script);
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + script + " " + file + " " + key, &out_), 0)
        << out_;
    EXPECT_NE(out_.find("ok"), std::string::npos) << out_;
  }

  // One byte changed anywhere in an entry: a digit of a body, or of a signature.
  const std::string text = ReadFile(file);
  const std::size_t body = text.find("\"body\":\"", text.find("\"kind\":\"sale\"")) + 20;
  const std::size_t sig = text.rfind("\"signature\":\"") + 20;
  for (std::size_t at : {body, sig}) {
    std::string changed = text;
    changed[at] = changed[at] == '0' ? '1' : '0';
    const std::string bad = dir_ + "/bad-" + std::to_string(at) + ".jsonl";
    std::ofstream(bad, std::ios::binary) << changed;
    for (const std::string& script : {verifier(), readme}) {
      SCOPED_TRACE(script + " at " + std::to_string(at));
      EXPECT_EQ(RunCommand(std::string(kPython) + " " + script + " " + bad + " " + key, &out_), 1)
          << out_;
    }
  }
}

TEST_F(JournalExport, APeriodIsAnUnbrokenPieceOfTheChainWithItsFirstPreviousHash) {
  sell();
  // The second day alone: the verifier starts from the header's previous hash.
  const std::string file = exportDays("2026-12-24", "2026-12-24", "day2.jsonl");
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("\"count\":3"), std::string::npos) << text;  // day, sale, stop
  EXPECT_EQ(text.find("\"first_prev_hash\":\"0000000000000000"), std::string::npos) << text;
  EXPECT_EQ(RunCommand(std::string(kPython) + " " + verifier() + " " + file, &out_), 0) << out_;

  // A period without entries is an empty, valid file; bad dates and an existing file change
  // nothing.
  const std::string empty = exportDays("2027-02-01", "2027-02-28", "none.jsonl");
  EXPECT_NE(ReadFile(empty).find("\"count\":0"), std::string::npos);
  EXPECT_EQ(RunCommand(std::string(kPython) + " " + verifier() + " " + empty, &out_), 0) << out_;
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--from", "23/12/2026", "--to", "2026-12-24", dir_ + "/x.jsonl"}, "dates are YYYY-MM-DD"},
      {{"--from", "2026-12-24", "--to", "2026-12-23", dir_ + "/x.jsonl"}, "ends before it begins"},
      {{"--from", "2026-12-23", "--to", "2026-12-24", file}, "already exists"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"journal", "export", "--db", db_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunServerCommand(args, &out_), 1) << out_;
    EXPECT_NE(out_.find(c.says), std::string::npos) << out_;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.jsonl"));
  EXPECT_EQ(ReadFile(file), text);
}

}  // namespace
}  // namespace orvo::testing
