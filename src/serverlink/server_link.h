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

// The operators the server sent (names, passwords, logon list) go into the stored copy, so
// that an offline start logs on against the passwords this till last received.
void KeepReceivedOperators(Terminal& t);

// Tries the server named in the stored copy again without a word (a please-wait box while
// the call runs): on success the live record is the server's, with this till's local
// members kept, as after the Server dialog, and the till is online. False when the server
// does not answer; nothing changes then.
bool Reconnect(Terminal& t);

}  // namespace orvo
