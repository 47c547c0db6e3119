// The main window: menu, controls, the shell's view, focus and size rules.
#include "shell/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>

#include "basket/totals_panel.h"
#include "platform/base/cp1252.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "serverlink/terminal.h"
#include "shell/command_ids.h"
#include "shell/command_table.h"
#include "shell/controls_table.h"
#include "shell/face_table.h"
#include "shell/main_layout.h"
#include "shell/main_menu.h"
#include "shell/owner_draw.h"
#include "shell/qt/basket_line_delegate.h"
#include "shell/qt/client_area.h"
#include "shell/qt/entry_edit.h"
#include "shell/qt/face_button.h"
#include "shell/startup.h"

namespace orvo {
namespace {

// Joins the shell's logic to Qt widgets. Menu items, face buttons, keypad keys and the About key
// end in command(), which hands the id to DispatchCommand; the shell and the sale answer through
// the view methods, which change the widgets. The constructor builds the menu and the controls,
// then lays them out and attaches the entry box. After that startUp() runs the start-up sequence
// and afterSplash() shows the window. Closing the window leads through closeEvent to postQuit,
// which ends the event loop.
QString MenuText(const MenuItem& item) {
  QString text = QString::fromUtf8(item.text.data(), static_cast<int>(item.text.size()));
  if (!item.key.empty())
    text += '\t' + QString::fromUtf8(item.key.data(), static_cast<int>(item.key.size()));
  return text;
}

constexpr int kBasketListExtent = 1000;

// Alt+"?" and Alt+"/", as characters: "?" counts whether or not Shift made it.
bool IsAboutAccelerator(int key, bool alt) {
  return alt && (key == Qt::Key_Question || key == Qt::Key_Slash);
}

bool IsChecked(int id) {
  for (int c : kCheckedMenuItems)
    if (c == id) return true;
  return false;
}

}  // namespace

// payments_ needs sale_, and shell_ needs both, so the order of the members in the class must stay
// as it is. The sale and the shell already hold this window as their view while client_, entry_
// and basket_ are still null, so the view methods that use those must not be called before
// buildControls() has run.
TillWindow::TillWindow(Terminal& t, BasketDisplay& pole, ShellHooks hooks,
                       MainWindowOptions options)
    : QMainWindow(nullptr),
      t_(t),
      sale_{t, *this, pole},
      payments_(sale_),
      shell_(t, sale_, payments_, *this),
      options_(options) {
  shell_.hooks = std::move(hooks);
  setObjectName(QStringLiteral("main"));
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint;
  if (!options_.largeDesktop) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  QIcon icon(QString::fromStdString(IconResource(107)));
  icon.addFile(QString::fromStdString(IconResource(108)));
  setWindowIcon(icon);
  // This bounds maximising as well: a window that starts at 800 x 600 grows to 1024 x 712 at most.
  setMaximumSize(kMaxWindowWidth, kMaxWindowHeight);
  setAttribute(Qt::WA_AlwaysShowToolTips);  // tips also while another window is active
  resize(options_.largeDesktop ? QSize(kMaxWindowWidth, kMaxWindowHeight) : QSize(800, 600));

  {
    const LocalTime now = t_.sys.clock->now();
    const Result<std::string> date = t_.sys.dates->format(now, "dddd MMMM d yyyy");
    const std::string caption = ClientCaption(now.hour, now.minute, date.ok() ? *date : "");
    setWindowTitle(QString::fromStdString(caption));
  }

  buildMenu();
  buildControls();
  client_->layOut();
  client_->setPanelPainter([this](Canvas& c, int w, int h) { PaintTotalsPanel(c, t_, w, h); });
  entry_->attach(&shell_);
}

bool TillWindow::startUp() { return RunStartup(shell_); }

TillWindow::~TillWindow() = default;

void TillWindow::buildMenu() {
  auto* help = new QMenuBar(this);  // the right-aligned "&Help" menu
  for (const Menu& m : MainMenu()) {
    QMenuBar* bar = m.rightAligned ? help : menuBar();
    const QString title = QString::fromUtf8(m.title.data(), static_cast<int>(m.title.size()));
    QMenu* menu = bar->addMenu(title);
    // The letter after the first "&" is the menu's mnemonic: "&Help" has it at 0, so 'h' is stored
    // with its bar and menu. A title with no "&", with one at its very end, or with "&&", which Qt
    // shows as a plain ampersand, gets no entry.
    const qsizetype amp = title.indexOf('&');
    if (amp >= 0 && amp + 1 < title.size() && title[amp + 1] != '&')
      mnemonics_.push_back({title[amp + 1].toLower(), bar, menu});
    for (const MenuItem& item : m.items) {
      if (item.separator()) {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(MenuText(item));
      a->setObjectName(QString::number(item.id));
      const int id = item.id;
      if (IsChecked(id)) {
        a->setCheckable(true);
        checkable_[id] = a;
      }
      connect(a, &QAction::triggered, this, [this, id] { command(id); });
    }
    connect(menu, &QMenu::aboutToShow, this, [this] { initMenu(); });
  }
  menuBar()->setCornerWidget(help, Qt::TopRightCorner);

  // Accelerator table 109 is looked up before any widget of the window sees the key.
  qApp->installEventFilter(this);
}

bool TillWindow::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the application and so sees the events of all its objects. The widget test
  // makes the cast valid, and the window() test leaves keys typed in a dialog, which is a window
  // of its own, to that dialog.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsAboutAccelerator(key->key(), key->modifiers().testFlag(Qt::AltModifier))) {
      command(cmd::kAbout);
      return true;
    }
    // Alt and a menu's letter opens the menu, also from the entry box, which would
    // otherwise type the letter.
    if (key->modifiers().testFlag(Qt::AltModifier) &&
        !key->modifiers().testFlag(Qt::ControlModifier) && key->key() >= Qt::Key_A &&
        key->key() <= Qt::Key_Z) {
      // Qt's letter codes run on from Key_A, so Alt+H gives 'a' + 7, which is 'h', matching the
      // lower-case letters stored by buildMenu(). If two menus share a letter the first one opens;
      // a letter without a menu goes on to the widget.
      const QChar letter = QChar('a' + (key->key() - Qt::Key_A));
      for (const Mnemonic& m : mnemonics_) {
        if (m.letter != letter) continue;
        m.bar->setActiveAction(m.menu->menuAction());
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Ticks are taken from t_.live each time a menu is about to open, because Qt flips a checkable
// action by itself when it is chosen. setChecked does not emit triggered, so no command runs from
// here.
void TillWindow::initMenu() {
  for (auto& [id, action] : checkable_) action->setChecked(MenuItemChecked(t_.live, id));
}

void TillWindow::buildControls() {
  client_ = new ClientArea(this);
  setCentralWidget(client_);

  entry_ = new EntryEdit(client_);
  QFont entryFont(QStringLiteral("DejaVu Sans"));
  entryFont.setPixelSize(17);
  entryFont.setBold(true);
  entry_->setFont(entryFont);
  client_->addControl(kEntryBoxControl, entry_);

  basket_ = new QListWidget(client_);
  basket_->setObjectName(QStringLiteral("basket"));
  basket_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  basket_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  basket_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  basket_->setFocusPolicy(Qt::ClickFocus);
  QFont listFont(QStringLiteral("DejaVu Sans"));
  listFont.setPixelSize(15);
  basket_->setFont(listFont);
  basket_->setSpacing(1);
  basket_->setItemDelegate(new BasketLineDelegate(basket_));
  client_->addControl(kBasketListControl, basket_);

  // One painter serves all the face buttons: the id tells them apart, and t_ is read at each
  // paint, so an update() is enough to show a changed state.
  const FaceButton::Painter paint = [this](Canvas& c, int id, int w, int h, bool pressed) {
    DrawOwnerButton(c, t_, OwnerButtonState{id, w, h, pressed});
  };
  for (const OwnerButtonSpec& desc : OwnerButtons()) {
    auto* b = new FaceButton(desc.id, paint, client_);
    if (!desc.tooltip.empty())
      b->setTip(QString::fromUtf8(desc.tooltip.data(), static_cast<int>(desc.tooltip.size())));
    // An explicit hide outlasts the showing of the parent, so these buttons stay hidden when the
    // window appears. ClientArea::selectorShown() reads the same flag.
    b->setVisible(!desc.hidden);
    const int id = desc.id;
    connect(b, &QAbstractButton::clicked, this, [this, id] { command(id); });
    buttons_[id] = b;
    client_->addControl(id, b);
  }
  // The selector buttons start at their wide places; the narrow layout leaves them there.
  for (const ControlRect& r : SelectorPlaces(height()))
    if (QWidget* w = client_->control(r.id)) w->setGeometry(r.x, r.y, r.w, r.h);

  // The loop makes a key for each number in this range, so the keypad ids must stay consecutive
  // and KeypadFace must have a face for each.
  for (int id = cmd::kKeypad0; id <= cmd::kKeypadErase; ++id) {
    auto* k = new KeypadButton(id, QString::fromStdString(BitmapPath(KeypadFace(id))), client_);
    connect(k, &QAbstractButton::clicked, this, [this, id] { command(id); });
    client_->addControl(id, k);
  }
}

void TillWindow::command(int id) {
  // Ids not in the table go to the default procedure, which does nothing with them.
  DispatchCommand(shell_, id);
}

void TillWindow::afterSplash() {
  if (!options_.largeDesktop) {
    move(0, 0);
    resize(800, 600);
  }
  show();
  // Paints at once instead of waiting for the event loop, so the window is already drawn when
  // AfterSplash starts its work.
  repaint();
  orvo::AfterSplash(shell_);
}

void TillWindow::setCaption(std::string_view text) {
  setWindowTitle(QString::fromStdString(Cp1252ToUtf8(text)));
}

std::string TillWindow::entryText() const { return entry_->recordText(); }

void TillWindow::setEntryText(std::string_view text) { entry_->setRecordText(text); }

void TillWindow::focusEntry() { entry_->setFocus(Qt::OtherFocusReason); }

void TillWindow::repaintControl(int id) {
  if (QWidget* w = client_->control(id)) w->update();
}

void TillWindow::repaintItemButtons() {
  for (int id = cmd::kItemButton0; id <= cmd::kItemButton7; ++id) repaintControl(id);
}

void TillWindow::repaintCategorySelector(int oldCategory, int newCategory) {
  for (int id : {cmd::kScrollBack, cmd::kNextCategory, cmd::kPreviousCategory, cmd::kScrollForward})
    repaintControl(id);
  // Only the button that loses the choice and the one that gains it change: from category 2 to 5
  // these are kCategory0 + 2 and kCategory0 + 5. The narrow layout hides the category buttons, so
  // they are left out there.
  if (IsWideLayout(client_->width())) {
    repaintControl(cmd::kCategory0 + oldCategory);
    repaintControl(cmd::kCategory0 + newCategory);
  }
}

// The totals panel is not a widget but part of ClientArea's own painting, so the whole area is
// redrawn. update() only queues the paint, and several calls in a row are merged into one.
void TillWindow::repaintTotals() { client_->update(); }

void TillWindow::setMenuChecked(int id, bool on) {
  auto it = checkable_.find(id);
  if (it != checkable_.end()) it->second->setChecked(on);
}

void TillWindow::setTooltipsEnabled(bool on) {
  for (auto& [id, b] : buttons_) b->enableTip(on);
}

void TillWindow::closeWindow() { close(); }

void TillWindow::addLine(std::string_view text) {
  auto* item = new QListWidgetItem(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  // The list scrolls sideways over 1000 pixels whatever its lines hold.
  item->setSizeHint(QSize(kBasketListExtent, basket_->fontMetrics().height() + 6));
  basket_->addItem(item);
}

void TillWindow::deleteLine(int index) {
  // takeItem hands the item over to the caller, so it has to be deleted here. An index outside the
  // list is ignored, such as the -1 that selectedLine() gives when there is no current line.
  if (index >= 0 && index < basket_->count()) delete basket_->takeItem(index);
}

void TillWindow::selectLine(int index) {
  if (index >= 0 && index < basket_->count()) basket_->setCurrentRow(index);
}

void TillWindow::clearLines() { basket_->clear(); }

int TillWindow::selectedLine() const { return basket_->currentRow(); }

void TillWindow::postQuit(int code) {
  // The first code posted is the one that counts: after postQuit(3), the postQuit(0) of a later
  // closeEvent does nothing.
  if (quitPosted_) return;
  quitPosted_ = true;
  // Queued, so a quit posted while the window is still being built ends the loop as soon
  // as it starts.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

void TillWindow::closeEvent(QCloseEvent* e) {
  // Closing the window is its destruction: the loop ends and the shutdown runs.
  e->accept();
  postQuit(0);
}

void TillWindow::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // ActivationChange also comes when the window stops being active; the second test lets only the
  // gain through.
  if (e->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  if (t_.paymentDialogFlag == 2 && t_.modeless != nullptr && t_.modeless->open()) {
    // A click on the main window makes it active; the open payment dialog takes the
    // keyboard back once the click has been handled, unless a menu of ours was opened by it.
    QTimer::singleShot(0, this, [this] {
      if (QApplication::activePopupWidget() != nullptr || menuBar()->activeAction() != nullptr)
        return;
      // Tested again because the dialog may have closed between the activation and this delayed
      // call.
      if (t_.paymentDialogFlag == 2 && t_.modeless != nullptr && t_.modeless->open())
        t_.modeless->dialog().focus(cmd::kAmountField);
    });
  } else {
    focusEntry();
  }
}

}  // namespace orvo
