// The till's main window: menu 109, the controls of the client area, the view the shell
// drives, the activation focus rule and the maximum size. It is built hidden, runs the
// start-up sequence, and the splash shows it.
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>
#include <vector>

#include "basket/basket_events.h"
#include "basket/sale.h"
#include "payment/payment_dialogs.h"
#include "shell/main_window_view.h"
#include "shell/shell.h"

class QListWidget;
class QAction;
class QMenu;
class QMenuBar;

namespace orvo {

class ClientArea;
class EntryEdit;
class FaceButton;
struct Terminal;

inline constexpr int kMaxWindowWidth = 1024;
inline constexpr int kMaxWindowHeight = 712;

struct MainWindowOptions {
  bool largeDesktop = true;  // desktop wider than 1027: 1024 x 712, no maximise box
};

class TillWindow : public QMainWindow, public MainWindowView, public BasketView {
 public:
  // The window is the sale's basket view; `pole` is where the sale shows on the pole display.
  TillWindow(Terminal& t, BasketDisplay& pole, ShellHooks hooks, MainWindowOptions options = {});
  ~TillWindow() override;

  Shell& shell() { return shell_; }
  // The start-up sequence, run once the controls exist and before anything is shown.
  // False when opening the data failed: the quit is posted, nothing is saved at exit.
  bool startUp();
  // What the splash does when it closes: the size rule, show, then the shell's logon or focus.
  void afterSplash();

  ClientArea& client() { return *client_; }
  EntryEdit& entry() { return *entry_; }
  QListWidget& basketList() { return *basket_; }

  // Runs a command as the window's command message does.
  void command(int id);

  // MainWindowView
  void setCaption(std::string_view text) override;
  std::string entryText() const override;
  void setEntryText(std::string_view text) override;
  void focusEntry() override;
  void repaintItemButtons() override;
  void repaintCategorySelector(int oldCategory, int newCategory) override;
  void repaintTotals() override;
  void setMenuChecked(int id, bool on) override;
  void setTooltipsEnabled(bool on) override;
  void closeWindow() override;
  void postQuit(int code) override;

  // BasketView: the basket list box (repaintTotals is shared with MainWindowView)
  void addLine(std::string_view text) override;
  void deleteLine(int index) override;
  void selectLine(int index) override;
  void clearLines() override;
  int selectedLine() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void buildMenu();
  void buildControls();
  void initMenu();
  void repaintControl(int id);

  Terminal& t_;
  Sale sale_;
  PaymentDialogs payments_;
  Shell shell_;
  MainWindowOptions options_;
  ClientArea* client_ = nullptr;
  EntryEdit* entry_ = nullptr;
  QListWidget* basket_ = nullptr;
  std::map<int, FaceButton*> buttons_;
  std::map<int, QAction*> checkable_;
  // The menus by their underlined letter (lower case), opened by Alt and the letter.
  struct Mnemonic {
    QChar letter;
    QMenuBar* bar;
    QMenu* menu;
  };
  std::vector<Mnemonic> mnemonics_;
  bool quitPosted_ = false;
};

}  // namespace orvo
