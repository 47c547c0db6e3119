// The operations of the Orvo server over one shop database. Safe to call from many
// connection threads at once: reads borrow pooled connections, writes go through the one
// writer's commit queue.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "journal/journal.h"
#include "platform/base/status.h"
#include "serverlink/button_page.h"
#include "serverlink/catalogue_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/forwarded_sale.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/orvo_server_skeleton.h"
#include "serverlink/parameters_record.h"
#include "serverlink/picture_chunk.h"
#include "serverlink/transaction_record.h"
#include "service/checkpointer.h"
#include "service/commit_queue.h"
#include "service/failure_log.h"
#include "service/plain_peers.h"
#include "service/reader_pool.h"
#include "service/walk_ahead.h"
#include "shop/pin_vault.h"

namespace orvo {

// Answers of operations 7 to 10 (r >= 20 of 9 and 10 is the stored number + 21).
namespace answer {
inline constexpr std::int32_t kStored = 0;
inline constexpr std::int32_t kInvalid = 1;  // "Invalid number": a malformed record
inline constexpr std::int32_t kCustomerInUse = 3, kCustomerGone = 3, kCustomerFileError = 4;
inline constexpr std::int32_t kSaleInvalidCustomer = 2, kSaleUnknownItem = 4, kSaleOutOfStock = 5,
                              kSaleFileError = 6;
inline constexpr std::int32_t kRefundInvalidType = 2, kRefundInvalidCustomer = 3,
                              kRefundFileError = 5, kRefundInvalidItem = 8, kRefundNoCustomer = 10;
inline constexpr std::int32_t kNumberOffset = 21;
// Of a forwarded sale or refund (13): the till's offline number is already another sale's.
inline constexpr std::int32_t kForwardNumberTaken = 7;
// Not an answer: the database failed to store a forward. The call is answered with a fault, so
// that the till sends the sale again later instead of keeping it as refused.
inline constexpr std::int32_t kForwardNotStored = -1;
}  // namespace answer

struct CommitOutcome;
struct TransactionRow;

class ShopServer {
 public:
  struct Options {
    std::string database;
    std::string pictureFolder;  // pictures are served from here only
    // A retry of a till's newest sale or refund is answered as a replay only this long after
    // its first attempt was stored.
    std::chrono::milliseconds replayWindow = kDefaultReplayWindow;
    std::function<void(const std::string&)> log;  // one line per event; nothing when empty
    std::function<std::int64_t()> clockMs;        // wall clock in ms since 1970; the system's
    // Off only for the commit benchmark's comparison: a shop always keeps its journal.
    bool journal = true;
  };
  static constexpr std::chrono::milliseconds kDefaultReplayWindow = std::chrono::minutes(10);
  static Result<std::unique_ptr<ShopServer>> open(const Options& options);
  ~ShopServer();  // its stop goes into the journal

  Result<ItemRecord> itemLookup(const ItemLookupRequest& req);
  Result<CustomerRecord> customerLookup(const CustomerLookupRequest& req);
  Result<ParametersRecord> getParameters();
  Result<std::array<char, 40>> nextCustomerNumber();
  Status pictureChunk(PictureChunk& io);
  Status firstButtonPage(ButtonPage& io);
  Status nextButtonPage(ButtonPage& io);
  std::int32_t addCustomer(const CustomerRecord& rec);
  std::int32_t amendCustomer(const CustomerRecord& rec);
  // `from` names the till (its enrolled name, or none on a plain link: then the record's
  // computer name) for the replay rule.
  std::int32_t commitSale(const TransactionRecord& rec, const CallOrigin& from = {});
  std::int32_t commitRefund(const TransactionRecord& rec, const CallOrigin& from = {});
  // Whether this thread's last commit was answered as a replay of a stored one (which the
  // server logs itself), so that the call's log line does not say it was stored.
  static bool AnsweredAsReplay();

  // For tills that sell while the server is away (catalogue_pages.cpp).
  Status cataloguePage(CataloguePage& io);
  Result<OperatorLogon> operatorLogon();
  // A sale made while the server was away (forwarded_sales.cpp): stored once under the till's
  // offline number, answered as commits are; answer::kForwardNotStored when the database failed.
  std::int32_t forwardSale(const ForwardedSale& rec, const CallOrigin& from = {});

  const CommitQueue& commitQueue() const { return *writer_; }

  // A back-office change made by the writer, in line with the tills' sales: `change` runs
  // inside a batch and returns what it did in words, which go into the journal as made by
  // `who`. A refusal of `change` (Status::Refused) comes back as it is, with nothing changed;
  // a failure of the database too, logged as a failure of `what`.
  using OfficeChange = std::function<Result<std::string>(Connection&)>;
  Status officeChange(const char* what, const std::string& who, OfficeChange change);

 private:
  ShopServer(Options options, PinVault vault, std::unique_ptr<Connection> writer,
             std::unique_ptr<journal::Journal> journal);
  std::int32_t commit(const TransactionRecord& rec, bool refund, const CallOrigin& from);
  std::int64_t nowMs() const;
  void logCommit(const TransactionRow& t, bool refund, const CommitOutcome& outcome,
                 std::int64_t number, std::int64_t now, const CallOrigin& from);
  void log(const std::string& line) const;
  // A server event as a journal entry; 0 when stored.
  std::int64_t note(const char* kind, const std::string& what);
  // Runs `job` on the writer; a database failure behind the `failure` answer is logged
  // (once a minute per kind) as a failure of `what`.
  std::int64_t write(const char* what, CommitQueue::Job job, std::int64_t failure,
                     std::shared_ptr<const SaleForecast> forecast = nullptr);

  Options options_;
  PinVault vault_;
  std::unique_ptr<journal::Journal> journal_;  // the writer thread's only
  bool postgres_;
  ReaderPool readers_;
  WalkAhead walkAhead_;  // SQLite only
  std::unique_ptr<CommitQueue> writer_;
  Checkpointer checkpointer_;  // stops before the writer
  PlainPeerWatch plainPeers_;
  FailureLog failures_;
};

}  // namespace orvo
