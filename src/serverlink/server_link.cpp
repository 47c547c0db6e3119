// Bind and the start connection.
#include "serverlink/server_link.h"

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

// Binds the till to a server by name and, at start, fetches the Parameters record from it.
// BindServer shows its own failure message, so StartConnection just returns false after a failed
// bind and reports only a failed fetch. Without a server object BindServer fails, so code that
// runs after its success may use t.sys.server.
Status BindServer(Terminal& t, std::string_view serverName) {
  Status s = t.sys.server ? t.sys.server->bind(serverName)
                          : Status::Rpc(rpc::kInvalidBinding, kUnableToBind);
  if (!s.ok() && t.sys.ui) {
    const bool known = s.message() == kUnableToFormBind || s.message() == kUnableToBind;
    // A status with any other message is shown as "Unable to bind."
    t.sys.ui->messageBox(Owner::kNone, known ? s.message() : kUnableToBind, kProblemCaption);
  }
  return s;
}

bool StartConnection(Terminal& t) {
  // Cleared first, so that each early return below leaves the till offline.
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
  return true;
}

}  // namespace orvo
