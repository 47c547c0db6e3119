// The main window as widgets: both layouts at client widths 809 and 810, the selector shown
// at the next paint, tooltips, the menu's check marks and key texts, and the entry box.
#include "shell/qt/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <csignal>

#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "qt_test_app.h"
#include "serverlink/terminal.h"
#include "shell/command_ids.h"
#include "shell/entry_keys.h"
#include "shell/main_layout.h"
#include "shell/qt/basket_line_delegate.h"
#include "shell/qt/client_area.h"
#include "shell/qt/entry_edit.h"
#include "shell/qt/signal_close.h"

namespace orvo {
namespace {

// Drives the real TillWindow through Qt events and reads back its widgets, while dialogs, clock
// and pole display are test doubles. SetUp creates the application, fills in the services and
// builds and shows a window; the tests then resize it, send keys and clicks or change options on
// the terminal, and compare geometry, texts and focus. Qt delivers part of this later, so a test
// has to process events before it checks such results. Two tests stand apart from the fixture: the
// key name mapping and the closing on signals.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvo::testing::TestApp();
    sys_.ui = &ui_;
    sys_.clock = &clock_;
    sys_.dates = &dates_;
    sys_.folder = QDir::tempPath().toStdString();
    // Built here and not as a plain member, because widgets need the application to exist first.
    // Being declared last, the window is also destroyed before the terminal and the services it
    // uses.
    window_ = std::make_unique<TillWindow>(t_, pole_, ShellHooks{}, MainWindowOptions{true});
    window_->show();
  }

  // Sizes the window so that its client area is `w` wide.
  void clientWidth(int w, int h = 600) {
    // This sets the size of the whole window. The width carries over to the client area unchanged,
    // but the menu bar takes some of the height, so tests read the height from client().
    window_->resize(w, h);
    QCoreApplication::processEvents();
    // A failed ASSERT leaves just this helper; the calling test goes on with the wrong width.
    ASSERT_EQ(window_->client().width(), w);
  }
  // A control that is not found gives a null rectangle, which shows up as a failed comparison and
  // not as a crash.
  QRect at(const char* name) {
    QWidget* w = window_->client().findChild<QWidget*>(QString::fromLatin1(name));
    return w == nullptr ? QRect() : w->geometry();
  }
  // Menu actions carry their command id, written in decimal, as object name.
  QAction* action(int id) { return window_->findChild<QAction*>(QString::number(id)); }

  ScriptedUi ui_{[](const std::string& f) { ADD_FAILURE() << f; }};
  FixedClock clock_{LocalTime{2026, 12, 18, 9, 5, 0, 5}};
  EnglishDateFormatter dates_;
  TestServices sys_;
  Terminal t_{sys_};
  RecordingDisplay pole_;
  std::unique_ptr<TillWindow> window_;
};

TEST_F(MainWindowTest, CaptionTellsTimeAndDate) {
  EXPECT_EQ(window_->windowTitle(),
            QStringLiteral("Orvo Client    09:05  Friday December 18 2026"));
  EXPECT_EQ(window_->maximumSize(), QSize(1024, 712));
}

