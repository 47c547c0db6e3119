// The PostgreSQL server of the tests that run on that backend (ORVO_TEST_BACKEND=postgres):
// the one ctest started (its socket folder in ORVO_TEST_PG_SOCKET), or else one started here
// for this process and stopped at its exit. Each shop gets a database of its own.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvo::testing {

inline bool PostgresBackend() {
  const char* b = std::getenv("ORVO_TEST_BACKEND");
  return b && std::string(b) == "postgres";
}

class PgTestServer {
 public:
  static PgTestServer& Get() {
    static PgTestServer server;
    return server;
  }
  bool up() const { return up_; }
  // Why the server is not up, for the skip message.
  const std::string& why() const { return why_; }
  const std::string& socket() const { return socket_; }

  // The address of a new, empty database.
  std::string createDatabase() {
    static std::atomic<int> counter{0};
    const std::string name =
        "shop_" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
    // The name is made here of digits: nothing outside goes into this command.
    if (!run("CREATE DATABASE " + name)) return {};
    return address(name);
  }
  void dropDatabase(const std::string& address) {
    const auto at = address.find("///");
    const auto end = address.find('?');
    if (at == std::string::npos || end == std::string::npos) return;
    (void)run("DROP DATABASE IF EXISTS " + address.substr(at + 3, end - at - 3) + " WITH (FORCE)");
  }
  std::string address(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + socket_ + "&user=orvo";
  }
  // Runs constant SQL on the server's maintenance database.
  bool run(const std::string& sql) const {
    PGconn* c = PQconnectdb(("host=" + socket_ + " user=orvo dbname=postgres").c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(c, sql.c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
      PQclear(r);
    }
    PQfinish(c);
    return ok;
  }

 private:
  PgTestServer() {
    if (const char* s = std::getenv("ORVO_TEST_PG_SOCKET"); s && *s) {
      socket_ = s;
    } else {
      own_ = true;
      std::string tmpl = (std::filesystem::temp_directory_path() / "orvo-pg-XXXXXX").string();
      if (!mkdtemp(tmpl.data())) {
        why_ = "no temporary folder for PostgreSQL";
        return;
      }
      socket_ = tmpl;
      const std::string cmd =
          std::string(ORVO_SOURCE_DIR) + "/scripts/pg-cluster start " + socket_ + " >/dev/null";
      if (std::system(cmd.c_str()) != 0) {
        why_ = "PostgreSQL did not start (scripts/pg-cluster start " + socket_ + ")";
        return;
      }
    }
    up_ = run("SELECT 1");
    if (!up_) why_ = "no PostgreSQL server on the socket in " + socket_ + " (see its server.log)";
  }
  ~PgTestServer() {
    if (!own_) return;
    const std::string cmd =
        std::string(ORVO_SOURCE_DIR) + "/scripts/pg-cluster stop " + socket_ + " >/dev/null";
    // Unchecked: a failed stop at exit has nobody to tell (glibc's fortified system() wants
    // its result taken, which a cast to void does not do for GCC).
    [[maybe_unused]] const int stopped = std::system(cmd.c_str());
  }

  std::string socket_;
  std::string why_;
  bool up_ = false;
  bool own_ = false;
};

}  // namespace orvo::testing
