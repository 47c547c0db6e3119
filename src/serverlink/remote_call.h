// The pattern every caller of a remote operation follows: the please-wait box around the
// operations that may take time (0, 1, 7-10; the operation table says which), the call, and
// on failure the caller's message in a "Problem" box that no window owns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/status.h"
#include "serverlink/operations.h"

namespace orvo {

class Ui;

// The failure messages of the callers.
enum class CallFailure : std::uint8_t {
  kNetworkErrorCode,  // "Network error: (0x%x)\n" with the RPC status
  kNetworkError,      // "Network error"
  kPicture,           // "Runtime error in picture"
  kButtons,           // "Unable to contact server for buttons."
  kContactAtStart,    // "Unable to contact server, using defaults."
  kContact,           // "Unable to contact server."
};

inline constexpr char kProblemCaption[] = "Problem";
// Any failure of a call whose link the server refused (the till's certificate).
inline constexpr char kTillRefusedText[] =
    "This till's certificate was refused by the server: ask the shop's administrator to enrol "
    "it again.";

// A call the till does not make while it sells offline (it needs the server's authority):
// its message, which says why, is what the caller's failure box shows.
Status OfflineRefusal(std::string why);
bool IsOfflineRefusal(const Status& s);

// The text shown for a failed call.
std::string CallFailureText(CallFailure failure, const Status& status);

// Shows the failure box of a failed call ("Problem", no owner).
void ShowCallFailure(Ui& ui, CallFailure failure, const Status& status);

// The please-wait box (where the operation has one) around `call`; no failure message.
Status CallBehindWait(Ui& ui, Op op, const std::function<Status()>& call);

// Runs `call`, which makes the one remote operation `op`, as every caller does, and returns
// its status. The failure has been shown when it returns non-ok. No retry, no time-out.
Status RemoteCall(Ui& ui, Op op, CallFailure failure, const std::function<Status()>& call);

}  // namespace orvo