TEST_F(MainWindowTest, NarrowAt809WideAt810WithSelectorAtTheNextPaint) {
  clientWidth(809);
  const int h = window_->client().height();
  window_->client().repaint();
  // The list keeps its distance from the right edge: 809 - 280 puts it at x 529. One pixel wider,
  // the other layout starts it at 622 with a width of 810 - 640 = 170.
  EXPECT_EQ(at("basket"), QRect(809 - 280, 65, 262, h - 320));
  EXPECT_EQ(at("2445"), QRect(28, 319, 200, 50));
  EXPECT_EQ(at("2455"), QRect(438, 476, 48, 48));
  EXPECT_FALSE(window_->client().selectorShown());

  clientWidth(810);
  EXPECT_EQ(at("basket"), QRect(622, 65, 810 - 640, h - 309));
  EXPECT_EQ(at("2445"), QRect(38, 329, 200, 50));
  EXPECT_EQ(at("2455"), QRect(380, 590, 48, 48));
  window_->client().repaint();  // the next paint shows the 21 selector buttons
  EXPECT_TRUE(window_->client().selectorShown());
  // isHidden tells whether the button itself was hidden, regardless of its parents.
  for (int id : SelectorButtonIds()) EXPECT_FALSE(window_->client().control(id)->isHidden()) << id;
  // At 810 the totals panel needs the basket-table column's place: the two buttons sit side
  // by side under the item buttons' line, between the arrows.
  EXPECT_EQ(at("2462"), QRect(158, std::max(584, h - 104), 92, 92));
  // With a client height of 600 or less, h - 104 is at most 496, so the lower limit of 584
  // applies. The buttons start at 158 and 258 and are 92 wide, which leaves 8 pixels between them.
  EXPECT_EQ(at("2460"), QRect(258, std::max(584, h - 104), 92, 92));
  EXPECT_EQ(at("2517"), QRect(562, 516, 48, 48));
  // Going to 1024 and back to 810 makes sure that the places follow the current width and not the
  // one before it.
  clientWidth(1024);
  EXPECT_EQ(at("2462"), QRect(648, h - 204, 92, 92));
  EXPECT_EQ(at("2460"), QRect(648, h - 110, 92, 92));
  clientWidth(810);
  const QRect table = at("2462");

  clientWidth(809);
  window_->client().repaint();
  EXPECT_FALSE(window_->client().selectorShown());
  EXPECT_EQ(at("2462"), table);  // not moved by the narrow layout
}

TEST_F(MainWindowTest, FixedControlsInBothLayouts) {
  // One width from each side of the switch at 810; these controls must not notice it.
  for (int w : {792, 1024}) {
    clientWidth(w);
    EXPECT_EQ(at("entry"), QRect(20, 68, 172, 32)) << w;
    EXPECT_EQ(at("2442"), QRect(200, 34, 48, 48)) << w;
    EXPECT_EQ(at("2426"), QRect(20, 118, 68, 40)) << w;
    EXPECT_EQ(at("1008"), QRect(237, 214, 68, 40)) << w;
    EXPECT_EQ(at("2431"), QRect(325, 35, 54, 54)) << w;
    EXPECT_EQ(at("2430"), QRect(380, 200, 54, 54)) << w;
  }
}

TEST_F(MainWindowTest, TooltipsSwitchOffAndBackOn) {
  QWidget* cash = window_->client().control(cmd::kCash);
  EXPECT_EQ(cash->toolTip(), QStringLiteral("Pay by cash"));
  EXPECT_EQ(window_->client().control(cmd::kNextCategory)->toolTip(),
            QStringLiteral("Display previous category"));
  // Switching off empties the text of the widgets themselves, so the window must be able to supply
  // the texts again when tooltips return.
  window_->setTooltipsEnabled(false);
  EXPECT_TRUE(cash->toolTip().isEmpty());
  window_->setTooltipsEnabled(true);
  EXPECT_EQ(cash->toolTip(), QStringLiteral("Pay by cash"));
}

TEST_F(MainWindowTest, MenuShowsKeysAndCheckMarks) {
  ASSERT_NE(action(cmd::kFindItem), nullptr);
  // Qt shows what follows the tab in the menu's key column without binding a key to it.
  EXPECT_EQ(action(cmd::kFindItem)->text(), QStringLiteral("Find\tF2"));
  EXPECT_EQ(action(cmd::kTillReconciliation)->text(), QStringLiteral("Till reconciliation\t^R"));
  EXPECT_TRUE(action(cmd::kFindItem)->shortcut().isEmpty());  // the keys belong to the entry box

  t_.live.setOption(kOptTransferPictures, 1);
  t_.live.setOption(kOptSkipSummary, 1);
  auto* menu = qobject_cast<QMenu*>(action(cmd::kTransferPictures)->parent());
  ASSERT_NE(menu, nullptr);
  // The check marks are brought up to date when the menu is about to open. Sending the signal by
  // hand does this without a popup that would take the keyboard.
  emit menu->aboutToShow();
  EXPECT_TRUE(action(cmd::kTransferPictures)->isChecked());
  EXPECT_FALSE(action(cmd::kTendered)->isChecked());
  // The options are changed behind the menu's back, so the marks stay old until the second signal.
  t_.live.setOption(kOptTransferPictures, 0);
  t_.live.setOption(kOptSkipSummary, 0);
  emit menu->aboutToShow();
  EXPECT_FALSE(action(cmd::kTransferPictures)->isChecked());
  EXPECT_TRUE(action(cmd::kTendered)->isChecked());
}

