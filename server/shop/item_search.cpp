// SQL of the item search. Its statements are made from a few fixed pieces, one text per kind
// of search kept for the connection's statement cache; no outside text goes into them.
#include "shop/item_search.h"

#include <map>
#include <mutex>

#include "platform/base/cp1252.h"
#include "shop/item_fields.h"
#include "store/text_search.h"

namespace orvo {
namespace {

enum class TextKind : std::uint8_t { kNone, kShort, kIndexed };

// The parameters in this order, each kind using only its own: the index's phrase or pattern
// (indexed texts only), the folded text and the number the text may be (else -1) (any text),
// the category (-1: any); then the page's limit and offset.
int ParameterCount(TextKind kind) {
  return kind == TextKind::kNone ? 1 : kind == TextKind::kShort ? 3 : 4;
}

std::string WhereSql(TextKind kind, bool postgres) {
  const int first = kind == TextKind::kIndexed ? 2 : 1;
  const std::string fold = "?" + std::to_string(first);
  const std::string number = "?" + std::to_string(first + 1);
  const std::string cat = "?" + std::to_string(ParameterCount(kind));
  const std::string category = " AND (" + cat + " < 0 OR i.category = " + cat + ")";
  const std::string confirm = "(i.number = " + number + " OR instr(i.description_fold, " + fold +
                              ") > 0 OR instr(i.sku_fold, " + fold + ") > 0)";
  switch (kind) {
    case TextKind::kNone:
      return "WHERE (" + cat + " < 0 OR i.category = " + cat + ")";
    case TextKind::kShort:
      return "WHERE " + confirm + category;
    case TextKind::kIndexed:
      break;
  }
  if (postgres)
    return "WHERE (i.number = ?3 OR ((encode(i.description_fold, 'escape') LIKE ?1 OR "
           "encode(i.sku_fold, 'escape') LIKE ?1) AND " +
           confirm + "))" + category;
  return "WHERE i.number IN (SELECT ?3 UNION SELECT rowid FROM item_description_search WHERE "
         "item_description_search MATCH ?1 UNION SELECT rowid FROM item_sku_search WHERE "
         "item_sku_search MATCH ?1) AND " +
         confirm + category;
}

std::string OrderSql(ItemOrder order, bool descending) {
  const std::string dir = descending ? " DESC" : "";
  switch (order) {
    case ItemOrder::kNumber:
      break;
    case ItemOrder::kDescription:
      return " ORDER BY i.description_fold" + dir + ", i.number" + dir;
    case ItemOrder::kPrice:
      return " ORDER BY i.retail_price" + dir + ", i.number" + dir;
    case ItemOrder::kStock:
      return " ORDER BY s.stock" + dir + ", i.number" + dir;
  }
  return " ORDER BY i.number" + dir;
}

// One text per (count or page, kind, order, direction, engine), made at its first use.
const char* SearchSql(bool count, TextKind kind, ItemOrder order, bool descending, bool postgres) {
  static std::mutex mu;
  static std::map<int, std::string> texts;
  const int key = (count ? 1 : 0) | static_cast<int>(kind) << 1 | static_cast<int>(order) << 3 |
                  (descending ? 1 : 0) << 5 | (postgres ? 1 : 0) << 6;
  std::lock_guard lock(mu);
  auto it = texts.find(key);
  if (it != texts.end()) return it->second.c_str();
  std::string sql =
      count ? "SELECT count(*) FROM items i JOIN item_stock s ON s.number = i.number " +
                  WhereSql(kind, postgres)
            : ItemSelectSql(ItemFields()) + WhereSql(kind, postgres) + OrderSql(order, descending) +
                  " LIMIT ?" + std::to_string(ParameterCount(kind) + 1) + " OFFSET ?" +
                  std::to_string(ParameterCount(kind) + 2);
  return texts.emplace(key, std::move(sql)).first->second.c_str();
}

// The item number a search text may be: digits only, within range; else -1.
std::int64_t NumberIn(const std::string& text) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stoll(text);
}

// Binds the kind's parameters; returns the number of the last.
int Bind(Statement& s, const ItemQuery& q, TextKind kind, const std::string& fold, bool postgres) {
  int i = 0;
  if (kind == TextKind::kIndexed)
    s.bind(++i, postgres ? TrigramLikePattern(fold) : TrigramPhrase(fold));
  if (kind != TextKind::kNone) {
    s.bindBlob(++i, fold.data(), fold.size());
    s.bind(++i, NumberIn(q.text));
  }
  s.bind(++i, static_cast<std::int64_t>(q.category));
  return i;
}

}  // namespace

Result<ItemPage> SearchItems(Connection& c, const ItemQuery& q) {
  const std::string fold = UpperCaseUtf8ToCp1252(q.text);
  const TextKind kind = fold.empty()                   ? TextKind::kNone
                        : fold.size() < kTrigramLength ? TextKind::kShort
                                                       : TextKind::kIndexed;
  ItemPage page;
  auto count = c.stmt(SearchSql(true, kind, q.order, false, c.postgres()));
  if (!count.ok()) return count.status();
  (void)Bind(**count, q, kind, fold, c.postgres());
  if ((*count)->step()) page.total = (*count)->int64(0);
  if (!(*count)->status().ok()) return (*count)->status();
  (*count)->reset();
  auto s = c.stmt(SearchSql(false, kind, q.order, q.descending, c.postgres()));
  if (!s.ok()) return s.status();
  const int last = Bind(**s, q, kind, fold, c.postgres());
  (*s)->bind(last + 1, static_cast<std::int64_t>(q.limit))
      .bind(last + 2, q.offset < 0 ? std::int64_t{0} : q.offset);
  while ((*s)->step()) page.items.push_back(ReadItemFields(**s));
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return page;
}

}  // namespace orvo
