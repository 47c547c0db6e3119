// The Server dialog: template "editserver" and its procedure.
#include "serverlink/server_dialog.h"

#include <memory>
#include <string>

#include "platform/base/cp1252.h"
#include "platform/rpc/tcp_endpoint.h"
#include "platform/ui/prompt_proc.h"
#include "platform/ui/ui.h"
#include "serverlink/config_file.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"
#include "serverlink/server_link.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// Builds the "editserver" box and runs it to move the till to another server. The name typed goes
// into both the live and the stored record before the bind, then a new Parameters record is
// fetched. Because that record replaces the live one whole, the till's local settings are kept
// before the fetch and put back after it.
DialogTemplate MakeEditServer() {
  DialogTemplate t;
  t.name = "editserver";
  t.title = "Server";
  t.w = 260;
  t.h = 164;
  // The port comes from the RPC constant, so the advice shown follows that value.
  const std::string firewall =
      "On Linux the server's address and TCP port (" + std::to_string(rpc::kRpc2PipePort) +
      ", or the port written as name:port) must be reachable through the firewall of the "
      "server and of the network.";
  t.controls = {
      Ctl(ControlKind::kPicture, -1, "107", 8, 10, 20, 20),
      Ctl(ControlKind::kGroupBox, serverdlg::kPrompt, "", 34, 4, 218, 34),
      Ctl(ControlKind::kEdit, serverdlg::kName, "", 42, 16, 202, 14, kStyleNone, kServerNameLimit),
      Ctl(ControlKind::kStatic, -1, "For use with server versions 128.00 or later", 8, 44, 244, 10),
      Ctl(ControlKind::kStatic, -1,
          "The server and client communicate using Windows RPC (Remote procedure calls). The "
          "default settings of some firewalls may block them.",
          8, 58, 244, 20),
      Ctl(ControlKind::kStatic, -1,
          "File and printer sharing must be enabled on the server in order for the service to "
          "be visible on the network.",
          8, 82, 244, 20),
      Ctl(ControlKind::kStatic, -1, firewall, 8, 106, 244, 28),
      Ctl(ControlKind::kDefaultButton, serverdlg::kOk, "OK", 146, 142, 50, 14),
      Ctl(ControlKind::kPushButton, serverdlg::kCancel, "Cancel", 202, 142, 50, 14),
  };
  return t;
}

}  // namespace

const DialogTemplate& EditServerTemplate() {
  // Built on the first call, then shared: the reference stays valid until the program ends.
  static const DialogTemplate t = MakeEditServer();
  return t;
}

bool RunServerDialog(Terminal& t) {
  Ui& ui = *t.sys.ui;
  std::string preset = Cp1252ToUtf8(ReadText(t.stored.serverName));
  // With no name stored yet, this computer's own name is offered.
  if (preset.empty()) preset = t.sys.computerName;
  PromptProc proc(serverdlg::kPrompt, serverdlg::kName, kServerPrompt, preset, kServerNameLimit);
  // 1 is serverdlg::kOk; any other result leaves before either record is touched.
  if (ui.runModal(EditServerTemplate(), proc) != 1) return false;

  // The dialog works in UTF-8, the record fields in Windows-1252, so the name is converted both
  // ways.
  const std::string name = Utf8ToCp1252(proc.answer);
  WriteText(t.live.serverName, name);
  WriteText(t.stored.serverName, name);
  KeepLocalsBeforeFetch(t);
  if (!BindServer(t, name).ok()) return false;

  auto fetched = std::make_unique<ParametersRecord>();
  Status s = t.sys.server->getParameters(*fetched);
  if (!s.ok()) {
    ShowCallFailure(ui, CallFailure::kContact, s);
    return false;
  }
  // Must come after KeepLocalsBeforeFetch and before RestoreLocalsAfterFetch, since it overwrites
  // every member.
  t.live = *fetched;
  t.passwordsReceived = true;
  RestoreLocalsAfterFetch(t);
  t.online = true;
  // Copies from the live record, so it has to follow the assignment above.
  KeepReceivedOperators(t);
  ui.messageBox(Owner::kMainWindow, "Connected.", "Orvo server");
  return true;
}

}  // namespace orvo
