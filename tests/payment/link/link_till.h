// One till on a real RPC link for the link tests: its folder, scripted dialog host, fixed clock
// and client stub, the Terminal, Sale, payment dialogs and Shell built as the program builds
// them, and the entry box's text.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "basket/sale.h"
#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "payment/payment_dialogs.h"
#include "payment/payment_templates.h"
#include "payment/payments.h"
#include "platform/system/date_format.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/terminal.h"
#include "serverlink/till_credentials.h"
#include "shell/entry_box.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"

namespace orvo::testing {

inline const LocalTime kToday{2026, 12, 18, 14, 5, 0, 5};

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The main window as far as these sales need it: the entry box's text.
class EntryOnlyView : public MainWindowView {
 public:
  void setCaption(std::string_view) override {}
  std::string entryText() const override { return entry; }
  void setEntryText(std::string_view text) override { entry = text; }
  void focusEntry() override {}
  void repaintItemButtons() override {}
  void repaintCategorySelector(int, int) override {}
  void repaintTotals() override {}
  void setMenuChecked(int, bool) override {}
  void setTooltipsEnabled(bool) override {}
  void closeWindow() override {}
  void postQuit(int) override {}
  std::string entry;
};

// One till: its folder, dialog host, clock and RPC link, started as the program starts it.
struct Till {
  Till(const std::filesystem::path& folder, const std::string& computer,
       std::chrono::milliseconds replyTimeout = std::chrono::seconds(5))
      : api(TillLinkOptions(folder, [replyTimeout] {  // TLS when the folder has credentials
          rpc::RpcClientOptions o;
          o.replyTimeout = replyTimeout;
          return o;
        }())) {
    sys.ui = &ui;
    sys.clock = &clock;
    sys.dates = &dates;
    sys.server = &api;
    sys.folder = folder;
    sys.computerName = computer;
    sys.machineIdFile = folder / "machine-id";
    t = std::make_unique<Terminal>(sys);
    sale = std::make_unique<Sale>(Sale{*t, basketView, pole});
    payments = std::make_unique<PaymentDialogs>(*sale);
    shell = std::make_unique<Shell>(*t, *sale, *payments, view);
  }
  // A till that is already running, linked to `server`, with `next` as its next number.
  void runAt(const std::string& server, std::int32_t next) {
    ASSERT_TRUE(api.bind(server).ok());
    t->live.nextTransactionNumber = next;
    t->live.operatorNumber = 1;
    t->live.setOption(kOptSkipSummary, 1);
    t->live.setOptionLong(kOptAutoReceipt, 0);
    t->live.setOptionLong(kOptSoundsOff, 1);
  }
  // Item `number` by its number and Enter, as the operator types it.
  void ringUp(std::int64_t number) {
    view.entry = std::to_string(number) + "\r\n";
    EntryChanged(*shell, false);
  }
  void payCash() {
    PayCash(*payments, window);
    ScriptedDialog* box = ui.modeless("CashBox");
    ASSERT_NE(box, nullptr);
    box->press(cashbox::kExact);
  }
  void payEft() { PayEft(*payments, window); }
  std::string lastMessage() const {
    return ui.messages().empty() ? std::string()
                                 : ui.messages().back().text + " / " + ui.messages().back().caption;
  }

  ScriptedUi ui{[](const std::string& m) { ADD_FAILURE() << m; }};
  FixedClock clock{kToday};
  EnglishDateFormatter dates;
  OrvoClientStub api;
  Services sys;
  EntryOnlyView view;
  RecordingBasketView basketView;
  RecordingDisplay pole;
  SaleWindow window;
  std::unique_ptr<Terminal> t;
  std::unique_ptr<Sale> sale;
  std::unique_ptr<PaymentDialogs> payments;
  std::unique_ptr<Shell> shell;
};

}  // namespace orvo::testing