TEST_F(MainWindowTest, AltQuestionMarkAndAltSlashOpenTheAboutBox) {
  int shown = 0;
  // Each scripted answer serves one dialog, hence one for each of the two key presses.
  for (int i = 0; i < 2; ++i)
    ui_.onModal("103", [&shown](ScriptedDialog& d) { ++shown, d.press(1); });
  window_->activateWindow();
  QApplication::setActiveWindow(window_.get());
  window_->focusEntry();
  QTest::keyClick(&window_->entry(), Qt::Key_Slash, Qt::AltModifier);
  // On many keyboards the question mark needs Shift, so the shortcut has to work with that
  // modifier present.
  QTest::keyClick(&window_->entry(), Qt::Key_Question, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(shown, 2);
}

// Alt and a menu's underlined letter open that menu from the entry box; nothing is typed.
TEST_F(MainWindowTest, AltAndAMenuLetterOpenTheMenuFromTheEntryBox) {
  QApplication::setActiveWindow(window_.get());
  const struct {
    Qt::Key key;
    const char* menu;
  } cases[] = {{Qt::Key_F, "&File"}, {Qt::Key_U, "&Utilities"}, {Qt::Key_H, "&Help"}};
  for (const auto& c : cases) {
    // This text would change if the letter reached the entry box as well as the menu.
    window_->setEntryText("12");
    window_->focusEntry();
    // Through the window, as the platform delivers keys, to the entry box that has the focus.
    QTest::keyClick(window_->windowHandle(), c.key, Qt::AltModifier);
    QCoreApplication::processEvents();
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(open, nullptr) << c.menu;
    EXPECT_EQ(open->title(), QString::fromLatin1(c.menu));
    // An open popup takes the keyboard, so it has to be gone before the next key is sent.
    open->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->entryText(), "12") << c.menu;
  }
  // Plain keys are still typed into the entry box.
  window_->setEntryText("");
  window_->focusEntry();
  for (Qt::Key k : {Qt::Key_7, Qt::Key_A}) QTest::keyClick(window_->windowHandle(), k);
  // Without Shift, Key_A arrives as a small "a".
  EXPECT_EQ(window_->entryText(), "7a");
}

// Keys the shell has no name for, such as Q, Return and Home, must all come out as kOther and not
// as a neighbouring key.
TEST(EntryKeys, QtKeysByTheShellsNames) {
  const struct {
    int qt;
    Key key;
  } cases[] = {{Qt::Key_Left, Key::kLeft},    {Qt::Key_Down, Key::kDown},
               {Qt::Key_F1, Key::kF1},        {Qt::Key_F5, Key::kF5},
               {Qt::Key_F12, Key::kF12},      {Qt::Key_R, Key::kR},
               {Qt::Key_X, Key::kX},          {Qt::Key_Q, Key::kOther},
               {Qt::Key_Return, Key::kOther}, {Qt::Key_Home, Key::kOther}};
  for (const auto& c : cases) EXPECT_EQ(EntryKeyOf(c.qt), c.key) << c.qt;
}

