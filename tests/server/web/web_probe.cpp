// A till's side of the browser test, over real loopback RPC:
//   orvo_web_probe price ADDR ITEM     prints the retail price an item lookup (op 0) answers
//   orvo_web_probe heading ADDR        prints heading line 1 of the Parameters record (op 2)
//   orvo_web_probe parameters ADDR     prints what the tills take of the owner's settings:
//                                      tax 1's rate, the refund switch, the opening cash, and
//                                      each listed operator with whether its PIN is empty
//   orvo_web_probe sales ADDR ITEM     commits a few sales (one of them inconsistent) and a
//                                      refund, as tills would
//   orvo_web_probe credit ADDR ITEM CUSTOMER  commits a sale of two lines at 4.25 on the
//                                      customer's account
//   orvo_web_probe forward ADDR ITEM FOLDER
//                                      forwards two sales made offline at the till enrolled in
//                                      FOLDER (its credentials), one of them a repeat, with two
//                                      more still waiting at the till
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "serverlink/forwarded_sale.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/parameters_record.h"
#include "serverlink/record_text.h"
#include "serverlink/till_credentials.h"
#include "serverlink/transaction_record.h"

namespace {

using namespace orvo;

// Builds a transaction of `lines` equal lines of one item, all of it untaxed and paid in cash
// whatever the payment text says. Three lines at 2.50 give 7.50 in totalNonTaxable, subtotal,
// grandTotal and paidCash alike. The caller passes the number it proposes; the server's answer to
// the commit decides the next one.
std::unique_ptr<TransactionRecord> Sale(std::int64_t item, float price, int lines,
                                        const char* computer, const char* payment, int clerk,
                                        std::int64_t proposed) {
  auto t = std::make_unique<TransactionRecord>();
  // Only some members are set below, so the whole record, padding included, starts as zero bytes.
  std::memset(t.get(), 0, sizeof *t);
  for (int i = 0; i < lines; ++i) {
    t->itemNumbers[i] = item;
    WriteText(t->descriptions[i], "Demo line");
    t->nonTaxable[i] = price;
    t->lineTotal[i] = price;
  }
  t->count = lines;
  t->totalNonTaxable = price * static_cast<float>(lines);
  t->subtotal = t->totalNonTaxable;
  t->grandTotal = t->totalNonTaxable;
  t->paidCash = t->grandTotal;
  t->number = proposed;
  t->clerk = clerk;
  WriteText(t->time, "10:15");
  WriteText(t->date, "Fri 18 Dec 26");
  WriteText(t->paymentType, payment);
  WriteText(t->computerName, computer);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvo_web_probe price ADDR ITEM | sales ADDR ITEM\n");
    return 2;
  }
  const std::string what = argv[1];
  if (what == "forward" && argc == 5) {
    OrvoClientStub till(TillLinkOptions(argv[4]));
    if (!till.bind(argv[2]).ok()) return 1;
    const std::int64_t item = std::stoll(argv[3]);
    const std::int64_t soldAt = static_cast<std::int64_t>(std::time(nullptr)) - 3600;
    for (int n = 1; n <= 2; ++n) {
      auto f = std::make_unique<ForwardedSale>();
      std::memset(f.get(), 0, sizeof *f);
      f->offlineNumber = n;
      f->soldAt = soldAt + n * 60;
      f->waitingAfter = 2;
      f->oldestWaiting = soldAt + 180;
      f->transaction = *Sale(item, 0.75f, n == 1 ? 40 : 2, "OFFLINE", "Cash", 1, n);
      std::int32_t first = 0, again = 0;
      // The second is sent twice, as after a lost answer: one sale, one number.
      if (Status st = till.forwardSale(*f, first);
          !st.ok() || first < 21 ||
          (n == 2 && (!till.forwardSale(*f, again).ok() || again != first))) {
        std::fprintf(stderr, "forward refused: %d %d %s\n", first, again, st.message().c_str());
        return 1;
      }
      std::printf("%d\n", first - 21);
    }
    return 0;
  }
  OrvoClientStub api;
  if (!api.bind(argv[2]).ok()) return 1;
  if (what == "price" && argc == 4) {
    ItemLookupRequest req{};
    req.key = -1;
    WriteText(req.text, argv[3]);
    ItemRecord item;
    if (Status s = api.itemLookup(req, item); !s.ok()) {
      std::fprintf(stderr, "lookup failed: %s\n", s.message().c_str());
      return 1;
    }
    std::printf("%lld %.2f\n", static_cast<long long>(item.number),
                static_cast<double>(item.retailPrice));
    return 0;
  }
  if (what == "heading" && argc == 3) {
    auto params = std::make_unique<ParametersRecord>();
    if (Status s = api.getParameters(*params); !s.ok()) {
      std::fprintf(stderr, "parameters failed: %s\n", s.message().c_str());
      return 1;
    }
    std::printf("%s\n", ReadText(params->headingLines[0]).c_str());
    return 0;
  }
  if (what == "parameters" && argc == 3) {
    auto params = std::make_unique<ParametersRecord>();
    if (Status s = api.getParameters(*params); !s.ok()) {
      std::fprintf(stderr, "parameters failed: %s\n", s.message().c_str());
      return 1;
    }
    std::printf("tax1_rate %lld\nrefund_guard %d\ninitial_till %.2f\n",
                static_cast<long long>(params->option(kOptTax1Rate)),
                params->optionLong(kOptRefundGuard), static_cast<double>(params->initialTill));
    for (int n = 1; n <= 99; ++n)
      if (params->logonListAndFont[n - 1] == 0)
        std::printf("operator %d %s pin %s\n", n, ReadText(params->operatorNames[n - 1]).c_str(),
                    params->passwords[n][0] == '\0' ? "empty" : "set");
    return 0;
  }
  if (what == "sales" && argc == 4) {
    const std::int64_t item = std::stoll(argv[3]);
    struct Plan {
      const char* till;
      const char* payment;
      int clerk, lines;
      float price;
    };
    const Plan plans[] = {{"TILL1", "Cash", 1, 3, 2.50f},
                          {"TILL2", "EFT", 2, 1, 12.00f},
                          {"TILL1", "CH", 1, 2, 4.25f},
                          {"TILL2", "Cash", 3, 5, 1.10f},
                          {"TILL1", "EFT", 2, 4, 7.80f}};
    std::int64_t proposed = 1;
    for (const Plan& p : plans) {
      std::int32_t r = 0;
      auto sale = Sale(item, p.price, p.lines, p.till, p.payment, p.clerk, proposed);
      if (Status st = api.commitSale(*sale, r); !st.ok() || r < 21) {
        std::fprintf(stderr, "sale refused: %d %s\n", r, st.message().c_str());
        return 1;
      }
      proposed = r - 20;
    }
    // A sale whose grand total its lines do not give: stored, and marked inconsistent.
    auto odd = Sale(item, 3.00f, 2, "TILL2", "Cash", 1, proposed);
    odd->grandTotal = 0.01f;
    odd->paidCash = 0.01f;
    std::int32_t r = 0;
    if (!api.commitSale(*odd, r).ok() || r < 21) return 1;
    proposed = r - 20;
    auto refund = Sale(item, 2.50f, 1, "TILL1", "Refund", 1, proposed);
    if (!api.commitRefund(*refund, r).ok() || r < 21) return 1;
    std::printf("ok\n");
    return 0;
  }
  if (what == "credit" && argc == 5) {
    auto sale = Sale(std::stoll(argv[3]), 4.25f, 2, "TILL1", "Credit", 1, 1);
    sale->customerNumber = std::stoll(argv[4]);
    sale->paidCash = 0;
    std::int32_t r = 0;
    if (Status st = api.commitSale(*sale, r); !st.ok() || r < 21) {
      std::fprintf(stderr, "sale on account refused: %d %s\n", r, st.message().c_str());
      return 1;
    }
    std::printf("%d\n", r - 21);
    return 0;
  }
  std::fprintf(stderr, "unknown command\n");
  return 2;
}
