// The change log as the Changes page reads it: each change's kind (from what it says), and
// the rows of a filter (user, days, kind) a page at a time. Every filter value is a bound
// parameter; the SQL texts are built once from the constant kind table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shop/web_user_store.h"
#include "store/connection.h"

namespace orvo::web {

struct ChangeKind {
  const char* key;    // the filter's value
  const char* label;  // shown on the page
};
// Every kind, "other" last.
const std::vector<ChangeKind>& ChangeKinds();
// The kind of a logged change ("other" when no kind's words fit).
const ChangeKind& KindOfChange(const std::string& what);

struct ChangeFilter {
  std::string user;      // "" for anyone
  std::string from, to;  // UTC days yyyy-mm-dd, both included; "" for open
  std::string kind;      // a ChangeKind key, "" for any
  std::int64_t page = 1, pageSize = 50;
};
// Why a filter cannot be used (a day that is not one, an unknown kind), or "".
std::string ChangeFilterProblem(const ChangeFilter& f);

struct ChangePage {
  std::int64_t total = 0;          // every change the filter matches
  std::vector<WebChangeRow> rows;  // this page's, newest first
  std::vector<std::string> users;  // everyone who has made a change, for the filter
};
Result<ChangePage> ReadChanges(Connection& c, const ChangeFilter& f);

}  // namespace orvo::web
