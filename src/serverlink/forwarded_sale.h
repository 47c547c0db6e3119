// A sale or refund the till made while its server was away, forwarded once the server answers
// again (operation 13), 31966 packed bytes in. The till numbers its offline sales itself
// (offlineNumber, from 1, never reused); the server stores each (till, offlineNumber) once and
// answers a repeat with the number it stored first, as a retry of a commit is answered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "serverlink/transaction_record.h"

namespace orvo {

#pragma pack(push, 1)
struct ForwardedSale {
  std::int32_t refund;            // 0: 0 a sale, 1 a refund
  std::int32_t offlineNumber;     // 4: the till's own sequence of offline sales, from 1
  std::int64_t soldAt;            // 8: when it was sold at the till, seconds since 1970 UTC
  std::int32_t sentOnline;        // 16: 1 when an online commit of this very record went out
                                  //   unanswered
  std::int32_t waitingAfter;      // 20: sales still waiting at the till behind this one
  std::int64_t oldestWaiting;     // 24: soldAt of the oldest still waiting behind it (0: none)
  TransactionRecord transaction;  // 32: the record as the online commit would send it
};
#pragma pack(pop)

static_assert(sizeof(ForwardedSale) == 32 + sizeof(TransactionRecord));
static_assert(offsetof(ForwardedSale, transaction) == 32);

}  // namespace orvo
