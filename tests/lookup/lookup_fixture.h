// A till Terminal with the scripted dialog host, a fixed clock and a temporary working folder,
// talking to the real shop server over loopback RPC. The link can be made to fail from a
// given call on, as a server that dies mid-search does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "admin/shop_admin.h"
#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "lookup/prompts.h"
#include "platform/rpc/rpc_server.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/terminal.h"
#include "service/shop_service.h"

namespace orvo::testing {

// Passes every call to the real link until `failFrom` calls have been made; then each call
// fails as a dropped connection does.
class CountingApi final : public ServerApi {
 public:
  explicit CountingApi(ServerApi& real) : real_(real) {}
  int calls = 0;
  int failFrom = -1;  // -1: never

  Status bind(std::string_view n) override { return real_.bind(n); }
  Status itemLookup(const ItemLookupRequest& r, ItemRecord& o) override {
    itemKeys.push_back({r.key, std::string(r.text, strnlen(r.text, sizeof r.text))});
    return gate() ? real_.itemLookup(r, o) : Down();
  }
  std::vector<std::pair<std::int64_t, std::string>> itemKeys;  // every item lookup asked
  Status customerLookup(const CustomerLookupRequest& r, CustomerRecord& o) override {
    return gate() ? real_.customerLookup(r, o) : Down();
  }
  Status getParameters(ParametersRecord& o) override { return real_.getParameters(o); }
  Status nextCustomerNumber(CustomerNumberText& o) override {
    if (!gate()) return Down();
    if (!proposal) return real_.nextCustomerNumber(o);
    o = {};
    proposal->copy(o.data(), o.size() - 1);
    return Status::Ok();
  }
  // Set: operation 3 answers this text, as a faulty server might.
  std::optional<std::string> proposal;
  Status pictureChunk(PictureChunk& io) override { return real_.pictureChunk(io); }
  Status firstButtonPage(ButtonPage& io) override { return real_.firstButtonPage(io); }
  Status nextButtonPage(ButtonPage& io) override { return real_.nextButtonPage(io); }
  Status addCustomer(const CustomerRecord& r, std::int32_t& res) override {
    return gate() ? real_.addCustomer(r, res) : Down();
  }
  Status amendCustomer(const CustomerRecord& r, std::int32_t& res) override {
    return gate() ? real_.amendCustomer(r, res) : Down();
  }
  Status commitSale(const TransactionRecord& r, std::int32_t& res) override {
    return real_.commitSale(r, res);
  }
  Status commitRefund(const TransactionRecord& r, std::int32_t& res) override {
    return real_.commitRefund(r, res);
  }
  Status cataloguePage(CataloguePage& io) override { return real_.cataloguePage(io); }
  Status operatorLogon(OperatorLogon& o) override { return real_.operatorLogon(o); }
  Status forwardSale(const ForwardedSale& s, std::int32_t& res) override {
    return real_.forwardSale(s, res);
  }

 private:
  static Status Down() { return Status::Rpc(0x6BE, "call failed"); }
  bool gate() { return failFrom < 0 || calls++ < failFrom; }
  ServerApi& real_;
};

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("orvo-lookup-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "pictures");
    std::filesystem::create_directories(dir_ / "till");
    db_ = (dir_ / "shop.db").string();
    ASSERT_TRUE(CreateShop(db_).ok());
  }
  // Starts the server on what the test has put into the shop.
  void Serve() {
    auto shop = ShopServer::open({db_, (dir_ / "pictures").string()});
    ASSERT_TRUE(shop.ok()) << shop.status().message();
    shop_ = std::move(*shop);
    service_ = std::make_unique<ShopService>(*shop_);
    ServeOrvo(server_, *service_);
    auto port = server_.listen("127.0.0.1", 0);
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(api_.bind("127.0.0.1:" + std::to_string(*port)).ok());
    services_.ui = &ui;
    services_.server = &link;
    services_.clock = &clock;
    services_.dates = &dates;
    services_.folder = dir_ / "till";
    t_ = std::make_unique<Terminal>(services_);
    ASSERT_TRUE(api_.getParameters(t_->live).ok());
    t_->live.operatorNumber = 1;
    WriteOperatorName(1, "Manager");
  }
  void TearDown() override {
    server_.stop();
    service_.reset();
    shop_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void WriteOperatorName(int n, const char* name) {
    std::memset(t_->live.operatorNames[n - 1], 0, 30);
    std::memcpy(t_->live.operatorNames[n - 1], name, std::strlen(name));
  }
  void Items(const std::string& csv) { ASSERT_TRUE(ImportItemsCsv(db_, csv).ok()); }
  void Customers(const std::string& csv) {
    auto r = ImportCustomersCsv(db_, csv);
    ASSERT_TRUE(r.ok()) << r.status().message();
  }
  // The prompt boxes: each takes the next of `answers` ("\x1b" cancels) and records its
  // title or caption in `titles`.
  Prompts ScriptedPrompts() {
    auto next = [this](std::string_view title, std::string& out) {
      titles.emplace_back(title);
      if (answers.empty()) return false;
      out = answers.front();
      answers.erase(answers.begin());
      return out != "\x1b";
    };
    Prompts p;
    p.titled = [next](std::string_view title, std::string_view, std::string& key) {
      return next(title, key);
    };
    p.prompt = [next](std::string_view caption, std::string& text) { return next(caption, text); };
    return p;
  }
  std::string Log() const {
    std::ifstream in(dir_ / "till" / "bun4.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Terminal& t() { return *t_; }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages()) out.push_back(m.text + " / " + m.caption);
    return out;
  }

  std::vector<std::string> answers;  // what the operator types into the next prompts
  std::vector<std::string> titles;   // the prompts shown
  ScriptedUi ui{[](const std::string& f) { ADD_FAILURE() << f; }};
  FixedClock clock{LocalTime{2026, 12, 18, 9, 5, 0, 5}};
  EnglishDateFormatter dates;
  std::filesystem::path dir_;
  std::string db_;
  std::unique_ptr<ShopServer> shop_;
  std::unique_ptr<ShopService> service_;
  rpc::RpcServer server_{rpc::PlainOnLoopback()};
  OrvoClientStub api_;
  CountingApi link{api_};
  Services services_;
  std::unique_ptr<Terminal> t_;
};

}  // namespace orvo::testing