TEST_F(MainWindowTest, EntryBoxTextCrossesAsRecordText) {
  window_->setEntryText("12");
  EXPECT_EQ(window_->entryText(), "12");
  window_->setEntryText("caf\xE9");  // Windows-1252 e acute
  // The single byte E9 becomes the character U+00E9, which is C3 A9 in UTF-8; reading the box back
  // must give the single byte again.
  EXPECT_EQ(window_->entry().toPlainText(), QString::fromUtf8("caf\xC3\xA9"));
  EXPECT_EQ(window_->entryText(), "caf\xE9");
  window_->setEntryText("");
  // Ctrl+Enter clears the box.
  window_->focusEntry();
  QTest::keyClicks(&window_->entry(), QStringLiteral("77"));
  QTest::keyClick(&window_->entry(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(window_->entryText(), "");
}

// A scanned barcode or a long code stays on the one visible line, its end in view.
TEST_F(MainWindowTest, LongEntryStaysOnOneLineWithItsEndInView) {
  clientWidth(800);
  window_->focusEntry();
  const QString code = QStringLiteral("50123456789012345678");
  QTest::keyClicks(&window_->entry(), code);
  QCoreApplication::processEvents();
  EntryEdit& entry = window_->entry();
  EXPECT_EQ(window_->entryText(), code.toStdString());
  const QTextBlock block = entry.document()->firstBlock();
  ASSERT_NE(block.layout(), nullptr);
  // Wrapped text would still be one block, so the lines within the block have to be counted.
  EXPECT_EQ(block.layout()->lineCount(), 1);
  const QRect caret = entry.cursorRect();
  // The centre of the caret is tested, so a caret that touches the edge still counts as visible.
  EXPECT_TRUE(entry.viewport()->rect().contains(caret.center()))
      << caret.x() << "," << caret.y() << " outside " << entry.viewport()->width();
}

TEST_F(MainWindowTest, KeypadTypesIntoTheEntryBox) {
  window_->setEntryText("");
  // A digit's button id is kKeypad0 plus the digit. Erase then takes off the last character, "429"
  // to "42", and clear empties the box.
  for (int id : {cmd::kKeypad0 + 4, cmd::kKeypad0 + 2, cmd::kKeypad0 + 9})
    QTest::mouseClick(window_->client().control(id), Qt::LeftButton);
  EXPECT_EQ(window_->entryText(), "429");
  QTest::mouseClick(window_->client().control(cmd::kKeypadErase), Qt::LeftButton);
  EXPECT_EQ(window_->entryText(), "42");
  QTest::mouseClick(window_->client().control(cmd::kKeypadClear), Qt::LeftButton);
  EXPECT_EQ(window_->entryText(), "");
}

TEST_F(MainWindowTest, BasketListIsTheBasketsView) {
  // The cast is needed for a true comparison: the BasketView part of the window may lie at another
  // address than the window itself.
  ASSERT_EQ(&window_->shell().sale.view, static_cast<BasketView*>(window_.get()));
  clientWidth(1024);
  for (const char* line :
       {"Bananas loose (12)  1.29", "Whole milk 2L (26)  1.45", "Caf\xC3\xA9 (3)  2.00"})
    window_->addLine(line);
  EXPECT_EQ(window_->basketList().item(2)->text(), QString::fromUtf8("Caf\xC3\xA9 (3)  2.00"));
  EXPECT_EQ(window_->selectedLine(), -1);
  window_->selectLine(1);
  EXPECT_EQ(window_->selectedLine(), 1);
  QCoreApplication::processEvents();
  EXPECT_GT(window_->basketList().horizontalScrollBar()->maximum(), 0);  // 1000 pixels wide
  window_->deleteLine(0);
  EXPECT_EQ(window_->basketList().count(), 2);
  window_->deleteLine(7);  // no such entry: nothing happens
  window_->clearLines();
  EXPECT_EQ(window_->basketList().count(), 0);
  EXPECT_EQ(window_->selectedLine(), -1);
}

// In both layouts a long line shows its amount whole; the description gives way.
TEST_F(MainWindowTest, LongBasketLinesKeepTheirAmount) {
  const QString line =
      QStringLiteral("Extra mature farmhouse cheddar, waxed half wheel (12)  1234.56");
  // The list is 262 pixels wide at 800, 170 at 810 and 384 at 1024, so the tightest case is the
  // start of the wide layout and not the narrow one.
  for (int width : {800, 810, 1024}) {
    clientWidth(width);
    window_->clearLines();
    window_->addLine(line.toStdString());
    QCoreApplication::processEvents();
    QListWidget& list = window_->basketList();
    EXPECT_NE(dynamic_cast<BasketLineDelegate*>(list.itemDelegate()), nullptr);
    // The room for the text: the viewport less the row's left offset, which changes when the list
    // is scrolled sideways, less 8 pixels of margin.
    const int visible = list.viewport()->width() - list.visualItemRect(list.item(0)).left() - 8;
    const QString shown = ShownBasketLine(line, list.fontMetrics(), visible);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("  1234.56"))) << shown.toStdString();
    EXPECT_LE(list.fontMetrics().horizontalAdvance(shown), visible) << width;
    EXPECT_EQ(list.item(0)->text(), line);  // the line itself is kept whole
  }
  // A line that fits is shown as it is.
  EXPECT_EQ(
      ShownBasketLine(QStringLiteral("Tea (3)  1.00"), window_->basketList().fontMetrics(), 400),
      QStringLiteral("Tea (3)  1.00"));
}

