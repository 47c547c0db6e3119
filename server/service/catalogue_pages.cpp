// The operations for tills that sell while the server is away: the catalogue in keyset pages
// (a full copy by item number, then the changes by change counter) and the operators' logon
// data. Both are reads on a pooled reader connection.
#include <algorithm>
#include <cstring>

#include "serverlink/catalogue_page.h"
#include "service/record_convert.h"
#include "service/shop_server.h"
#include "shop/item_store.h"

namespace orvo {
namespace {

constexpr int kAllItems = 18;  // the button pages' "all categories"

Result<std::int64_t> LatestChange(Connection& c) {
  auto s = c.stmt("SELECT coalesce(max(change), 0) FROM item_changes");
  if (!s.ok()) return s.status();
  const bool row = (*s)->step();
  const std::int64_t latest = row ? (*s)->int64(0) : 0;
  Status st = (*s)->status();
  // A statement left on its row would keep this pooled reader's snapshot open.
  (*s)->reset();
  if (!row && !st.ok()) return st;
  return latest;
}

// Full copy: the items after `io.after` by number.
Status FullPage(Connection& c, CataloguePage& io) {
  auto latest = LatestChange(c);  // before the items: a change in between comes again later
  if (!latest.ok()) return latest.status();
  auto rows = ItemsFrom(c, kAllItems, io.after + 1, CataloguePage::kItems + 1);
  if (!rows.ok()) return rows.status();
  const std::size_t n = std::min<std::size_t>(rows->size(), CataloguePage::kItems);
  for (std::size_t i = 0; i < n; ++i) io.items[i] = ToItemRecord((*rows)[i]);
  io.latest = *latest;
  io.count = static_cast<std::int32_t>(n);
  io.more = rows->size() > n ? 1 : 0;
  return Status::Ok();
}

// Changes: the items whose last change came after `io.since`, oldest change first.
Status ChangesPage(Connection& c, CataloguePage& io) {
  auto s =
      c.stmt("SELECT number, change FROM item_changes WHERE change > ?1 ORDER BY change LIMIT ?2");
  if (!s.ok()) return s.status();
  (*s)->bind(1, io.since).bind(2, CataloguePage::kItems + 1);
  struct Change {
    std::int64_t number, change;
  };
  std::vector<Change> changes;
  while ((*s)->step()) changes.push_back({(*s)->int64(0), (*s)->int64(1)});
  if (!(*s)->status().ok()) return (*s)->status();
  const std::size_t n = std::min<std::size_t>(changes.size(), CataloguePage::kItems);
  io.latest = io.since;
  for (std::size_t i = 0; i < n; ++i) {
    auto row = ItemByNumber(c, changes[i].number);
    if (!row.ok()) return row.status();
    if (*row) {
      io.items[i] = ToItemRecord(**row);
    } else {
      io.items[i].number = changes[i].number;
      io.gone[i] = 1;
    }
    io.latest = changes[i].change;
  }
  io.count = static_cast<std::int32_t>(n);
  io.more = changes.size() > n ? 1 : 0;
  return Status::Ok();
}

}  // namespace

Status ShopServer::cataloguePage(CataloguePage& io) {
  const std::int64_t since = io.since, after = io.after;
  std::memset(&io, 0, sizeof io);
  io.since = since;
  io.after = after;
  if (since < CataloguePage::kFullCopy || after < 0) return Status::Ok();  // nothing there
  auto c = readers_.borrow();
  if (!c.ok()) return c.status();
  return since == CataloguePage::kFullCopy ? FullPage(**c, io) : ChangesPage(**c, io);
}

Result<OperatorLogon> ShopServer::operatorLogon() {
  auto p = getParameters();
  if (!p.ok()) return p.status();
  OperatorLogon out{};
  std::memcpy(out.names, p->operatorNames, sizeof out.names);
  std::memcpy(out.passwords, p->passwords, sizeof out.passwords);
  std::memcpy(out.hidden, p->logonListAndFont, sizeof out.hidden);
  return out;
}

}  // namespace orvo
