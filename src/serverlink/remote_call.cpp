// The calling pattern of remote operations.
#include "serverlink/remote_call.h"

#include <cstdio>

#include "platform/rpc/rpc_status.h"
#include "platform/ui/ui.h"

namespace orvo {

namespace {
// Not a Windows RPC status: no server sends it.
constexpr std::uint32_t kOfflineRefused = 0x0FF11E00;
}  // namespace

Status OfflineRefusal(std::string why) { return Status::Rpc(kOfflineRefused, std::move(why)); }
bool IsOfflineRefusal(const Status& s) {
  return s.code() == Status::Code::kRpc && s.rpcStatus() == kOfflineRefused;
}

std::string CallFailureText(CallFailure failure, const Status& status) {
  if (IsOfflineRefusal(status)) return status.message();
  // Not the server being down: this till is not admitted, and trying again will not help.
  if (status.code() == Status::Code::kRpc && status.rpcStatus() == rpc::kFaultAccessDenied)
    return kTillRefusedText;
  switch (failure) {
    case CallFailure::kNetworkErrorCode: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "Network error: (0x%x)\n",
                    static_cast<unsigned>(status.rpcStatus()));
      return buf;
    }
    case CallFailure::kNetworkError:
      return "Network error";
    case CallFailure::kPicture:
      return "Runtime error in picture";
    case CallFailure::kButtons:
      return "Unable to contact server for buttons.";
    case CallFailure::kContactAtStart:
      return "Unable to contact server, using defaults.";
    case CallFailure::kContact:
      return "Unable to contact server.";
  }
  return "Network error";
}

void ShowCallFailure(Ui& ui, CallFailure failure, const Status& status) {
  ui.messageBox(Owner::kNone, CallFailureText(failure, status), kProblemCaption);
}

Status CallBehindWait(Ui& ui, Op op, const std::function<Status()>& call) {
  std::unique_ptr<PleaseWait> wait;
  if (OperationOf(op).pleaseWait) wait = ui.pleaseWait();
  return call();
}

Status RemoteCall(Ui& ui, Op op, CallFailure failure, const std::function<Status()>& call) {
  const Status s = CallBehindWait(ui, op, call);  // the box closes before any message shows
  if (!s.ok()) ShowCallFailure(ui, failure, s);
  return s;
}

}  // namespace orvo
