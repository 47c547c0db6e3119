// Start, loop and stop of the till.
#include "shell/qt/till_program.h"

#include <QApplication>
#include <QScreen>
#include <filesystem>

#include "basket/pole_link.h"
#include "platform/ports/device_ports.h"
#include "platform/print/qt/qt_printers.h"
#include "platform/system/clock.h"
#include "platform/system/computer_name.h"
#include "platform/system/date_format.h"
#include "platform/ui/qt/qt_ui.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/terminal.h"
#include "serverlink/till_credentials.h"
#include "shell/qt/client_area.h"
#include "shell/qt/dialog_painters.h"
#include "shell/qt/main_window.h"
#include "shell/qt/offline_watch.h"
#include "shell/qt/signal_close.h"
#include "shell/qt/splash.h"
#include "shell/startup.h"

namespace orvo {

struct TillProgram::Parts {
  Parts()
      : folder(std::filesystem::current_path()),
        ports(folder),
        server(TillLinkOptions(folder, LinkOptionsFromEnvironment())),
        credentials(folder, LinkOptionsFromEnvironment()),
        t(sys),
        pole(t) {
    server.setOptionsRefresh([this] { return credentials.changed(); });
    sys.ui = &ui;
    sys.clock = &clock;
    sys.dates = &dates;
    sys.printers = &printers;
    sys.ports = &ports;
    sys.server = &server;
    sys.folder = folder;
    sys.computerName = ComputerName();
    InstallDialogPainters(ui, t);
  }
  std::filesystem::path folder;  // the working folder is where the till was started
  QtUi ui;
  SystemClock clock;
  LocaleDateFormatter dates;
  QtPrinters printers;
  DevicePorts ports;
  OrvoClientStub server;
  TillCredentialWatch credentials;  // read again when enrol-till replaces them
  Services sys;
  Terminal t;
  PoleLink pole;
};

TillProgram::TillProgram() : p_(std::make_unique<Parts>()) {}
TillProgram::~TillProgram() = default;

int TillProgram::run() {
  QApplication::setQuitOnLastWindowClosed(false);  // the main window's close posts the quit
  // A signal that comes during the start-up is served once the loop runs.
  TillWindow* target = nullptr;
  SignalCloser closer([&target] {
    if (target != nullptr) target->closeWindow();
  });
  const QRect desktop = QGuiApplication::primaryScreen()->geometry();
  if (!CheckDesktopWidth(p_->ui, desktop.width())) return 0;

  MainWindowOptions options;
  options.largeDesktop = desktop.width() > kLargeDesktopWidth;
  // The logon and the item search for selling are the hooks of subsystems the shell sits on.
  ShellHooks hooks;
  TillWindow window(p_->t, p_->pole, std::move(hooks), options);
  p_->ui.setMainWindow(&window);
  target = &window;
  const bool started = window.startUp();  // hidden; a failed open data has posted the quit

  if (started) new SplashWindow([&window] { window.afterSplash(); });  // deletes itself
  std::unique_ptr<OfflineWatch> offline;
  if (started)
    offline = std::make_unique<OfflineWatch>(
        p_->t, [&window] { window.repaintTotals(); }, &window.client());

  const int code = QApplication::exec();
  offline.reset();
  window.hide();
  p_->ui.setMainWindow(nullptr);
  RunShutdown(window.shell());
  return code;
}

}  // namespace orvo
