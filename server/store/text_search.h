// The trigram search indexes (FTS5), which hold the folded texts as UTF-8: their queries, and
// their bulk writes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"
#include "store/statement.h"

namespace orvo {

// A folded text shorter than this has no trigram: the index cannot find it.
inline constexpr std::size_t kTrigramLength = 3;

// UpperCaseUtf8ToCp1252, quicker for ASCII: the folded form the *_fold columns hold.
std::string FoldedCp1252(std::string_view utf8);
// The upper-cased Windows-1252 form of a UTF-8 text, written back as UTF-8: what the trigram
// indexes hold (the SQL function orvo_fold) and are asked for.
std::string FoldedUtf8(std::string_view utf8);

// The MATCH argument that finds the folded Windows-1252 text `fold` anywhere in an indexed
// column: one quoted phrase, so that no character of it is read as query syntax.
std::string TrigramPhrase(std::string_view fold);

// The LIKE pattern that finds the folded Windows-1252 text `fold` anywhere in the escape form
// (encode(..., 'escape')) of a folded column, which PostgreSQL's trigram indexes hold. The
// escape form of a text can also match across an escaped byte, so a match is confirmed on
// the bytes themselves.
std::string TrigramLikePattern(std::string_view fold);

// FTS5 writes its pending terms out at the start of every later statement of the transaction
// that may need undoing on its own, so an index kept row by row by triggers costs more than
// the rows themselves; and an index met in random order by a load much larger than the page
// cache costs a page write per row. A bulk load lifts such triggers and indexes (SQLite
// only) inside the caller's transaction, writes the index in one statement at the end and
// restore()s them, an index in one sorted pass. A rollback undoes both.
class LiftedSchema {
 public:
  LiftedSchema() = default;
  // Triggers and indexes, by name.
  static Result<LiftedSchema> Lift(const Database& db, std::initializer_list<const char*> names);
  Status restore();

 private:
  const Database* db_ = nullptr;
  std::vector<std::string> sql_;
};

}  // namespace orvo
