// Start connection online and offline, bind failures, and the Server dialog keeping the
// till's own settings across the fetch.
#include "serverlink/server_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "doubles/scripted_ui.h"
#include "doubles/temp_folder.h"
#include "doubles/test_services.h"
#include "fixed_server/fixed_orvo_server.h"
#include "platform/rpc/fragments.h"
#include "platform/rpc/pdu_stream.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/record_text.h"
#include "serverlink/server_dialog.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// A port nobody listens on.
std::string DeadServerName() {
  // Borrows a port that was really in use. The server is destroyed on return, after its name has
  // been copied out, so a later connection finds no listener there.
  FixedOrvoServer gone;
  return gone.serverName();
}

// A server that binds, then sends the first of several reply fragments and hangs up.
class HangsUpMidReply {
 public:
  // Listens before the thread starts, so serverName() has its port as soon as the object exists.
  // Port 0 lets the system choose a free one. The thread serves a single connection, so each
  // attempt needs a new object.
  HangsUpMidReply() {
    listener_ = std::move(rpc::TcpListener::Listen("127.0.0.1", 0).value());
    thread_ = std::thread([this] {
      auto s = listener_.accept();
      if (!s.ok() || !s->valid()) return;
      // Bounds both reads, so a client that goes quiet cannot hold up the join in the destructor
      // for long.
      const auto wait = std::chrono::milliseconds(3000);
      rpc::PduRead bind = rpc::ReadPdu(*s, 65535, wait, wait);
      if (bind.outcome != rpc::PduRead::kOk) return;
      const rpc::BindAckBody ack{5840, 5840, 1, "1", {{rpc::kAccepted, 0, rpc::kNdrSyntax}}};
      if (!s->writeAll(rpc::EncodeBindAck(rpc::PduType::kBindAck, bind.header.callId, ack)).ok())
        return;
      rpc::PduRead call = rpc::ReadPdu(*s, 65535, wait, wait);
      if (call.outcome != rpc::PduRead::kOk) return;
      // Far more than one 5840-byte fragment can hold. Only the front fragment is written, so the
      // client is still waiting for the rest when the connection closes.
      const Bytes stub(43036, 0);
      (void)s->writeAll(rpc::FragmentResponse(call.header.callId, 0, stub, 5840).front());
    });  // the socket closes here
  }
  // If no client ever connected, the thread is still blocked in accept(); wake() has to come
  // before join(), or the join would never return.
  ~HangsUpMidReply() {
    listener_.wake();
    thread_.join();
  }
  std::string serverName() const { return "127.0.0.1:" + std::to_string(listener_.port()); }

 private:
  rpc::TcpListener listener_;
  std::thread thread_;
};

