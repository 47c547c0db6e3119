// Trigram phrase queries and bulk index writes.
#include "store/text_search.h"

#include <algorithm>

#include "platform/base/cp1252.h"

namespace orvo {

namespace {

// Plain ASCII, as most codes and SKUs are, folds to its capitals; the long way allocates
// twice over.
bool Ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return ch > 0; });
}

std::string AsciiCapitals(std::string_view ascii) {
  std::string out(ascii);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

}  // namespace

std::string FoldedCp1252(std::string_view utf8) {
  return Ascii(utf8) ? AsciiCapitals(utf8) : UpperCaseUtf8ToCp1252(utf8);
}

std::string FoldedUtf8(std::string_view utf8) {
  return Ascii(utf8) ? AsciiCapitals(utf8) : Cp1252ToUtf8(UpperCaseUtf8ToCp1252(utf8));
}

std::string TrigramPhrase(std::string_view fold) {
  const std::string utf8 = Cp1252ToUtf8(fold);
  std::string phrase = "\"";
  for (char ch : utf8) {
    if (ch == '"') phrase += '"';
    phrase += ch;
  }
  phrase += '"';
  return phrase;
}

std::string TrigramLikePattern(std::string_view fold) {
  std::string pattern = "%";
  auto literal = [&pattern](char ch) {
    if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
    pattern += ch;
  };
  for (char ch : fold) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\\') {
      literal('\\');
      literal('\\');
    } else if (byte == 0 || byte >= 0x80) {
      // encode(..., 'escape') writes zero and high bytes as a backslash and three octal digits.
      literal('\\');
      for (int shift : {6, 3, 0}) literal(static_cast<char>('0' + ((byte >> shift) & 7)));
    } else {
      literal(ch);
    }
  }
  pattern += '%';
  return pattern;
}

Result<LiftedSchema> LiftedSchema::Lift(const Database& db,
                                        std::initializer_list<const char*> names) {
  LiftedSchema lifted;
  lifted.db_ = &db;
  auto s = db.prepareStatement(
      "SELECT type, sql FROM sqlite_schema WHERE name = ?1 AND type IN ('trigger', 'index')");
  if (!s.ok()) return s.status();
  for (const char* name : names) {
    (*s)->bind(1, name);
    std::string type, sql;
    if ((*s)->step()) {
      type = (*s)->text(0);
      sql = (*s)->text(1);
    }
    if (!(*s)->status().ok()) return (*s)->status();
    (*s)->reset();
    if (sql.empty()) return Status::Corrupt(std::string("the schema has no ") + name);
    // The type and name are SQLite's words and this program's constants.
    const std::string drop =
        (type == "index" ? "DROP INDEX " : "DROP TRIGGER ") + std::string(name);
    if (Status st = db.exec(drop.c_str()); !st.ok()) return st;
    lifted.sql_.push_back(std::move(sql));
  }
  return lifted;
}

Status LiftedSchema::restore() {
  for (const std::string& sql : sql_) {
    if (Status s = db_->exec(sql.c_str()); !s.ok()) return s;
  }
  sql_.clear();
  return Status::Ok();
}

}  // namespace orvo
