// The Server link's own operations: bind to a server by name, and the start connection that
// fetches the Parameters record while the main window is created.
#pragma once

#include <string_view>

#include "platform/base/status.h"

namespace orvo {

struct Terminal;

// Composes the string binding for `serverName` and makes the binding handle (no connection
// yet). On failure shows "Unable to form bind." or "Unable to bind." / "Problem" (no owner)
// and keeps the previous handle.
Status BindServer(Terminal& t, std::string_view serverName);

// Reads orvc.cfg into the stored copy; when the server may be contacted, binds with its
// server name and fetches the Parameters record into the live record. Returns true (and sets
// t.online) when the record came from the server. A failed fetch shows "Unable to contact
// server, using defaults." / "Problem"; the till then works offline on orvc.cfg.
bool StartConnection(Terminal& t);

}  // namespace orvo
