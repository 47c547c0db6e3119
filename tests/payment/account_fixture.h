// The payment fixture with a customer at the server: operation 1 finds customer 42 by its
// number, operation 10 answers like operation 9, and Find customer's prompt types what the
// test says (or is cancelled).
#pragma once

#include <optional>

#include "lookup/prompts.h"
#include "payment_fixture.h"
#include "serverlink/customer_record.h"
#include "serverlink/lookup_requests.h"

namespace orvo::test {

class AccountServer : public CommitServer {
 public:
  CustomerRecord customer{};
  std::vector<std::unique_ptr<TransactionRecord>> refunds;
  std::int32_t refundAnswer = 1021;
  Status refundFailure;

  Status customerLookup(const CustomerLookupRequest& r, CustomerRecord& out) override {
    out = CustomerRecord{};
    if (ReadText(r.key) == std::to_string(customer.number) && r.start == -1) out = customer;
    return Status::Ok();
  }
  Status commitRefund(const TransactionRecord& rec, std::int32_t& result) override {
    refunds.push_back(std::make_unique<TransactionRecord>(rec));
    if (!refundFailure.ok()) return refundFailure;
    result = refundAnswer;
    return Status::Ok();
  }
};

class AccountTest : public PaymentTest {
 protected:
  AccountTest() {
    sys.server = &account;
    CustomerRecord& c = account.customer;
    c.number = 42;
    WriteText(c.name, "Ann Buyer");
    WriteText(c.road, "1 High St");
    WriteText(c.town, "Leeds");
    WriteText(c.telephone, "0113 555");
    c.balance = 90.0f;
    c.creditLimit = 100.0f;
    c.taxCode = 1;
    c.transactions = 4;
    WriteText(c.lastUsed, "09:1501/12/2026");
    prompts.titled = [this](std::string_view, std::string_view, std::string& key) {
      if (!typed) return false;
      key = *typed;
      return true;
    };
    prompts.prompt = [](std::string_view, std::string&) { return false; };
  }

  // The customer card that a number search shows.
  void expectCard() {
    ui.onModal("803", [](ScriptedDialog& d) { d.press(1); });
  }

  // One taxable line: price before tax and tax 1.
  void addTaxedLine(std::int64_t item, const char* description, float price, float tax) {
    TransactionRecord& b = t->basket;
    const int i = b.lineCount();
    b.itemNumbers[i] = item;
    WriteText(b.descriptions[i], description);
    b.taxable[i] = price;
    b.tax1[i] = tax;
    b.lineTotal[i] = price + tax;
    b.totalTaxable = b.totalTaxable + price;
    b.subtotal = b.subtotal + price;
    b.totalTax1 = b.totalTax1 + tax;
    b.grandTotal = b.grandTotal + price + tax;
    b.setLineCount(i + 1);
    view.addLine(description);
  }

  AccountServer account;
  Prompts prompts;
  std::optional<std::string> typed = "42";
};

}  // namespace orvo::test