TEST_F(MainWindowTest, ActivationFocusesTheOpenPaymentDialogElseTheEntryBox) {
  DialogTemplate tpl;
  tpl.name = "CashBox";
  tpl.controls.push_back(Control{ControlKind::kEdit, cmd::kAmountField, "", 0, 0, 40, 12});
  tpl.controls.push_back(Control{ControlKind::kEdit, 1102, "", 0, 20, 40, 12});
  DialogProc proc;
  std::unique_ptr<Modeless> cashBox = ui_.openModeless(tpl, proc);
  // Starts on the other field, so that kAmountField can get the focus through the activation
  // alone.
  ui_.modeless("CashBox")->focus(1102);
  t_.openPaymentDialog(cashBox.get(), proc);
  QApplication::setActiveWindow(window_.get());
  QEvent activation(QEvent::ActivationChange);
  QApplication::sendEvent(window_.get(), &activation);
  QCoreApplication::processEvents();  // the dialog takes the keyboard once the click is done
  EXPECT_EQ(ui_.modeless("CashBox")->focused(), cmd::kAmountField);

  t_.closePaymentDialog();
  // The focus is moved away first; otherwise the entry box might have had it all along.
  window_->basketList().setFocus();
  QApplication::sendEvent(window_.get(), &activation);
  EXPECT_TRUE(window_->entry().hasFocus());
  cashBox->close();
}

TEST_F(MainWindowTest, SplashEndSizesANarrowDesktopsWindowAndShowsIt) {
  // The logon follows the splash, online or not (operator 1 without a password here).
  t_.passwordsReceived = true;
  // Two windows go through afterSplash below and each asks for a logon.
  for (int i = 0; i < 2; ++i) ui_.onModal("pasbo2", [](ScriptedDialog& d) { d.press(1); });
  TillWindow narrow(t_, pole_, ShellHooks{}, MainWindowOptions{false});
  EXPECT_TRUE(narrow.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(window_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  // A place other than the corner, so that (0, 0) afterwards shows that afterSplash moved the
  // window. The wide window must keep the place it was given.
  narrow.move(200, 100);
  narrow.afterSplash();
  EXPECT_TRUE(narrow.isVisible());
  EXPECT_EQ(narrow.pos(), QPoint(0, 0));
  EXPECT_EQ(narrow.size(), QSize(800, 600));

  TillWindow wide(t_, pole_, ShellHooks{}, MainWindowOptions{true});
  wide.move(200, 50);
  wide.afterSplash();
  EXPECT_EQ(wide.pos(), QPoint(200, 50));  // not moved
  EXPECT_EQ(wide.size(), QSize(1024, 712));
}

TEST(SignalCloser, TermAndIntCloseOnTheGuiThread) {
  orvo::testing::TestApp();
  int closes = 0;
  {
    // The inner block ends the closer's life before the signal handler is looked at again below.
    SignalCloser closer([&closes] { ++closes; });
    // Must stop the test here: with the default handler still in place, the first raise would end
    // the whole test program.
    ASSERT_TRUE(closer.installed());
    for (int sig : {SIGTERM, SIGINT}) {
      const int before = closes;
      ::raise(sig);
      // The close comes through the event loop and not inside raise, so events are handled until
      // the count changes, for about a second at most.
      for (int i = 0; i < 100 && closes == before; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      }
      EXPECT_EQ(closes, before + 1) << sig;
    }
  }
  struct sigaction now {};
  // With a null second argument sigaction changes nothing and just reports the current handler.
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // handed back when the closer goes
}

}  // namespace
}  // namespace orvo
