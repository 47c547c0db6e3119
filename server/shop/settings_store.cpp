// SQL of the settings and counters tables.
#include "shop/settings_store.h"

#include "store/query_rows.h"

namespace orvo {

// Reads and writes two name/value tables, settings with text values and counters with whole
// numbers, where a write replaces the row of that name.
Result<std::map<std::string, std::string>> AllSettings(Connection& c) {
  auto s = c.stmt("SELECT name, value FROM settings");
  if (!s.ok()) return s.status();
  return RowsAsMap<std::string, std::string>(**s);
}

Result<bool> SettingOn(Connection& c, const char* name) {
  auto s = c.stmt("SELECT value FROM settings WHERE name = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name);
  bool on = false;
  if ((*s)->step()) {
    const std::string v = (*s)->text(0);
    // Only the exact text "0" counts as off besides an empty one, so "00" and "false" are on.
    on = !v.empty() && v != "0";
  }
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return on;
}

Status PutSetting(Connection& c, const std::string& name, const std::string& value) {
  auto s = c.stmt("INSERT OR REPLACE INTO settings(name, value) VALUES(?1, ?2)");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name).bind(2, value);
  return (*s)->run();
}

// The fallback stands in only for an absent row and is not stored; a stored 0 is returned as 0.
Result<std::int64_t> Counter(Connection& c, const char* name, std::int64_t fallback) {
  auto s = c.stmt("SELECT value FROM counters WHERE name = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name);
  std::int64_t v = fallback;
  if ((*s)->step()) v = (*s)->int64(0);
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return v;
}

// Stores the value as given and adds nothing. Code that reads a counter, raises it and puts it
// back needs one transaction around both calls.
Status PutCounter(Connection& c, const char* name, std::int64_t value) {
  auto s = c.stmt("INSERT OR REPLACE INTO counters(name, value) VALUES(?1, ?2)");
  if (!s.ok()) return s.status();
  (*s)->bind(1, name).bind(2, value);
  return (*s)->run();
}

}  // namespace orvo
