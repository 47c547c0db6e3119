// The link shop for tills that are stopped and started again: a customer for account sales,
// an orvc.cfg as a till leaves it, what the till keeps on disk (orvc.cfg's counters and next
// number, the Activity log), and the sale and refund steps a cashier takes.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "link_shop.h"
#include "link_till.h"
#include "lookup/prompts.h"
#include "payment/account_sale.h"
#include "payment/account_templates.h"
#include "payment/refund.h"
#include "platform/base/coding.h"
#include "serverlink/config_file.h"
#include "serverlink/record_text.h"
#include "shop/customer_store.h"
#include "tillaccounts/till_counters.h"

namespace orvo::testing {

class RestartShop : public LinkShop {
 public:
  void SetUp() override {
    LinkShop::SetUp();
    if (HasFatalFailure()) return;
    auto customers =
        ImportCustomersCsv(db_,
                           "number,name,road,group,terms,tax_code,balance,credit_limit\n"
                           "42,Ann Buyer,1 High St,1,1,1,90.00,100.00\n");
    ASSERT_TRUE(customers.ok()) << customers.status().message();
  }

  struct Config {
    int port = 0;
    int counterDay = kToday.day;
    double cashSales = 0, pettyCash = 0;
    const char* operatorTwoPassword = nullptr;  // none: the file holds no passwords
  };
  // An orvc.cfg that has been used before, naming the server at `port`, operator 1.
  static void writeConfig(const std::filesystem::path& folder, const Config& c) {
    auto rec = std::make_unique<ParametersRecord>();
    std::memset(rec.get(), 0, sizeof *rec);
    PutInitialDefaults(*rec, kToday);
    PutDefaultOperatorNames(*rec);
    rec->tillCounterDay = c.counterDay;
    rec->operatorNumber = 1;
    rec->nextTransactionNumber = 1;
    rec->setOption(kOptSkipSummary, 1);
    rec->setOptionLong(kOptSoundsOff, 1);
    WriteText(rec->serverName, "127.0.0.1:" + std::to_string(c.port));
    if (c.operatorTwoPassword) WriteText(rec->passwords[2], c.operatorTwoPassword);
    std::uint8_t* counters = rec->bytes() + offsetof(ParametersRecord, countersArea);
    StoreU64(counters + 8 * TillCounters::kCashSales, std::bit_cast<std::uint64_t>(c.cashSales));
    StoreU64(counters + 8 * TillCounters::kPettyCash, std::bit_cast<std::uint64_t>(c.pettyCash));
    std::ofstream(folder / "orvc.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(rec.get()), sizeof *rec);
  }

  // What orvc.cfg holds now.
  struct Kept {
    TillCounters counters;
    int counterDay = 0;
    std::int32_t next = 0;
  };
  static Kept kept(const std::filesystem::path& folder) {
    const std::string cfg = Slurp(folder / "orvc.cfg");
    Kept k;
    if (cfg.size() != sizeof(ParametersRecord)) return k;
    const auto* p = reinterpret_cast<const std::uint8_t*>(cfg.data());
    for (std::size_t i = 0; i < k.counters.value.size(); ++i)
      k.counters.value[i] =
          std::bit_cast<double>(LoadU64(p + offsetof(ParametersRecord, countersArea) + 8 * i));
    std::int32_t day = 0;
    std::memcpy(&day, p + offsetof(ParametersRecord, tillCounterDay), 4);
    k.counterDay = day;
    std::memcpy(&k.next, p + offsetof(ParametersRecord, nextTransactionNumber), 4);
    return k;
  }

  // How often `text` is in the till's Activity log.
  static int logCount(const std::filesystem::path& folder, const std::string& text) {
    const std::string log = Slurp(folder / "bun4.dat");
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  // Find customer's prompt answered with customer 42; the card it shows is closed.
  static Prompts CustomerPrompt(Till& till) {
    Prompts p;
    p.titled = [&till](std::string_view, std::string_view, std::string& key) {
      key = "42";
      till.ui.onModal("803", [](ScriptedDialog& d) { d.press(1); });
      return true;
    };
    p.prompt = [](std::string_view, std::string&) { return false; };
    return p;
  }
  // `beforeChoice` runs while the "Customer transaction" dialog shows.
  static void payOnCredit(Till& till, const std::function<void()>& beforeChoice = {}) {
    till.ui.onModal("806", [beforeChoice](ScriptedDialog& d) {
      if (beforeChoice) beforeChoice();
      d.press(account::kCredit);
    });
    PayOnAccount(*till.payments, till.window, CustomerPrompt(till));
  }
  // A cash refund of what is rung up, back to stock.
  static void refundCash(Till& till) {
    till.ui.onModal("807", [](ScriptedDialog& d) {
      d.press(refundform::kCash);
      d.press(1);
    });
    RefundBasket(*till.payments, till.window, CustomerPrompt(till));
  }

  double balance() {
    auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
    auto r = CustomerByNumber(*c, 42);
    return r.ok() && *r ? (*r)->balance : -999;
  }
};

}  // namespace orvo::testing
