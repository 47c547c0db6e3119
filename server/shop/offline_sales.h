// Sales a till made while its server was away and forwarded later: each kept once under the
// till's own offline number (with when it was sold and when it reached the server), and what
// each till last said was still waiting behind its forwards.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "shop/transaction_store.h"
#include "store/connection.h"

namespace orvo {

struct OfflineSaleKey {
  std::string till;  // an enrolled till's name, or the computer name of a plain link
  bool enrolled = false;
  std::int64_t offlineNumber = 0;
};

// The transaction stored under the key, as the replay rule reads it; nothing when none is.
Result<std::optional<TillNewest>> ForwardedUnder(Connection& c, const OfflineSaleKey& key);
// Marks transaction `number` as sold offline under the key.
Status InsertOfflineSale(Connection& c, std::int64_t number, const OfflineSaleKey& key,
                         const std::string& soldAtUtc, const std::string& forwardedAtUtc);

// What the till said with a forward: `waiting` sales behind it, the oldest sold at `oldest`
// (seconds since 1970 UTC, 0 none). A forward with a lower offline number than the one the
// row last heard from (a late repeat) changes nothing.
Status TellWaiting(Connection& c, const OfflineSaleKey& key, std::int64_t waiting,
                   std::int64_t oldest, const std::string& atUtc);

struct TillWaiting {
  std::int64_t waiting = 0;
  std::int64_t oldest = 0;  // seconds since 1970 UTC, 0 none
  std::string toldAt;       // UTC, ISO 8601
};
// Enrolled till name -> what it last said was waiting (tills that said nothing are absent).
Result<std::map<std::string, TillWaiting>> WaitingPerTill(Connection& c);

// A forwarded sale as the back office lists it.
struct OfflineSaleListed {
  std::int64_t number = 0;
  bool refund = false;
  std::string till;
  bool enrolled = false;
  std::int64_t offlineNumber = 0;
  std::string soldAt, forwardedAt;  // UTC, ISO 8601
  double grandTotal = 0;
};
struct OfflineSaleFilter {
  std::string till;                // "" = every till
  std::int64_t offlineNumber = 0;  // 0 = every number
  std::int64_t beforeNumber = 0;   // 0 = from the newest; else only those stored below it
  int limit = 100;
};
// Newest first.
Result<std::vector<OfflineSaleListed>> ListOfflineSales(Connection& c, const OfflineSaleFilter& f);
Result<std::optional<OfflineSaleListed>> OfflineSaleOfNumber(Connection& c, std::int64_t number);

// A line of a forwarded sale beside its item as the shop has it now.
struct OfflineSaleLine {
  std::int64_t item = 0;
  std::string description;
  double soldTotal = 0;             // the line's price plus taxes as sold
  double soldBeforeTax = 0;         // taxable + non-taxable as sold
  std::optional<double> retailNow;  // nothing when the shop no longer has the item
};
Result<std::vector<OfflineSaleLine>> LinesWithPricesNow(Connection& c, std::int64_t number);

// Items below zero stock that forwarded sales took from, lowest stock first.
struct ItemDrivenNegative {
  std::int64_t item = 0;
  std::string description;
  std::int64_t stock = 0;
  std::int64_t offlineUnits = 0;  // units the forwarded sales took
  std::int64_t lastNumber = 0;    // the newest forwarded sale that took one
};
Result<std::vector<ItemDrivenNegative>> ItemsDrivenNegative(Connection& c, int limit);

}  // namespace orvo
