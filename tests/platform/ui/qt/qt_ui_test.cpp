// The Qt dialog host: templates build with every control found by its id, modal dialogs
// answered from a timer, a modeless one driven, message boxes, the please-wait box and
// sounds; saves screenshots for a person to look at.
#include "platform/ui/qt/qt_ui.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <functional>

#include "platform/ui/qt/dialog_units.h"

namespace orvo {
namespace {

// Every kind of control, laid out as a small settings dialog.
DialogTemplate Sample() {
  DialogTemplate t;
  t.name = "sample";
  t.title = "Item search";
  t.w = 260;
  t.h = 216;
  // Each row is kind, id, text, x, y, width and height, then style and text limit where they
  // matter. Places and sizes are in dialog units, which the tests turn into pixels with
  // DialogUnits. Controls that are never looked up share the id -1.
  t.controls = {
      {ControlKind::kGroupBox, 1600, "Search &text", 6, 4, 140, 34},
      {ControlKind::kEdit, 1101, "mug", 12, 18, 128, 13, kStyleNone, 38},
      {ControlKind::kGroupBox, -1, "Search type", 6, 42, 140, 40},
      {ControlKind::kRadioButton, 2600, "Initial description characters", 12, 54, 130, 10,
       kStyleGroupStart},
      {ControlKind::kRadioButton, 2601, "Within SKUs", 12, 66, 130, 10},
      {ControlKind::kCheckBox, 2800, "Keep search type as default", 6, 86, 140, 10},
      {ControlKind::kStatic, 1700, "Amount && change:", 6, 102, 70, 9},
      {ControlKind::kEdit, 1102, "", 78, 100, 68, 13, kStyleNumber | kStyleRight, 9},
      {ControlKind::kEdit, 1103, "", 78, 116, 68, 13, kStylePassword},
      {ControlKind::kStatic, 1701, "12.50", 6, 132, 140, 20, kStyleLargeFont | kStyleRight},
      {ControlKind::kComboBox, 4200, "", 6, 156, 90, 60, kStyleSorted},
      {ControlKind::kListBox, 4201, "", 152, 4, 102, 46},
      {ControlKind::kMultiEdit, 1104, "Line one\r\nLine two", 152, 54, 102, 34, kStyleReadOnly},
      {ControlKind::kCalendar, 2409, "", 152, 92, 102, 100},
      {ControlKind::kPicture, -1, ":/icons/107.png", 104, 154, 20, 20},
      {ControlKind::kOwnerDraw, 2450, "7", 128, 154, 18, 18},
      {ControlKind::kPushButton, 2400, "Later", 6, 198, 50, 14, kStyleDisabled},
      {ControlKind::kPushButton, 2401, "Hidden", 60, 198, 50, 14, kStyleHidden},
      {ControlKind::kDefaultButton, 1, "OK", 148, 198, 50, 14},
      {ControlKind::kPushButton, 2, "Cancel", 204, 198, 50, 14},
  };
  return t;
}

// Keeps a log of what the dialog host calls, for the tests to compare afterwards. opened fills the
// lists first and then runs onOpen, so a test's own set-up comes last and can build on the common
// one.
struct Proc : DialogProc {
  std::function<void(Dialog&)> onOpen;
  std::vector<int> commands, changes;
  std::string got;
  int closes = 0;
  void opened(Dialog& d) override {
    // Out of order and in mixed case: the sorted combo box has to show Dollars, euro, Pounds,
    // whereas a plain byte comparison would put euro last.
    d.addItem(4200, "Pounds");
    d.addItem(4200, "euro");
    d.addItem(4200, "Dollars");
    for (const char* s : {"Blue mug", "Red mug", "Tea pot"}) d.addItem(4201, s);
    d.setChecked(2600, true);
    if (onOpen) onOpen(d);
  }
  void command(Dialog& d, int id) override {
    commands.push_back(id);
    // The texts are read before the base class handles the id, since its handling of 1 and 2 ends
    // the dialog.
    if (id == 1) got = d.text(1101) + "|" + d.text(1102) + "|" + (d.checked(2800) ? "keep" : "");
    DialogProc::command(d, id);
  }
  void changed(Dialog&, int id) override { changes.push_back(id); }
  void closed(Dialog&) override { ++closes; }
};

template <typename T = QWidget>
T* Control(QWidget* dialog, int id) {
  // A control's object name is its id in decimal, so 1101 is found as "1101". Only direct children
  // count, which keeps widgets that Qt builds inside a calendar or combo box out of the search. A
  // wrong id and a wrong type both give null.
  return dialog->findChild<T*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QWidget* TopLevel(const QString& name) {
  // Hidden windows are passed over, so a dialog that has closed but is not yet deleted counts as
  // gone.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

QString Shots() {
  QString dir = QStringLiteral(ORVO_BINARY_DIR "/screenshots");
  QDir().mkpath(dir);
  return dir;
}

// Runs `f` on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> f) {
  // The timer cannot fire until an event loop runs, and that is the one inside runModal or
  // messageBox, so WhenModal is called before them. f is copied into the lambda because WhenModal
  // has returned by then.
  QTimer::singleShot(0, [f] {
    QWidget* m = QApplication::activeModalWidget();
    ASSERT_NE(m, nullptr);
    f(m);
  });
}

class QtUiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for its whole life, so they are static. A
    // process can have just one application at a time, so an existing one is used.
    static int argc = 1;
    static char name[] = "ui_qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    main.resize(1024, 712);
    main.setObjectName("main");
    main.show();
    ui.setMainWindow(&main);
  }
  // Declared before ui, so the window is destroyed after the host that was given a pointer to it.
  QWidget main;
  QtUi ui;
};

TEST_F(QtUiTest, TemplateBuildsEveryControlById) {
  Proc proc;
  int painted = 0;
  ui.setOwnerDrawPainter([&](const std::string& dialog, int id, QPainter& p, const QRect& r, bool) {
    EXPECT_EQ(dialog, "sample");
    EXPECT_EQ(id, 2450);
    p.fillRect(r, QColor(0, 96, 160));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, "7");
    ++painted;
  });
  proc.onOpen = [](Dialog& d) {
    d.setBackground(1701, Rgb{0, 0, 0});
    d.setTextColour(1701, Rgb{0, 255, 0});
    d.select(4201, 1);
  };
  // opened has already run when this returns, so the checks below see the list entries and the
  // selection it made.
  auto handle = ui.openModeless(Sample(), proc);
  QWidget* d = TopLevel("sample");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->parentWidget(), &main);
  EXPECT_EQ(d->windowTitle(), "Item search");

  // Dialog units scale with the font, so the expected pixels are worked out from the dialog's own
  // font and not written as numbers.
  DialogUnits du(d->font());
  EXPECT_EQ(d->size(), QSize(du.x(260), du.y(216)));
  EXPECT_EQ(Control(d, 1101)->geometry(), du.rect(12, 18, 128, 13));

  auto* edit = Control<QLineEdit>(d, 1101);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "mug");
  EXPECT_EQ(edit->maxLength(), 38);
  EXPECT_EQ(Control<QLineEdit>(d, 1103)->echoMode(), QLineEdit::Password);
  EXPECT_NE(Control<QLineEdit>(d, 1102)->validator(), nullptr);
  EXPECT_NE(Control<QGroupBox>(d, 1600), nullptr);
  EXPECT_NE(Control<QCheckBox>(d, 2800), nullptr);
  EXPECT_TRUE(Control<QRadioButton>(d, 2600)->isChecked());
  EXPECT_EQ(Control<QLabel>(d, 1700)->text(), "Amount & change:");
  // The label shows one ampersand for the doubled one, but text gives back the template's text
  // unchanged.
  EXPECT_EQ(handle->dialog().text(1700), "Amount && change:");
  // The large font is the dialog's font at twice its size, its weight unchanged.
  EXPECT_EQ(Control(d, 1701)->font().pointSizeF(), 2 * d->font().pointSizeF());
  EXPECT_EQ(Control(d, 1701)->font().family(), d->font().family());
  EXPECT_EQ(Control(d, 1701)->font().bold(), d->font().bold());
  // Password characters show as asterisks.
  Control<QLineEdit>(d, 1103)->setText(QStringLiteral("1234"));
  EXPECT_EQ(Control<QLineEdit>(d, 1103)->displayText(), QStringLiteral("****"));
  auto* combo = Control<QComboBox>(d, 4200);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentIndex(), -1);  // adding entries selects none
  EXPECT_EQ(combo->itemText(0), "Dollars");
  EXPECT_EQ(combo->itemText(1), "euro");
  EXPECT_EQ(Control<QListWidget>(d, 4201)->currentRow(), 1);
  // QPlainTextEdit itself separates lines with a bare line feed; the caller still gets the CR LF
  // pair it put in.
  EXPECT_EQ(handle->dialog().text(1104), "Line one\r\nLine two");
  EXPECT_NE(Control<QCalendarWidget>(d, 2409), nullptr);
  EXPECT_FALSE(Control(d, 2400)->isEnabled());
  EXPECT_TRUE(Control(d, 2401)->isHidden());
  EXPECT_TRUE(Control<QPushButton>(d, 1)->isDefault());

  QTest::qWait(1);
  QImage shot = d->grab().toImage();
  EXPECT_TRUE(shot.save(Shots() + "/dialog_sample.png"));
  EXPECT_GT(painted, 0);
  EXPECT_TRUE(proc.changes.empty());  // the procedure's own writes are no changes
}

