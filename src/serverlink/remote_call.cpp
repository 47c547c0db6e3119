// The calling pattern of remote operations.
#include "serverlink/remote_call.h"

#include <cstdio>

#include "platform/rpc/rpc_status.h"
#include "platform/ui/ui.h"

namespace orvo {

std::string CallFailureText(CallFailure failure, const Status& status) {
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

Status RemoteCall(Ui& ui, Op op, CallFailure failure, const std::function<Status()>& call) {
  Status s;
  {
    std::unique_ptr<PleaseWait> wait;
    if (OperationOf(op).pleaseWait) wait = ui.pleaseWait();
    s = call();
  }  // the box closes before any message shows
  if (!s.ok()) ShowCallFailure(ui, failure, s);
  return s;
}

}  // namespace orvo
