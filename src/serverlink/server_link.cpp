// Bind and the start connection.
#include "serverlink/server_link.h"

#include <cstring>
#include <memory>

#include "platform/rpc/rpc_status.h"
#include "platform/ui/ui.h"
#include "serverlink/config_file.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"

namespace orvo {

// Binds the till to a server and brings the fetched Parameters record into the live one. The start
// connection and the later reconnect both fetch into a separate record, replace the live one only
// on success, then mark the till online and copy the operators to the stored record. The start
// reports a failed bind or fetch in a box; the reconnect calls the server's bind directly to stay
// silent.
Status BindServer(Terminal& t, std::string_view serverName) {
  Status s = t.sys.server ? t.sys.server->bind(serverName)
                          : Status::Rpc(rpc::kInvalidBinding, kUnableToBind);
  if (!s.ok() && t.sys.ui) {
    // Any other message is shown as kUnableToBind, while the caller still gets the original
    // status.
    const bool known = s.message() == kUnableToFormBind || s.message() == kUnableToBind;
    t.sys.ui->messageBox(Owner::kNone, known ? s.message() : kUnableToBind, kProblemCaption);
  }
  return s;
}

bool StartConnection(Terminal& t) {
  // Cleared first, so every early return leaves the till offline.
  t.online = false;
  if (!ReadStoredCopy(t)) return false;
  if (!BindServer(t, ReadText(t.stored.serverName)).ok()) return false;
  // Fetched aside, so that a failed call leaves the live record as it was.
  auto fetched = std::make_unique<ParametersRecord>();
  Status s = t.sys.server->getParameters(*fetched);
  if (!s.ok()) {
    ShowCallFailure(*t.sys.ui, CallFailure::kContactAtStart, s);
    return false;
  }
  t.live = *fetched;
  t.online = true;
  t.passwordsReceived = true;
  KeepReceivedOperators(t);
  return true;
}

// The last copy takes 99 longs (396 bytes), elements 0 to 98, so the font values from 101 on stay.
void KeepReceivedOperators(Terminal& t) {
  std::memcpy(t.stored.operatorNames, t.live.operatorNames, sizeof t.live.operatorNames);
  std::memcpy(t.stored.passwords, t.live.passwords, sizeof t.live.passwords);
  // Only the list flags: the invoice font behind them is the server's as read at start.
  std::memcpy(t.stored.logonListAndFont, t.live.logonListAndFont,
              (ParametersRecord::kOperators - 1) * sizeof(std::int32_t));
}

bool Reconnect(Terminal& t) {
  const std::string name = ReadText(t.stored.serverName);
  if (!t.sys.server || name.empty()) return false;
  if (!t.sys.server->bind(name).ok()) return false;
  auto fetched = std::make_unique<ParametersRecord>();
  Status s;
  {
    // The inner block closes the box as soon as the call returns; without a Ui there is none.
    std::unique_ptr<PleaseWait> wait = t.sys.ui ? t.sys.ui->pleaseWait() : nullptr;
    s = t.sys.server->getParameters(*fetched);
  }
  if (!s.ok()) return false;
  // Done only once the fetch has succeeded, while the live record still holds this till's values.
  KeepLocalsBeforeFetch(t);
  t.live = *fetched;
  RestoreLocalsAfterFetch(t);
  t.online = true;
  t.passwordsReceived = true;
  KeepReceivedOperators(t);
  return true;
}

}  // namespace orvo