TEST_F(QtUiTest, TemplateFontFace) {
  DialogTemplate about;
  about.name = "103";
  about.title = "Orvo Client";
  about.font = "Times New Roman";
  about.w = 120;
  about.h = 60;
  about.controls = {{ControlKind::kStatic, -1, "Release 248.02", 10, 10, 100, 10},
                    {ControlKind::kDefaultButton, 1, "OK", 40, 40, 40, 14}};
  Proc proc;
  auto handle = ui.openModeless(about, proc);
  QWidget* d = TopLevel("103");
  ASSERT_NE(d, nullptr);
  // QFontInfo gives the family really in use, where QFont would only repeat the name that was
  // asked for.
  QString family = QFontInfo(d->font()).family();
  EXPECT_NE(family, QFontInfo(QApplication::font()).family()) << family.toStdString();
  EXPECT_EQ(d->font().pointSize(), 8);
  EXPECT_TRUE(d->grab().toImage().save(Shots() + "/dialog_about_font.png"));
}

TEST_F(QtUiTest, ModalAnsweredFromATimer) {
  Proc proc;
  proc.onOpen = [](Dialog& d) { d.focus(1102); };
  WhenModal([](QWidget* d) {
    EXPECT_EQ(d->objectName(), "sample");
    EXPECT_EQ(d->focusWidget(), Control(d, 1102));  // focus set while opening holds
    EXPECT_EQ(d->parentWidget(), nullptr);          // owned by no window
    auto* edit = Control<QLineEdit>(d, 1101);
    // Clearing from code is no change made by the user, so it adds nothing to the eight changes
    // counted below.
    edit->clear();
    QTest::keyClicks(edit, "SMITH");
    QTest::keyClicks(Control(d, 1102), "4.20");  // digits only
    QTest::mouseClick(Control(d, 2800), Qt::LeftButton);
    QTest::mouseClick(Control(d, 2601), Qt::LeftButton);
    EXPECT_FALSE(Control<QRadioButton>(d, 2600)->isChecked());
    QTest::mouseClick(Control(d, 2400), Qt::LeftButton);  // disabled: nothing
    QTest::keyClick(edit, Qt::Key_Return);                // the default button
  });
  EXPECT_EQ(ui.runModal(Sample(), proc, Owner::kNone), 1);
  EXPECT_EQ(proc.got, "SMITH|420|keep");
  // The click on the disabled 2400 leaves no entry, and Return in the edit arrives as the default
  // button's 1.
  EXPECT_EQ(proc.commands, (std::vector<int>{2800, 2601, 1}));
  EXPECT_EQ(proc.changes.size(), 8u);  // five letters, three digits
  EXPECT_EQ(proc.closes, 1);

  // Escape sends 2; a procedure that keeps the dialog open gets its way.
  struct Stubborn : Proc {
    int escapes = 0;
    void command(Dialog& d, int id) override {
      // The first Escape returns without reaching the base class, so nothing ends the dialog; the
      // second goes through and ends it with 2. The counter moves only for id 2, because && stops
      // at the first false part.
      if (id == 2 && ++escapes == 1) return;
      Proc::command(d, id);
    }
  } stubborn;
  WhenModal([](QWidget* d) {
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(ui.runModal(Sample(), stubborn, Owner::kMainWindow), 2);
  EXPECT_EQ(stubborn.escapes, 2);

  // A procedure may end the dialog while it opens.
  Proc quick;
  quick.onOpen = [](Dialog& d) { d.end(7); };
  // No script is needed: end inside opened settles the result, and closed is still called once.
  EXPECT_EQ(ui.runModal(Sample(), quick, Owner::kMainWindow), 7);
  EXPECT_EQ(quick.closes, 1);
}

TEST_F(QtUiTest, OwnerGoingWhileAModalRuns) {
  // On the heap because the timer deletes it while runModal is still in its loop. runModal then
  // has to return 0 and not a button's id, and the host has to report a main window of width 0
  // instead of using a dead pointer.
  auto* owner = new QWidget;
  owner->show();
  ui.setMainWindow(owner);
  Proc proc;
  QTimer::singleShot(0, [owner] { delete owner; });
  EXPECT_EQ(ui.runModal(Sample(), proc, Owner::kMainWindow), 0);
  EXPECT_EQ(ui.mainWindowRect().w, 0);
}

TEST_F(QtUiTest, ModelessIsDrivenWhileOpen) {
  Proc proc;
  DialogTemplate t = Sample();
  t.name = "CashBox";
  auto handle = ui.openModeless(t, proc);
  QWidget* d = TopLevel("CashBox");
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->isModal());
  EXPECT_TRUE(handle->open());

  // A list entry double-clicked sends the list's id; a combo entry chosen is a change.
  auto* list = Control<QListWidget>(d, 4201);
  // The rectangle is in the viewport's coordinates, so the clicks go to the viewport and not to
  // the list itself.
  QRect row = list->visualItemRect(list->item(2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  // The first click has already selected row 2, so the double click adds the command 4201 but no
  // second change.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(handle->dialog().selection(4201), 2);
  QTest::keyClick(Control(d, 4200), Qt::Key_Down);
  EXPECT_EQ(handle->dialog().selection(4200), 0);
  EXPECT_EQ(handle->dialog().text(4200), "Dollars");
  EXPECT_EQ(proc.commands, (std::vector<int>{4201}));
  EXPECT_EQ(proc.changes, (std::vector<int>{4201, 4200}));
  proc.changes.clear();

  handle->dialog().focus(1102);
  QTest::keyClicks(Control(d, 1102), "1234");
  EXPECT_EQ(handle->dialog().text(1102), "1234");
  QTest::mouseClick(Control(d, 1), Qt::LeftButton);
  EXPECT_FALSE(handle->open());
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(proc.got, "mug|1234|");
  EXPECT_EQ(proc.closes, 1);

  // QPointer turns null when the widget is destroyed, which makes it possible to check for that
  // without touching d again.
  QPointer<QWidget> gone(d);
  handle.reset();
  // The widget is deleted through a deferred-delete event, and no event loop is running here to
  // deliver it, so it is sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(proc.closes, 1);

  // Closed by its owner while open: the procedure hears of it once.
  auto second = ui.openModeless(t, proc);
  second.reset();
  EXPECT_EQ(proc.closes, 2);
}

TEST_F(QtUiTest, MessageBoxesPresetOrAnswered) {
  // A preset answer is matched against part of the message text and returned with nothing to
  // click; without it the call would wait here for a button.
  ui.presetAnswer("orvc.cfg", kAnswerOk);
  EXPECT_EQ(ui.messageBox(Owner::kNone, "Data file orvc.cfg not present.", "Fatal error",
                          Buttons::kOk, Icon::kNone),
            kAnswerOk);
  WhenModal([this](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Credit this customer?");
    EXPECT_EQ(box->windowTitle(), "12 Name: Smith");
    EXPECT_EQ(box->parentWidget(), &main);
    box->button(QMessageBox::Cancel)->click();
  });
  EXPECT_EQ(ui.messageBox(Owner::kMainWindow, "Credit this customer?", "12 Name: Smith",
                          Buttons::kOkCancel, Icon::kQuestion),
            kAnswerCancel);
  WhenModal([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click(); });
  EXPECT_EQ(ui.messageBox(Owner::kNone, "Sure?", "Refund", Buttons::kYesNo, Icon::kNone),
            kAnswerNo);
  ASSERT_EQ(ui.messages().size(), 3u);
  EXPECT_EQ(ui.messages()[0].caption, "Fatal error");
  EXPECT_EQ(ui.messages()[1].owner, Owner::kMainWindow);
  EXPECT_EQ(ui.messages()[2].answer, kAnswerNo);
}

TEST_F(QtUiTest, PleaseWaitPaintsAtOnce) {
  {
    auto wait = ui.pleaseWait();
    QWidget* box = TopLevel("817");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &main);
    EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
    auto* text = box->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Please wait..");
    const QImage shot = box->grab().toImage();
    EXPECT_TRUE(shot.save(Shots() + "/please_wait.png"));
    // A black rectangle with a sunken edge, the text over it.
    auto* panel = box->findChild<QFrame*>(QStringLiteral("panel"));
    ASSERT_NE(panel, nullptr);
    const QRect inside = panel->geometry().adjusted(3, 3, -3, -3);
    // Two corners and the middle of the left side are places the text is not expected to reach.
    for (const QPoint at :
         {inside.topLeft(), inside.bottomRight(), QPoint(inside.left(), inside.center().y())})
      EXPECT_EQ(shot.pixelColor(at), QColor(Qt::black)) << at.x() << "," << at.y();
    // Counts light pixels along the middle row; if the text were hidden behind the panel, the row
    // would be black throughout.
    int light = 0;
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (shot.pixelColor(x, inside.center().y()).lightness() > 128) ++light;
    EXPECT_GT(light, 0) << "the text is not seen over the rectangle";
  }
  EXPECT_EQ(TopLevel("817"), nullptr);
}

TEST_F(QtUiTest, SoundsNeverBlockOrFail) {
  // The :/ path looks in the resources built into the program, so the sound is found whatever the
  // working folder is.
  EXPECT_TRUE(QFile::exists(":/sounds/151.wav"));
  for (Wave w : {kWaveRejected, kWaveRemoved, kWaveAdded, kWaveAdded}) ui.play(w);
  QRect r = main.frameGeometry();
  EXPECT_EQ(ui.mainWindowRect().w, r.width());
}

}  // namespace
}  // namespace orvo
