// SQL of the tills table.
#include "shop/till_store.h"

#include <cctype>
#include <string>
#include <utility>

#include "shop/field_sql.h"
#include "store/query_rows.h"

namespace orvo {

// Keeps the tills, their certificates' fingerprints and their revocations. TillFields describes
// the columns once, and the select, the insert and the reading of rows are made from it. PutTill
// writes a till as active, RevokeTill stamps it, and ActiveTills returns only those without a
// stamp, while AllTills lists both kinds.
const FieldTable<TillRow>& TillFields() {
  using K = FieldKind;
  using T = TillRow;
  static const FieldTable<T> table = {
      {"name", "name", K::kText, 0, 32, "Till", false, true, Member<&T::name>()},
      {"fingerprint", "fingerprint", K::kText, 0, 64, "Certificate", false, true,
       Member<&T::fingerprint>()},
      {"enrolled", "enrolled", K::kText, 0, 0, "Enrolled", false, true, Member<&T::enrolled>()},
      {"revoked", "revoked", K::kText, 0, 0, "Revoked", false, true, Member<&T::revoked>(), false},
  };
  return table;
}

Status CheckTillName(const std::string& name) {
  const auto plain = [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.';
  };
  // The test for an empty name must come first, as front() needs a character. The first character
  // is checked more strictly than the rest: till-1 passes and -till does not.
  bool ok =
      !name.empty() && name.size() <= 32 && std::isalnum(static_cast<unsigned char>(name.front()));
  for (char ch : name) ok = ok && plain(ch);
  if (!ok)
    return Status::Invalid("a till name is 1 to 32 letters, digits, '-', '_' or '.', not \"" +
                           name + "\"");
  return Status::Ok();
}

Result<std::vector<TillRow>> AllTills(Connection& c) {
  static const std::string sql =
      "SELECT " + SelectList(TillFields(), "tills.") + " FROM tills ORDER BY name";
  auto s = c.stmt(sql.c_str());
  if (!s.ok()) return s.status();
  return CollectRows<std::vector<TillRow>>(**s, [](const Statement& row, auto& out) {
    ReadFields(TillFields(), row, out.emplace_back());  // a NULL revoked reads as empty
  });
}

// The name is checked before any SQL runs. The table marks revoked as not written, so whatever
// till.revoked holds is ignored and the statement's own NULL is stored.
Status PutTill(Connection& c, const TillRow& till) {
  if (Status s = CheckTillName(till.name); !s.ok()) return s;
  // Enrolling again clears the revocation (named here, so that PostgreSQL's upsert sets it too).
  static const std::string sql = "INSERT OR REPLACE INTO tills(" + ColumnList(TillFields(), true) +
                                 ", revoked) VALUES(" + Placeholders(OwnFieldCount(TillFields())) +
                                 ", NULL)";
  auto s = c.stmt(sql.c_str());
  if (!s.ok()) return s.status();
  BindFields(TillFields(), **s, till);
  return (*s)->run();
}

// The condition on revoked keeps the time of the first revocation: a second call changes no row.
Status RevokeTill(Connection& c, const std::string& name, const std::string& when) {
  auto s =
      c.stmt("UPDATE tills SET revoked = ?2 WHERE name = ?1 AND revoked IS NULL RETURNING name");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name).bind(2, when);
  // RETURNING gives a row only if the update matched, which tells a revocation made from one that
  // was not. The run after it finishes the statement and reports its error before the flag is
  // trusted.
  const bool revoked = (*s)->step();
  if (Status st = (*s)->run(); !st.ok()) return st;
  // No row changed either because the till is revoked already or because there is none; the full
  // list tells the two apart for the message.
  if (!revoked) {
    auto all = AllTills(c);
    if (!all.ok()) return all.status();
    for (const TillRow& t : *all)
      if (t.name == name) return Status::Invalid("till \"" + name + "\" is revoked already");
    return Status::NotFound("no till named \"" + name + "\" (list them with: tills)");
  }
  return Status::Ok();
}

Result<std::map<std::string, std::string>> ActiveTills(Connection& c) {
  auto s = c.stmt("SELECT name, fingerprint FROM tills WHERE revoked IS NULL");
  if (!s.ok()) return s.status();
  return RowsAsMap<std::string, std::string>(**s);
}

}  // namespace orvo
