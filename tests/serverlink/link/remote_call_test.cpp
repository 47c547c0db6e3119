// The calling pattern: the please-wait box for the slow operations only, and the failure
// messages in ownerless "Problem" boxes.
#include "serverlink/remote_call.h"

#include <gtest/gtest.h>

#include "doubles/scripted_ui.h"
#include "platform/rpc/rpc_status.h"

namespace orvo {
namespace {

// Runs RemoteCall with small lambdas in place of a server and a ScriptedUi whose own complaints
// become test failures. The first test succeeds on each operation number and looks at the
// please-wait box from inside the lambda, since afterwards the box is closed again. The second
// returns an RPC failure and checks that the status still reaches the caller, along with one
// message box.
TEST(RemoteCall, PleaseWaitCoversOperations0And1And7To10Only) {
  for (std::uint16_t n = 0; n < kOperationCount; ++n) {
    SCOPED_TRACE(n);
    ScriptedUi ui([](const std::string& f) { ADD_FAILURE() << f; });
    // Stays false if the lambda never runs, so a slow operation that skipped its call would fail
    // the comparison below.
    bool openDuringCall = false;
    Status s = RemoteCall(ui, static_cast<Op>(n), CallFailure::kNetworkError, [&] {
      openDuringCall = ui.pleaseWaitOpen();
      return Status::Ok();
    });
    EXPECT_TRUE(s.ok());
    const bool slow = n <= 1 || (n >= 7 && n <= 10);
    EXPECT_EQ(openDuringCall, slow);
    EXPECT_EQ(ui.pleaseWaitCount(), slow ? 1 : 0);
    EXPECT_FALSE(ui.pleaseWaitOpen());
    EXPECT_TRUE(ui.messages().empty());
  }
}

TEST(RemoteCall, FailuresShowTheCallersMessageWithNoOwner) {
  struct Case {
    CallFailure failure;
    const char* text;
  };
  const Case cases[] = {
      {CallFailure::kNetworkErrorCode, "Network error: (0x6ba)\n"},
      {CallFailure::kNetworkError, "Network error"},
      {CallFailure::kPicture, "Runtime error in picture"},
      {CallFailure::kButtons, "Unable to contact server for buttons."},
      {CallFailure::kContactAtStart, "Unable to contact server, using defaults."},
      {CallFailure::kContact, "Unable to contact server."},
  };
  for (const Case& c : cases) {
    ScriptedUi ui([](const std::string& f) { ADD_FAILURE() << f; });
    ui.answer(c.text, kAnswerOk);
    Status s = RemoteCall(ui, Op::kItemLookup, c.failure,
                          [] { return Status::Rpc(rpc::kServerUnavailable, "down"); });
    EXPECT_EQ(s.rpcStatus(), rpc::kServerUnavailable);
    // Stops here on a wrong count, because the lines below index the first message.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, c.text);
    EXPECT_EQ(ui.messages()[0].caption, "Problem");
    EXPECT_EQ(ui.messages()[0].owner, Owner::kNone);
    EXPECT_FALSE(ui.pleaseWaitOpen());
  }
}

}  // namespace
}  // namespace orvo
