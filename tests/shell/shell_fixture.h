// Test fixture of the shell: a Terminal with a scripted dialog host, a fixed clock, a temporary
// working folder, a fake server and a main window that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basket/sale.h"
#include "doubles/basket_views.h"
#include "doubles/fake_server.h"
#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "payment/payment_dialogs.h"
#include "platform/system/clock.h"
#include "serverlink/button_page.h"
#include "serverlink/item_record.h"
#include "serverlink/logon.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/picture_chunk.h"
#include "serverlink/record_text.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"

namespace orvo::testing {

// Repaints and focus changes are only counted, so a test compares counts before and after a step.
// Captions and selector repaints are kept in call order, which lets a test check the sequence as
// well as the last value.
class RecordingView : public MainWindowView {
 public:
  void setCaption(std::string_view text) override { captions.emplace_back(text); }
  std::string entryText() const override { return entry; }
  void setEntryText(std::string_view text) override { entry = text; }
  void focusEntry() override { ++entryFocus; }
  void repaintItemButtons() override { ++itemRepaints; }
  void repaintCategorySelector(int oldCategory, int newCategory) override {
    selectorRepaints.push_back({oldCategory, newCategory});
  }
  void repaintTotals() override { ++totalsRepaints; }
  void setMenuChecked(int id, bool on) override { checks[id] = on; }
  void setTooltipsEnabled(bool on) override { tooltips = on; }
  void closeWindow() override { closed = true; }
  void postQuit(int code) override { quitCode = code; }

  std::vector<std::string> captions;
  std::string entry;
  int entryFocus = 0, itemRepaints = 0, totalsRepaints = 0;
  std::vector<std::pair<int, int>> selectorRepaints;
  std::map<int, bool> checks;
  bool tooltips = true, closed = false;
  // Stays -1 until postQuit is called, since 0 is a real exit code that the failed starts are
  // expected to post.
  int quitCode = -1;
};

// A server that knows some pictures and hands out button pages.
class FakeServer : public orvo::FakeServer {
 public:
  // Records what was asked and finds nothing (the basket then says "Invalid entry").
  Status itemLookup(const ItemLookupRequest& req, ItemRecord& out) override {
    lookups.push_back({req.key, ReadText(req.text)});
    out = ItemRecord{};
    return Status::Ok();
  }
  Status getParameters(ParametersRecord& out) override {
    ++parameterCalls;
    if (!parameters) return Down();
    out = *parameters;
    return Status::Ok();
  }
  Status pictureChunk(PictureChunk& io) override {
    const std::string name = ReadText(io.fileName);
    // Logged before the failure check, so the size of the list is the 1-based number of the
    // current call and a failed call is logged too.
    chunkCalls.push_back({name, io.offsetOrSize});
    if (failPictureCall == static_cast<int>(chunkCalls.size())) return Down();
    auto it = pictures.find(name);
    // An unknown picture is a successful call with size 0, unlike Down(), which is a failed call.
    if (it == pictures.end()) {
      io.offsetOrSize = 0;
      return Status::Ok();
    }
    const std::string& bytes = it->second;
    const auto offset = static_cast<std::size_t>(io.offsetOrSize);
    // Refuses a later chunk only. Offset 0 is excluded because its reply is the picture's size,
    // where 0 already means an unknown picture.
    if (refuseChunkAt == io.offsetOrSize && offset != 0) {
      io.offsetOrSize = 0;
      return Status::Ok();
    }
    // Clears the whole buffer so that a short last chunk is followed by zeros and not by bytes of
    // the previous chunk.
    std::memset(io.data, 0, sizeof io.data);
    // At most 2000 bytes go out per call. A picture of 4500 bytes gives 2000, 2000 and 500 at
    // offsets 0, 2000 and 4000. The inner min keeps the unsigned subtraction from wrapping when
    // the offset lies past the end; n is then 0.
    const std::size_t n =
        std::min<std::size_t>(2000, bytes.size() - std::min(offset, bytes.size()));
    if (n) std::memcpy(io.data, bytes.data() + offset, n);
    // The reply field has two meanings: the total size in bytes at offset 0, so 5 for the picture
    // "three", and a plain 1 for each later chunk.
    io.offsetOrSize = offset == 0 ? static_cast<std::int32_t>(bytes.size()) : 1;
    return Status::Ok();
  }
  Status firstButtonPage(ButtonPage& io) override { return page(io, 5); }
  Status nextButtonPage(ButtonPage& io) override { return page(io, 6); }

  // A page of `count` items starting at `first`, pictures "m<number>.bmp".
  static ButtonPage makePage(std::int64_t first, int count) {
    // Captions go into texts from 0 and picture names from 8, so count must not exceed 8, or
    // captions would overwrite picture names. Slots past count keep item number 0.
    ButtonPage p{};
    for (int k = 0; k < count; ++k) {
      p.itemNumbers[k] = first + k;
      WriteText(p.texts[k], "Item " + std::to_string(first + k) + " with a long caption");
      WriteText(p.texts[8 + k], "m" + std::to_string(first + k) + ".bmp");
    }
    return p;
  }

