// The commit of a till that sells while its server is away: the Basket kept in the offline
// queue (on disk, synced) before its receipt prints, then counted and logged under the
// till's own number for it ("TILL1/17"), in an order a crash at any step resumes from
// without doing anything twice. A commit that went out online without an answer goes into
// the queue as it was sent, marked so, and pending.dat goes. What needs the server's
// authority is refused with a message that says why.
#pragma once

#include <cstdint>
#include <string>

#include "offline/offline_link.h"
#include "payment/commit_path.h"

namespace orvo {

struct Sale;
struct Terminal;

// SendBasket's answer for a sale kept offline: stored by no server yet, no number taken.
inline constexpr std::int32_t kSoldOffline = -1;

// The till's offline link when it may sell offline, else null.
OfflineLink* OfflineLinkOf(const Terminal& t);

// The number a customer finds an offline sale by: the till's name and its offline number.
std::string OfflineSaleNumber(const Terminal& t, std::int32_t offlineNumber);

// Why the Basket cannot be committed offline as `kind`, or null.
const char* OfflineRefusalOf(const Terminal& t, CommitKind kind);

// Keeps the Basket as an offline sale: kSoldOffline (t.offlineSale names it), or 0 when it
// was refused or could not be kept (the cashier told, the Basket unchanged).
std::int32_t SellOffline(Sale& sale, CommitKind kind);

// At start: the newest offline sale, when it was kept but its counting and log entry may
// not have been done, is finished now.
void FinishOfflineSales(Terminal& t);

// pending.dat's commit is already kept in the offline queue (a stop between the two):
// pending.dat then only has to go.
bool PendingHeldOffline(const Terminal& t, const TransactionRecord& record);

}  // namespace orvo
