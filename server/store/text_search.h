// Queries of the trigram search indexes (FTS5), which hold the folded texts as UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvo {

// A folded text shorter than this has no trigram: the index cannot find it.
inline constexpr std::size_t kTrigramLength = 3;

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

}  // namespace orvo