  // One page request as the caller sent it, taken before the reply moves the position on.
  struct PageCall {
    int op, category, direction;
    std::int64_t position;
  };
  std::vector<std::pair<std::int64_t, std::string>> lookups;  // key, text
  std::unique_ptr<ParametersRecord> parameters;               // null: operation 2 fails
  int parameterCalls = 0;
  std::map<std::string, std::string> pictures;
  std::vector<std::pair<std::string, std::int32_t>> chunkCalls;
  int failPictureCall = 0;  // 1-based call number that fails, 0 = none
  std::int32_t refuseChunkAt = -1;
  std::vector<ButtonPage> pages;  // replies in order; past the end: element 0 = 0
  bool pagesDown = false;
  std::vector<PageCall> pageCalls;

 private:
  // Serves both page operations from one list. The index is the number of earlier calls of either
  // kind, including those refused by pagesDown, so a refused call uses up its entry: if the first
  // call fails, the second gets pages[1].
  Status page(ButtonPage& io, int op) {
    pageCalls.push_back({op, io.category, io.direction, io.position});
    if (pagesDown) return Down();
    const std::size_t i = pageCalls.size() - 1;
    ButtonPage reply = i < pages.size() ? pages[i] : ButtonPage{};
    // The reply replaces the whole record, so the request's category and direction are carried
    // over and the position moves on by 8, whatever the scripted page holds.
    reply.category = io.category;
    reply.direction = io.direction;
    reply.position = io.position + 8;
    io = reply;
    return Status::Ok();
  }
};

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    // Process id and test name together keep tests that run side by side out of each other's
    // folders.
    folder = std::filesystem::temp_directory_path() /
             ("orvo-shell-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder of the same name behind; the tests count on
    // starting with an empty one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    services.ui = &ui;
    services.clock = &clock;
    services.server = &server;
    services.folder = folder;
    services.computerName = "TILL1";
    services.machineIdFile = folder / "no-machine-id";  // nothing outside the test folder
    // Built from the bottom up: Sale needs the terminal, PaymentDialogs the sale, and Shell all
    // three. The services are filled in before the first of them is made.
    terminal = std::make_unique<Terminal>(services);
    // As a till that has been online: its (empty) passwords are the shop's.
    terminal->passwordsReceived = true;
    sale = std::make_unique<Sale>(Sale{*terminal, basketView, pole});
    payments = std::make_unique<PaymentDialogs>(*sale);
    shell = std::make_unique<Shell>(*terminal, *sale, *payments, view);
  }
  ~ShellTest() override { std::filesystem::remove_all(folder); }

  Terminal& t() { return *terminal; }
  // A sale of one line is open.
  void openSale() {
    // Sets the record directly, without a lookup or any drawing, so the recorded counts stay
    // untouched.
    t().basket.count = 1;
    t().basket.itemNumbers[0] = 5;
  }
  bool saleOpen() { return t().basket.lineCount() != 0; }
  using Lookup = std::pair<std::int64_t, std::string>;
  Shell& s() { return *shell; }
  // Scripts the next `times` logon dialogs: the password is refused until the last, which logs
  // the shown operator on. Each dialog counts in `count`.
  void scriptLogons(int times, int& count) {
    for (int i = 1; i <= times; ++i) {
      // The dialog runs long after this method has returned and holds count by reference, so the
      // caller's counter must live until the last scripted logon is over.
      ui.onModal("pasbo2", [this, i, times, &count](ScriptedDialog& d) {
        ++count;
        const int op = std::atoi(d.text(pasbo2::kOperator).c_str());
        const std::string right = ReadText(t().live.passwords[op]);
        // The password is read when the dialog opens, so one that came with freshly fetched
        // settings is used. Adding "0" makes it wrong even where the right one is empty.
        d.type(pasbo2::kPassword, i == times ? right : right + "0");
        d.press(1);
      });
    }
  }
  std::string readFile(const char* name) {
    std::ifstream in(folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void writeFile(const char* name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }

  // A complaint of the scripted dialogs becomes a test failure without stopping the test.
  ScriptedUi ui{[](const std::string& m) { ADD_FAILURE() << m; }};
  // The captions, log lines and till-counter day expected by the tests are all written for 09:05
  // on 17 December 2026.
  FixedClock clock{LocalTime{2026, 12, 17, 9, 5, 0, 4}};
  FakeServer server;
  TestServices services;
  std::filesystem::path folder;
  RecordingView view;
  RecordingBasketView basketView;
  RecordingDisplay pole;
  // Declared after the doubles on purpose: members are destroyed in reverse order, so the shell
  // goes first and the doubles it works with outlive it.
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<Sale> sale;
  std::unique_ptr<PaymentDialogs> payments;
  std::unique_ptr<Shell> shell;
};

}  // namespace orvo::testing
