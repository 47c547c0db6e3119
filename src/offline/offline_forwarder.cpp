// The forwarder's loop: forward the oldest waiting sale, mark it, go on; wait while the
// server is away.
#include "offline/offline_forwarder.h"

#include <future>

#include "offline/catalogue_sync.h"
#include "serverlink/parameters_record.h"

namespace orvo {

constexpr std::int32_t kStoredFrom = 20;  // r >= 20: stored as number r - 21

ForwardedSale ForwardedSaleOf(const OfflineSale& s, const QueueCounts& behind) {
  ForwardedSale f{};
  f.refund = s.refund ? 1 : 0;
  f.offlineNumber = s.offlineNumber;
  f.soldAt = s.soldAt;
  f.sentOnline = s.sentOnline ? 1 : 0;
  f.waitingAfter = behind.waiting;
  f.oldestWaiting = behind.oldestWaiting;
  f.transaction = s.record;
  return f;
}

OfflineForwarder::OfflineForwarder(std::unique_ptr<ServerApi> server, OfflineLink& till,
                                   Options options)
    : server_(std::move(server)), till_(till), options_(std::move(options)) {
  thread_ = std::thread([this] { run(); });
}

OfflineForwarder::~OfflineForwarder() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void OfflineForwarder::nudge() {
  {
    std::lock_guard lock(mu_);
    nudged_ = true;
  }
  wake_.notify_all();
}

bool OfflineForwarder::waitFor(std::chrono::milliseconds d) {
  std::unique_lock lock(mu_);
  wake_.wait_for(lock, d, [this] { return stop_ || nudged_; });
  nudged_ = false;
  return !stop_;
}

bool OfflineForwarder::step() {
  if (!bound_) {
    if (!server_->bind(options_.serverName).ok()) return false;
    bound_ = true;
  }
  OfflineQueue& queue = till_.queue();
  if (progress_.unsupported.load()) {
    // A server that cannot take them: the sales wait at the till, the till sells online.
    ParametersRecord p{};
    if (server_->getParameters(p).ok()) till_.backOnline();
    return false;
  }
  const std::optional<OfflineSale> next = queue.oldestWaiting();
  if (!next) {
    if (!till_.offline()) return true;
    // Nothing to send: ask whether the server answers again.
    ParametersRecord p{};
    if (!server_->getParameters(p).ok()) return false;
    if (!queue.oldestWaiting()) till_.backOnline();
    return true;
  }
  const ForwardedSale sale = ForwardedSaleOf(*next, queue.behind(next->offlineNumber));
  // The last mark is made to last while this forward is on its way.
  std::future<Status> syncing = std::async(std::launch::async, [&queue] { return queue.sync(); });
  std::int32_t r = 0;
  const Status s = server_->forwardSale(sale, r);
  const Status synced = syncing.get();
  if (!synced.ok()) return false;
  if (!s.ok()) {
    if (IsMissingOperation(s)) progress_.unsupported = true;
    till_.wentOffline();
    return false;
  }
  const bool stored = r >= kStoredFrom;
  const Status kept = queue.markAnswered(next->offlineNumber,
                                         stored ? OfflineState::kForwarded : OfflineState::kRefused,
                                         stored ? r - (kStoredFrom + 1) : r);
  if (!kept.ok()) return false;  // sent again later: answered as a replay
  (stored ? progress_.forwarded : progress_.refused) += 1;
  if (stored) progress_.lastNumber = r - (kStoredFrom + 1);
  if (!queue.oldestWaiting()) {
    if (!queue.sync().ok()) return false;
    till_.backOnline();
  }
  return true;
}

void OfflineForwarder::run() {
  for (;;) {
    {
      std::lock_guard lock(mu_);
      if (stop_) return;
    }
    const bool reached = step();
    const bool more =
        reached && !progress_.unsupported.load() && till_.queue().oldestWaiting().has_value();
    if (more) continue;
    if (!waitFor(reached ? options_.retry * 2 : options_.retry)) return;
  }
}

}  // namespace orvo
