// A Terminal with a scripted dialog host, a fake item server, a recording basket list and a
// recording pole display, for the basket tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "basket/sale.h"
#include "doubles/basket_views.h"
#include "doubles/fake_server.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/record_text.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"

namespace orvo::test {

inline ItemRecord MakeItem(std::int64_t number, const char* description, float retail,
                           std::int32_t taxCode = kNonTaxable, std::int32_t inStock = 100) {
  ItemRecord item{};
  item.number = number;
  WriteText(item.description, description);
  item.retailPrice = retail;
  item.taxCode = taxCode;
  item.inStock = inStock;
  item.costPrice = retail / 2;
  return item;
}

// Answers item lookups from a table: key -1 by number text, key 0 by code.
class FakeItemServer : public FakeServer {
 public:
  std::map<std::int64_t, ItemRecord> byNumber;
  std::map<std::string, ItemRecord> byCode;
  std::vector<ItemLookupRequest> requests;
  Status failure;  // when not ok, every lookup fails with it

  // The key is a copy: a reference to the packed member would be misaligned.
  void add(const ItemRecord& item) { byNumber[std::int64_t{item.number}] = item; }

  Status itemLookup(const ItemLookupRequest& req, ItemRecord& out) override {
    requests.push_back(req);
    if (!failure.ok()) return failure;
    out = ItemRecord{};
    const std::string text = ReadText(req.text);
    if (req.key == 0) {
      auto it = byCode.find(text);
      if (it != byCode.end()) out = it->second;
    } else if (req.key == -1) {
      auto it = byNumber.find(std::strtoll(text.c_str(), nullptr, 10));
      if (it != byNumber.end()) out = it->second;
    }
    return Status::Ok();
  }
};

class BasketTest : public ::testing::Test {
 protected:
  BasketTest() : ui([](const std::string& f) { ADD_FAILURE() << f; }), t(services) {
    services.ui = &ui;
    services.server = &server;
  }

  // Tax 1 at rate1, tax 2 at rate2 (hundredths of a percent), charged when the rate is not 0.
  void setTaxes(std::int64_t rate1, std::int64_t rate2) {
    t.live.setOption(kOptTax1Charged, rate1 != 0);
    t.live.setOption(kOptTax1Rate, rate1);
    t.live.setOption(kOptTax2Charged, rate2 != 0);
    t.live.setOption(kOptTax2Rate, rate2);
  }

  std::vector<std::string> messageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages()) out.push_back(m.text);
    return out;
  }
  bool sameBasket(const TransactionRecord& before) const {
    return std::memcmp(&before, &t.basket, sizeof before) == 0;
  }

  ScriptedUi ui;
  FakeItemServer server;
  TestServices services;
  Terminal t;
  RecordingBasketView view;
  RecordingDisplay display;
  Sale sale{t, view, display};
};

}  // namespace orvo::test
