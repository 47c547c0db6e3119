/*
 * Fills the local catalogue from the server and then keeps it current. A pass stores the
 * operators' logon data, then loops: it reads the stored state, asks for the next page of the full
 * copy or of the changes, checks the answer and stores it. Because the position is read back from
 * the catalogue on each turn, an interrupted copy goes on where it stopped. A background thread
 * runs the passes at an interval or when nudged, sharing atomic progress values and two flags
 * under a mutex with its owner.
 */
#include "offline/catalogue_sync.h"

#include "platform/rpc/rpc_status.h"

namespace orvo {

bool IsMissingOperation(const Status& s) {
  return s.code() == Status::Code::kRpc &&
         (s.rpcStatus() == rpc::kProcnumOutOfRange || s.rpcStatus() == rpc::kNcaOpRangeError);
}

std::string CopyingText(bool running, bool complete, std::int64_t items) {
  if (!running || complete) return {};
  // Digits in threes with a space, whatever the process locale says.
  std::string digits = std::to_string(items < 0 ? 0 : items), grouped;
  // A space goes in wherever the digits still to come are a multiple of three: for 1234567 that is
  // at i = 1 (six left) and i = 4 (three left), giving 1 234 567.
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return "Copying the catalogue for offline selling: " + grouped +
         (items == 1 ? " item" : " items");
}

Result<SyncReport> SyncCatalogue(ServerApi& server, LocalCatalogue& local,
                                 const PasswordKeyFiles& keys,
                                 const std::function<bool()>& keepGoing,
                                 const std::function<void(const CatalogueState&)>& progress) {
  auto logon = std::make_unique<OperatorLogon>();
  if (Status s = server.operatorLogon(*logon); !s.ok()) return s;
  // Without a key the names are kept and no password matches: not a reason to stop.
  (void)local.storeLogon(*logon, keys);

  SyncReport report;
  auto page = std::make_unique<CataloguePage>();
  for (;;) {
    auto st = local.state();
    if (!st.ok()) return st.status();
    report.state = *st;
    if (keepGoing && !keepGoing()) return report;
    *page = CataloguePage{};
    // A finished copy asks for what changed since the latest stored position; an unfinished one
    // goes on after the last stored item. The last full page does not end the pass, as the next
    // turn asks for the changes.
    if (st->complete) {
      page->since = st->latest;
    } else {
      page->since = CataloguePage::kFullCopy;
      page->after = st->after;
    }
    if (Status s = server.cataloguePage(*page); !s.ok()) return s;
    const bool full = !st->complete;
    // The answer must be to the question asked, or it is not stored.
    if ((full && (page->since != CataloguePage::kFullCopy || page->after != st->after)) ||
        (!full && page->since != st->latest) || page->count < 0 ||
        page->count > CataloguePage::kItems) {
      return Status::Invalid("the server's catalogue page does not answer the request");
    }
    if (!full && page->count == 0) return report;  // nothing newer
    // Each page must move the copy on, or a faulty server would keep this loop going.
    const std::int64_t last = page->count > 0 ? +page->items[page->count - 1].number : 0;
    // A full page that promises more must end above the item number it started after, and a change
    // page must raise latest. With after = 100, such a full page ending at item 100 is refused.
    if ((full && page->more && (page->count == 0 || last <= st->after)) ||
        (!full && page->latest <= st->latest)) {
      return Status::Invalid("the server's catalogue page does not move the copy on");
    }
    Status stored = full ? local.storeFullPage(*page) : local.storeChanges(*page);
    if (!stored.ok()) return stored;
    ++report.pages;
    if (progress) {
      if (auto now = local.state(); now.ok()) progress(*now);
    }
    if (!full && !page->more) {
      if (auto now = local.state(); now.ok()) report.state = *now;
      return report;
    }
  }
}

CatalogueUpdater::CatalogueUpdater(std::unique_ptr<ServerApi> link, LocalCatalogue& local,
                                   Options options)
    : link_(std::move(link)), local_(local), options_(std::move(options)) {
  if (auto st = local_.state(); st.ok()) {
    progress_.complete = st->complete;
    progress_.items = st->items;
  }
  thread_ = std::thread([this] { run(); });
}

CatalogueUpdater::~CatalogueUpdater() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  // Waits for run() to return, as the thread uses the other members until then.
  thread_.join();
}

void CatalogueUpdater::nudge() {
  {
    std::lock_guard lock(mu_);
    nudged_ = true;
  }
  wake_.notify_all();
}

void CatalogueUpdater::run() {
  const bool bound = link_->bind(options_.serverName).ok();
  auto keepGoing = [this] {
    std::lock_guard lock(mu_);
    return !stop_;
  };
  auto progress = [this](const CatalogueState& s) {
    progress_.items = s.items;
    progress_.complete = s.complete;
  };
  for (;;) {
    if (bound) {
      progress_.running = true;
      auto r = SyncCatalogue(*link_, local_, options_.keys, keepGoing, progress);
      progress_.running = false;
      if (r.ok()) progress(r->state);
      if (!r.ok() && IsMissingOperation(r.status())) {
        progress_.unsupported = true;
        return;  // an older server: no offline mode while this till runs
      }
    }
    std::unique_lock lock(mu_);
    // A nudge that came during the pass has already set nudged_, so the wait ends at once and
    // another pass follows.
    wake_.wait_for(lock, options_.every, [this] { return stop_ || nudged_; });
    if (stop_) return;
    nudged_ = false;
  }
}

}  // namespace orvo
