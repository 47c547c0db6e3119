// The till's own copy of the shop's catalogue and of the operators' logon data, for selling
// while the server is away: a small SQLite database in the till's folder. Filled page by
// page from the server (catalogue_sync.h); each page is stored with the progress it brings
// in one transaction, so a copy cut off at any moment goes on from the last whole page.
// Safe to use from several threads (one connection behind a mutex).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/status.h"
#include "serverlink/button_page.h"
#include "serverlink/catalogue_page.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/password_protection.h"

struct sqlite3;

namespace orvo {

inline constexpr char kLocalCatalogueFile[] = "orvo-offline.db";

struct CatalogueState {
  bool complete = false;    // the first full copy has ended
  std::int64_t after = 0;   // the full copy's last item number stored
  std::int64_t latest = 0;  // the change counter the stored copy is as new as
  std::int64_t items = 0;   // items held
};

class LocalCatalogue {
 public:
  // Opens or makes the database; a file that is no catalogue of this program is refused.
  static Result<std::unique_ptr<LocalCatalogue>> Open(const std::filesystem::path& file);
  ~LocalCatalogue();
  LocalCatalogue(const LocalCatalogue&) = delete;
  LocalCatalogue& operator=(const LocalCatalogue&) = delete;

  Result<CatalogueState> state() const;

  // A page of the full copy (asked for with `after` = state().after): its items, and the copy
  // moved on past them; the first page also fixes the counter the changes go on from, and a
  // page with nothing more ends the copy.
  Status storeFullPage(const CataloguePage& page);
  // A page of changes (asked for with `since` = state().latest): items replaced or removed.
  Status storeChanges(const CataloguePage& page);

  Result<std::optional<ItemRecord>> itemByNumber(std::int64_t number) const;
  // By order code, compared upper-cased as the server compares it (Windows-1252 text).
  Result<std::optional<ItemRecord>> itemByCode(std::string_view code) const;

  // Operation 0 answered from the copy, by the server's rules for selling: key -1 with a
  // number asks for that item, with a text walks the descriptions that begin with it
  // (case-insensitive, by description then number; key >= 1 goes on after that item); key 0
  // asks for an order code, else an equal SKU; key -2 walks the items one of whose SKUs holds
  // the text (by number; key < -2 goes on after item -key - 2). No match: number 0.
  Result<ItemRecord> lookup(const ItemLookupRequest& req) const;

  // Operations 5 and 6 answered from the copy's items as the server builds its pages: eight
  // items of a category (18: all) by number, `position` the first item of the page shown.
  // The items carry their category, so the pages are as new as the last pass.
  Status firstButtonPage(ButtonPage& io) const;
  Status nextButtonPage(ButtonPage& io) const;

  // The operators' logon data, its passwords kept only in their protected form.
  Status storeLogon(const OperatorLogon& logon, const PasswordKeyFiles& keys);
  Result<std::optional<OperatorLogon>> logon(const PasswordKeyFiles& keys) const;

 private:
  explicit LocalCatalogue(sqlite3* db) : db_(db) {}
  Status exec(const char* sql) const;
  Status putItems(const CataloguePage& page);
  Status setState(const char* name, std::int64_t value);
  Result<std::optional<ItemRecord>> oneItem(const char* sql, std::int64_t number,
                                            std::string_view text) const;
  Result<std::optional<ItemRecord>> byDescription(const std::string& fold,
                                                  std::int64_t after) const;
  Result<std::optional<ItemRecord>> bySku(const std::string& fold, std::int64_t after,
                                          bool equal) const;
  Status addSearchColumns();
  Status addCategoryColumn();
  // Up to `count` items of `category` from item `from` on, or the last ones before it.
  Result<std::vector<ItemRecord>> itemsOf(int category, std::int64_t from, int count,
                                          bool before) const;

  mutable std::mutex mu_;
  sqlite3* db_;
};

}  // namespace orvo
