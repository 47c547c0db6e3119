// Kinds of change and the filtered change log.
#include "web/change_log.h"

#include <memory>

#include "shop/field_sql.h"

namespace orvo::web {
namespace {

// Sorts the texts of recorded changes into kinds by their wording and reads the log filtered and
// in pages. One ordered table of patterns drives both sides: KindOfChange matches a single text in
// memory, and BuildSql turns the same patterns into SQL conditions, so an entry's label agrees
// with the filter that finds it. ReadChanges picks a prepared pair of queries, binds the filter in
// the order BuildSql numbered it, and returns the total, one page and the users. Callers should
// run ChangeFilterProblem first, because ReadChanges does not check the filter itself.
struct KindWords {
  ChangeKind kind;
  std::vector<const char*> patterns;  // LIKE patterns of what the change says
};

// First match wins, so "set operator" (the command line) is an operator change before "set "
// makes a setting.
const std::vector<KindWords>& KindTable() {
  // The entry without patterns must stay last: KindOfChange falls back to the last entry, and
  // BuildSql takes an empty pattern list to mean "none of the others". New kinds go above it.
  static const std::vector<KindWords> table = {
      {{"imports", "Imports"}, {"imported %"}},
      {{"stock", "Stock"}, {"adjusted stock of item %"}},
      {{"items", "Items"},
       {"added item %", "changed item %", "retired item %", "deleted item %",
        "brought back retired item %", "changed % items (%"}},
      {{"operators", "Operators"},
       {"added operator %", "changed operator %", "removed operator %", "set operator %"}},
      {{"tills", "Tills"}, {"revoked till %", "enrolled till %"}},
      {{"accounts", "Back-office accounts"},
       {"added back-office account %", "changed back-office account %",
        "removed back-office account %"}},
      {{"customers", "Customers"}, {"added customer %", "changed customer %"}},
      {{"settings", "Settings"}, {"set %"}},
      {{"other", "Other"}, {}},
  };
  return table;
}

// SQL LIKE as both engines read it here: % any run, no other wildcard in our patterns.
bool Like(const std::string& text, const char* pattern) {
  // With "changed 12 items (3)" and "changed % items (%", the first % starts empty, grows to "1"
  // and then "12", after which " items (" matches and the last % takes "3)".
  std::size_t t = 0;
  std::string p = pattern;
  // Greedy match with backtracking over '%'.
  std::size_t star = std::string::npos, mark = 0, i = 0;
  while (t < text.size()) {
    if (i < p.size() && p[i] != '%' && p[i] == text[t]) {
      ++i;
      ++t;
    } else if (i < p.size() && p[i] == '%') {
      star = i++;
      mark = t;
    } else if (star != std::string::npos) {
      // On a mismatch the latest % swallows one more character and the pattern restarts just after
      // it. Earlier ones need no second try.
      i = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i] == '%') ++i;
  return i == p.size();
}

// The pointer leads into the static table, so it stays valid; null means an unknown key.
const KindWords* FindKind(const std::string& key) {
  for (const KindWords& k : KindTable())
    if (key == k.kind.key) return &k;
  return nullptr;
}

// The digits are checked before std::stoi runs, so it cannot throw. Day 29 of month 2 passes in
// the year 2000, divisible by 400, but not in 1900.
bool IsDay(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return false;
  const int y = std::stoi(d.substr(0, 4)), m = std::stoi(d.substr(5, 2)),
            day = std::stoi(d.substr(8, 2));
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || day < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return day <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The WHERE clause shared by the count and the page: ?1 user, ?2 from, ?3 to (each "" when
// not filtered), then the kind's patterns, then the patterns of the kinds before it.
struct KindSql {
  std::string count, page;
  std::vector<const char*> match, notMatch;
};

// Placeholders are numbered as the text grows. For "stock", ?4 is its own pattern, ?5 is "imported
// %" from the kind before it, and the page query ends with LIMIT ?6 OFFSET ?7. With no kind chosen
// those two are ?4 and ?5.
KindSql BuildSql(const KindWords* kind) {
  KindSql out;
  std::string where =
      " WHERE (?1 = '' OR \"user\" = ?1) AND (?2 = '' OR at >= ?2) AND (?3 = '' OR at < ?3)";
  int next = 4;
  if (kind) {
    const bool other = kind->patterns.empty();
    for (const KindWords& k : KindTable()) {
      // Compares addresses, so the argument must point into KindTable itself and not to a copy.
      // Excluding the earlier kinds repeats the first-match rule in SQL.
      if (&k == kind) break;
      out.notMatch.insert(out.notMatch.end(), k.patterns.begin(), k.patterns.end());
    }
    if (other) out.notMatch = {};
    if (other)
      for (const KindWords& k : KindTable())
        out.notMatch.insert(out.notMatch.end(), k.patterns.begin(), k.patterns.end());
    out.match = kind->patterns;
    if (!out.match.empty()) {
      where += " AND (";
      for (std::size_t i = 0; i < out.match.size(); ++i)
        where += (i ? " OR " : "") + std::string("what LIKE ?") + std::to_string(next++);
      where += ")";
    }
    if (!out.notMatch.empty()) {
      where += " AND NOT (";
      for (std::size_t i = 0; i < out.notMatch.size(); ++i)
        where += (i ? " OR " : "") + std::string("what LIKE ?") + std::to_string(next++);
      where += ")";
    }
  }
  out.count = "SELECT count(*) FROM web_changes" + where;
  out.page = "SELECT " + SelectList(WebChangeFields(), "web_changes.") + " FROM web_changes" +
             where + " ORDER BY id DESC LIMIT ?" + std::to_string(next) + " OFFSET ?" +
             std::to_string(next + 1);
  return out;
}

// Built once per kind ("" = any); the texts' addresses are the statements' cache keys.
const KindSql& SqlFor(const std::string& key) {
  // Never freed or changed once built, so the text addresses stay valid for as long as a
  // connection may hold statements under them.
  static const auto* all = [] {
    auto* m = new std::vector<std::pair<std::string, KindSql>>();
    m->emplace_back("", BuildSql(nullptr));
    for (const KindWords& k : KindTable()) m->emplace_back(k.kind.key, BuildSql(&k));
    return m;
  }();
  for (const auto& [k, sql] : *all)
    if (k == key) return sql;
  // An unknown key gets the unfiltered queries instead of an error.
  return all->front().second;
}

void BindFilter(Statement& s, const ChangeFilter& f, const KindSql& sql) {
  // Times are compared as text. A first day sorts before its own times because it is their prefix;
  // a last day with "T24" added sorts after T23:59:59Z and before the next day, so the whole day
  // is included.
  s.bind(1, f.user).bind(2, f.from).bind(3, f.to.empty() ? std::string() : f.to + "T24");
  int at = 4;
  for (const char* p : sql.match) s.bind(at++, p);
  for (const char* p : sql.notMatch) s.bind(at++, p);
}

}  // namespace

const std::vector<ChangeKind>& ChangeKinds() {
  static const std::vector<ChangeKind> kinds = [] {
    std::vector<ChangeKind> out;
    for (const KindWords& k : KindTable()) out.push_back(k.kind);
    return out;
  }();
  return kinds;
}

// "set operator 3" is an operator change because that entry is tried before "set %"; a text that
// matches nothing gets the last kind.
const ChangeKind& KindOfChange(const std::string& what) {
  for (const KindWords& k : KindTable())
    for (const char* p : k.patterns)
      if (Like(what, p)) return k.kind;
  return KindTable().back().kind;
}

// Returns the text to show, or an empty string when the filter can be used. Empty fields mean no
// restriction.
std::string ChangeFilterProblem(const ChangeFilter& f) {
  if (!f.from.empty() && !IsDay(f.from))
    return "\"" + f.from + "\" is not a day: type it as yyyy-mm-dd.";
  if (!f.to.empty() && !IsDay(f.to)) return "\"" + f.to + "\" is not a day: type it as yyyy-mm-dd.";
  // Text comparison is enough here because both days have passed IsDay and have the same width.
  // Equal days are allowed and select that one day.
  if (!f.from.empty() && !f.to.empty() && f.to < f.from)
    return "The last day comes before the first.";
  if (!f.kind.empty() && !FindKind(f.kind)) return "There is no kind of change \"" + f.kind + "\".";
  if (f.user.size() > 200) return "That is not a user's name.";
  return {};
}

Result<ChangePage> ReadChanges(Connection& c, const ChangeFilter& f) {
  const KindSql& sql = SqlFor(f.kind);
  ChangePage out;
  auto count = c.stmt(sql.count.c_str());
  if (!count.ok()) return count.status();
  BindFilter(**count, f, sql);
  if ((*count)->step()) out.total = (*count)->int64(0);
  // Stepping until no row is left lets a late error show up in status() before the reset.
  while ((*count)->step()) {
  }
  if (!(*count)->status().ok()) return (*count)->status();
  (*count)->reset();

  auto page = c.stmt(sql.page.c_str());
  if (!page.ok()) return page.status();
  BindFilter(**page, f, sql);
  // Must equal the number BuildSql gave LIMIT, which is 4 plus the patterns bound. Pages count
  // from 1: page 3 of 50 rows skips 100.
  const int last = 4 + static_cast<int>(sql.match.size() + sql.notMatch.size());
  (*page)->bind(last, f.pageSize).bind(last + 1, (f.page - 1) * f.pageSize);
  while ((*page)->step()) ReadFields(WebChangeFields(), **page, out.rows.emplace_back());
  if (!(*page)->status().ok()) return (*page)->status();
  (*page)->reset();

  // Reads the users without the filter, so the list of choices does not shrink to the one
  // selected.
  auto users = c.stmt("SELECT DISTINCT \"user\" FROM web_changes ORDER BY 1");
  if (!users.ok()) return users.status();
  while ((*users)->step()) out.users.push_back((*users)->text(0));
  if (!(*users)->status().ok()) return (*users)->status();
  (*users)->reset();
  return out;
}

}  // namespace orvo::web