// Joins a scripted UI, a real client stub and a loopback server to one Terminal. Tests write
// orvc.cfg or script the dialog first, then run the code and compare the terminal's live and
// stored records.
class ServerLink : public ::testing::Test {
 protected:
  ServerLink() : ui([](const std::string& f) { ADD_FAILURE() << f; }) {
    sys.ui = &ui;
    sys.server = &api;
    sys.folder = folder.path();
    sys.computerName = "TILL1";
    t = std::make_unique<Terminal>(sys);
  }
  // orvc.cfg naming `serverName`, used before (till-counter day set) unless `fresh`.
  void writeConfig(const std::string& serverName, bool fresh = false) {
    // The pattern makes the file's contents differ from a default record, so tests can tell
    // whether live came from the file, the defaults or the server.
    auto rec = std::make_unique<ParametersRecord>();
    FillPattern(*rec, 77);
    std::memset(rec->passwords, 0, sizeof rec->passwords);
    // Day 0 is what marks the file as fresh; StartConnection then returns false without contacting
    // the server.
    rec->tillCounterDay = fresh ? 0 : 5;
    WriteText(rec->serverName, serverName);
    // Writes the record as its raw memory image. The stream is a temporary that closes at the end
    // of the statement, so the file is complete before a test reads it.
    std::ofstream(sys.file("orvc.cfg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(rec.get()), sizeof *rec);
  }
  bool liveIs(const ParametersRecord& r) const { return std::memcmp(&t->live, &r, sizeof r) == 0; }
  void expectOneMessage(const char* text, const char* caption, Owner owner) {
    // A failed ASSERT leaves this helper but not the calling test; here it keeps messages()[0]
    // from being read when there is no message.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, text);
    EXPECT_EQ(ui.messages()[0].caption, caption);
    EXPECT_EQ(ui.messages()[0].owner, owner);
  }

  testing_support::TempFolder folder;
  ScriptedUi ui;
  OrvoClientStub api;
  TestServices sys;
  // Declared after ui, api and sys, so it is destroyed before the objects it was built on.
  std::unique_ptr<Terminal> t;
  FixedOrvoServer server;
};

TEST_F(ServerLink, StartConnectionOnlineFetchesTheParametersRecord) {
  writeConfig(server.serverName());
  EXPECT_TRUE(StartConnection(*t));
  EXPECT_TRUE(t->online);
  // The whole live record is replaced by the server's, while stored keeps the server name read
  // from the file.
  EXPECT_TRUE(liveIs(server.service.parameters));
  EXPECT_EQ(ReadText(t->stored.serverName), server.serverName());
  EXPECT_TRUE(ui.messages().empty());
  // Get parameters is operation 2, which is not one of the slow ones, so no please-wait box
  // appears.
  EXPECT_EQ(ui.pleaseWaitCount(), 0);
}

TEST_F(ServerLink, StartConnectionOfflineWhenTheServerIsDown) {
  writeConfig(DeadServerName());
  EXPECT_FALSE(StartConnection(*t));
  EXPECT_FALSE(t->online);
  expectOneMessage("Unable to contact server, using defaults.", "Problem", Owner::kNone);
  // The defaults are a zero-initialised record, not the patterned contents of orvc.cfg.
  EXPECT_TRUE(liveIs(ParametersRecord{}));
}

TEST_F(ServerLink, AServerClosingMidReplyIsUnableToContact) {
  {
    HangsUpMidReply peer;
    writeConfig(peer.serverName());
    EXPECT_FALSE(StartConnection(*t));
    expectOneMessage("Unable to contact server, using defaults.", "Problem", Owner::kNone);
    EXPECT_TRUE(liveIs(ParametersRecord{}));
  }
  // The first peer has already served its one connection, so the dialog needs another.
  HangsUpMidReply peer;
  // A mark in the live record: a failed fetch from the dialog must leave it there, unlike a failed
  // start, which resets the record to defaults.
  WriteText(t->live.headingLines[0], "Our shop");
  ui.onModal("editserver", [&](ScriptedDialog& d) {
    d.setText(serverdlg::kName, peer.serverName());
    d.press(serverdlg::kOk);
  });
  EXPECT_FALSE(RunServerDialog(*t));
  // Messages add up over the test: index 0 is from StartConnection above and index 1 is from the
  // dialog.
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[1].text, "Unable to contact server.");
  EXPECT_EQ(ReadText(t->live.headingLines[0]), "Our shop");
}

TEST_F(ServerLink, AFreshOrMissingFileDoesNotContactTheServer) {
  writeConfig(server.serverName(), /*fresh=*/true);
  EXPECT_FALSE(StartConnection(*t));
  EXPECT_TRUE(ui.messages().empty());
  std::filesystem::remove(sys.file("orvc.cfg"));
  ui.answer("orvc.cfg", kAnswerOk);
  EXPECT_FALSE(StartConnection(*t));
  expectOneMessage("Data file orvc.cfg not present.", "Fatal error", Owner::kNone);
  // Index 2 is get parameters. The fresh file named a running server, so a call made in spite of
  // the zero day would have been counted.
  EXPECT_EQ(server.service.calls[2], 0);
}

TEST_F(ServerLink, ABadServerNameIsUnableToBind) {
  // A port number cannot exceed 65535, so the name is refused while binding. The message differs
  // from that of a server which is merely down, and the stub keeps an empty binding.
  writeConfig("shop:99999");
  EXPECT_FALSE(StartConnection(*t));
  expectOneMessage("Unable to bind.", "Problem", Owner::kNone);
  EXPECT_EQ(api.stringBinding(), "");
}

TEST_F(ServerLink, ServerDialogCancelChangesNothing) {
  writeConfig("old-server");
  ASSERT_FALSE(StartConnection(*t));  // old-server does not resolve
  ui.takeFailures();
  // Taken after the failed start, so it holds whatever that left in live and the comparison covers
  // the dialog alone.
  const auto before = std::make_unique<ParametersRecord>(t->live);
  std::string preset;
  ui.onModal("editserver", [&](ScriptedDialog& d) {
    preset = d.text(serverdlg::kName);
    EXPECT_EQ(d.text(serverdlg::kPrompt), "Orvo server computer name:");
    // Changes the text before cancelling; otherwise a dialog that wrongly saved its edit field
    // would go unnoticed.
    d.type(serverdlg::kName, "elsewhere");
    d.press(serverdlg::kCancel);
  });
  EXPECT_FALSE(RunServerDialog(*t));
  EXPECT_EQ(preset, "old-server");
  EXPECT_TRUE(liveIs(*before));
  EXPECT_EQ(ReadText(t->stored.serverName), "old-server");
}

TEST_F(ServerLink, ServerDialogKeepsTheTillsOwnSettingsAcrossTheFetch) {
  // A till whose printer, operator and drawer differ from what the server sends.
  WriteText(t->live.receiptPrinter, "Till printer");
  // These members must outlast a fetch that replaces the rest of the live record, so they are set
  // in live before the dialog runs.
  t->live.operatorNumber = 7;
  WriteText(t->live.drawerSequence, "27,112,0,50,250");
  t->live.optionLongs[0] = 3;
  std::string preset;
  ui.onModal("editserver", [&](ScriptedDialog& d) {
    preset = d.text(serverdlg::kName);
    // The 40 spaces push the name past the limit whatever the port's length. The cut name still
    // ends in spaces, and the connection must succeed with them.
    d.setText(serverdlg::kName, server.serverName() + std::string(40, ' '));  // cut to 34
    d.press(serverdlg::kOk);
  });
  ui.answer("Connected.", kAnswerOk);
  EXPECT_TRUE(RunServerDialog(*t));
  EXPECT_EQ(preset, "TILL1");  // no stored name: this computer's
  expectOneMessage("Connected.", "Orvo server", Owner::kMainWindow);

  const std::string name = ReadText(t->live.serverName);
  EXPECT_EQ(name.size(), 34u);
  EXPECT_EQ(name.substr(0, server.serverName().size()), server.serverName());
  // The accepted name goes to both records, so stored agrees with live after the dialog.
  EXPECT_EQ(ReadText(t->stored.serverName), name);
  EXPECT_EQ(ReadText(t->live.receiptPrinter), "Till printer");
  // EXPECT_EQ takes its arguments by reference; the braces give it a separate integer to refer to
  // and refuse a narrowing conversion.
  EXPECT_EQ(std::int64_t{t->live.operatorNumber}, 7);
  EXPECT_EQ(ReadText(t->live.drawerSequence), "27,112,0,50,250");
  EXPECT_EQ(std::int32_t{t->live.optionLongs[0]}, 3);
  // Server members are the server's.
  EXPECT_EQ(std::memcmp(t->live.headingLines, server.service.parameters.headingLines,
                        sizeof t->live.headingLines),
            0);
  EXPECT_EQ(std::int32_t{t->live.nextTransactionNumber},
            std::int32_t{server.service.parameters.nextTransactionNumber});
}

TEST_F(ServerLink, ServerDialogFailedFetchLeavesTheLiveRecord) {
  WriteText(t->live.headingLines[0], "Our shop");
  const std::string dead = DeadServerName();
  ui.onModal("editserver", [&](ScriptedDialog& d) {
    d.setText(serverdlg::kName, dead);
    d.press(serverdlg::kOk);
  });
  ui.answer("Unable to contact server.", kAnswerOk);
  // Returns false with the heading intact: the fetched record is applied only when the call
  // succeeds. The typed name is not rolled back.
  EXPECT_FALSE(RunServerDialog(*t));
  expectOneMessage("Unable to contact server.", "Problem", Owner::kNone);
  EXPECT_EQ(ReadText(t->live.headingLines[0]), "Our shop");
  EXPECT_EQ(ReadText(t->live.serverName), dead);  // the name the operator typed is kept
}

TEST_F(ServerLink, ServerDialogBindFailureStops) {
  ui.onModal("editserver", [&](ScriptedDialog& d) {
    // Port 0 is refused at binding just as 99999 is, so the dialog stops before it asks for the
    // parameters.
    d.setText(serverdlg::kName, "shop:0");
    d.press(serverdlg::kOk);
  });
  ui.answer("Unable to bind.", kAnswerOk);
  EXPECT_FALSE(RunServerDialog(*t));
  expectOneMessage("Unable to bind.", "Problem", Owner::kNone);
  EXPECT_EQ(server.service.calls[2], 0);
}

TEST(LinkOptionsFromEnvironment, TheReplyTimeoutAndItsSetting) {
  struct Case {
    const char* value;  // null: not set
    long long seconds;
  };
  // Accepted values are whole numbers from 1 to 3600 written in digits alone; anything else gives
  // 30 seconds. Leading zeros are allowed, so "0005" is 5, but a sign, a space or a unit such as
  // "5s" rejects the whole text.
  const Case cases[] = {{nullptr, 30}, {"5", 5},      {"3600", 3600}, {"0", 30},
                        {"3601", 30},  {"", 30},      {"-5", 30},     {"5s", 30},
                        {" 5", 30},    {"99999", 30}, {"0005", 5}};
  for (const Case& c : cases) {
    // The environment belongs to the whole process, so each case clears or overwrites what the one
    // before it left.
    if (c.value == nullptr) {
      ::unsetenv("ORVO_REPLY_TIMEOUT");
    } else {
      ::setenv("ORVO_REPLY_TIMEOUT", c.value, 1);
    }
    EXPECT_EQ(LinkOptionsFromEnvironment().replyTimeout, std::chrono::seconds(c.seconds))
        << (c.value ? c.value : "(not set)");
  }
  ::unsetenv("ORVO_REPLY_TIMEOUT");
}

TEST(ServerDialogTemplate, HasThePromptBoxControlsAndTheFourTexts) {
  const DialogTemplate& tpl = EditServerTemplate();
  EXPECT_EQ(tpl.name, "editserver");
  int statics = 0;
  // A flag turns true only when the control with that id is found and has the right properties, so
  // a missing control fails as surely as a wrong one.
  bool edit = false, group = false, ok = false, cancel = false;
  for (const Control& c : tpl.controls) {
    if (c.kind == ControlKind::kStatic) ++statics;
    // The limit of 34 is the length to which the dialog test above expects a longer name to be
    // cut.
    if (c.id == serverdlg::kName) edit = c.kind == ControlKind::kEdit && c.limit == 34;
    if (c.id == serverdlg::kPrompt) group = c.kind == ControlKind::kGroupBox;
    if (c.id == 1) ok = c.kind == ControlKind::kDefaultButton && c.text == "OK";
    if (c.id == 2) cancel = c.text == "Cancel";
  }
  EXPECT_EQ(statics, 4);
  EXPECT_TRUE(edit && group && ok && cancel);
}

}  // namespace
}  // namespace orvo
