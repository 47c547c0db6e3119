// Builds a QDialog from a dialog template and serves the procedure through it.
#include "platform/ui/qt/qt_dialog.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <algorithm>
#include <cmath>

#include "platform/ui/qt/dialog_units.h"
#include "platform/ui/qt/qt_text.h"

namespace orvo {
namespace {

// A button the shell paints; without a painter it looks like any push button.
class OwnerDrawButton final : public QPushButton {
 public:
  // Only the painter's address is kept, not a copy, so the function it points to must outlive the
  // button.
  OwnerDrawButton(const std::string& dialog, int id, const OwnerDrawPainter* painter,
                  QWidget* parent)
      : QPushButton(parent), dialog_(dialog), id_(id), painter_(painter) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    // Both a null pointer and an empty function count as having no painter; calling an empty
    // std::function would throw.
    if (!painter_ || !*painter_) return QPushButton::paintEvent(e);
    QPainter p(this);
    (*painter_)(dialog_, id_, p, rect(), isDown());
  }

 private:
  std::string dialog_;
  int id_;
  const OwnerDrawPainter* painter_;
};

// Password fields show an asterisk for each character, not the platform's bullet.
class AsteriskStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    // The hint's value is the character code to draw; other hints go on to the proxied style.
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

// Check boxes and radio buttons take a click anywhere in their rectangle, not only on
// their text, as the template's rectangle promises.
template <typename Button>
class WholeRectButton final : public Button {
 public:
  WholeRectButton(const QString& text, QWidget* parent) : Button(text, parent) {}

 protected:
  // Qt asks this whether a mouse position counts as on the button.
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

// Sets a flag for the lifetime of a scope.
class Quiet {
 public:
  // The old value is saved rather than assumed false, so scopes can nest: when setText() trips the
  // length limit of a multi-line edit, the inner Quiet ends with the flag still true for the outer
  // one.
  explicit Quiet(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Quiet() { flag_ = was_; }

 private:
  bool& flag_;
  bool was_;
};

Qt::Alignment AlignmentOf(std::uint32_t style, Qt::Alignment vertical) {
  // Centre is tested first and wins when both style bits are set; with neither, the text is
  // left-aligned.
  if (style & kStyleCentre) return Qt::AlignHCenter | vertical;
  if (style & kStyleRight) return Qt::AlignRight | vertical;
  return Qt::AlignLeft | vertical;
}

bool IsButton(ControlKind k) {
  // Check boxes and radio buttons are left out on purpose: Enter on one of them presses the
  // default button, see keyPressEvent().
  return k == ControlKind::kPushButton || k == ControlKind::kDefaultButton ||
         k == ControlKind::kOwnerDraw;
}

// Where a new entry goes in a sorted list: after its equals, ignoring case.
template <typename TextAt>
int SortedPosition(int count, const QString& text, TextAt textAt) {
  // A linear scan that relies on the entries already being in order. With "Bread", "milk", "Tea"
  // in the list, "MILK" passes the first two and gets position 2.
  int pos = 0;
  while (pos < count && QString::compare(textAt(pos), text, Qt::CaseInsensitive) <= 0) ++pos;
  return pos;
}

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

}  // namespace

QtDialog::QtDialog(const DialogTemplate& tpl, DialogProc& proc, QWidget* parent, bool modal,
                   const OwnerDrawPainter* ownerDraw)
    : QDialog(parent), proc_(proc), name_(tpl.name) {
  setModal(modal);
  build(tpl, ownerDraw);
}

QtDialog::~QtDialog() = default;

void QtDialog::build(const DialogTemplate& tpl, const OwnerDrawPainter* ownerDraw) {
  setObjectName(Q(tpl.name));
  setWindowTitle(Q(tpl.title));
  // CustomizeWindowHint drops the platform's default title bar buttons, so the close box appears
  // only when it is added below.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (!tpl.noCloseBox) flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
  setWindowFlags(flags);
  QFont font = DialogFont(tpl.fontPoints, tpl.font);
  DialogUnits du(font);
  // The smallest desktop the till runs on is 800 x 600: a dialog wider or taller (its frame
  // and title bar counted) takes a smaller font, and every unit with it, until it fits.
  for (qreal points = font.pointSizeF();
       (du.x(tpl.w) > kDialogFitWidth || du.y(tpl.h) > kDialogFitHeight) && points > 5;) {
    // Steps down by half a point, for example 9, 8.5, 8 and so on; the loop stops once the size is
    // 5 or less, and a dialog that still does not fit is then built at that size.
    points -= 0.5;
    font.setPointSizeF(points);
    // The units derive from the font, so they must be rebuilt before the loop tests the size
    // again.
    du = DialogUnits(font);
  }
  // Set before the controls are made, so that they inherit the final font and the size hints read
  // below are measured with it.
  setFont(font);
  setFixedSize(du.x(tpl.w), du.y(tpl.h));

  // A radio group is a run of radio buttons; a group-start style begins a new one.
  QButtonGroup* group = nullptr;
  // A run also starts after any other kind of control, even without the style. Radios 10, 11 and
  // 12 with group-start on 10 and 12 give the groups {10, 11} and {12}; a static between 10 and 11
  // would split those too.
  bool prevRadio = false;
  std::vector<QWidget*> frames;
  for (const Control& c : tpl.controls) {
    bool radio = c.kind == ControlKind::kRadioButton;
    if (radio && (!prevRadio || (c.style & kStyleGroupStart))) {
      group = new QButtonGroup(this);
      group->setExclusive(true);
    }
    prevRadio = radio;
    QWidget* w = make(c, ownerDraw);
    if (!w) continue;
    QRect r = du.rect(c.x, c.y, c.w, c.h);
    // In Windows templates a combo box's height includes its dropped list, so only the position
    // and width are taken and the closed field gets its natural height.
    if (c.kind == ControlKind::kComboBox) r.setHeight(w->sizeHint().height());
    if (c.kind == ControlKind::kPicture) {
      auto* label = static_cast<QLabel*>(w);
      QPixmap pm = label->pixmap();
      if (!pm.isNull()) {
        // A picture is shrunk, never enlarged, and a zero width or height in the template sets no
        // limit in that direction. A 200 x 100 picture in a 100 x 100 rectangle becomes 100 x 50,
        // and the label then takes that size.
        if ((c.w > 0 && pm.width() > r.width()) || (c.h > 0 && pm.height() > r.height())) {
          pm = pm.scaled(r.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
          label->setPixmap(pm);
        }
        r.setSize(pm.size());
      }
    }
    // The template's rectangle may be too small for Qt's calendar, so it grows to the minimum in
    // whichever direction falls short.
    if (c.kind == ControlKind::kCalendar) r.setSize(r.size().expandedTo(w->minimumSizeHint()));
    if (c.style & kStyleLargeFont) {
      // The dialog's font at twice its height and width: the same face and weight.
      QFont big = font;
      // Based on the font after any shrinking above, so the large text keeps its proportion to the
      // rest of the dialog.
      big.setPointSizeF(font.pointSizeF() * 2);
      w->setFont(big);
    }
    w->setGeometry(r);
    // Kept on the widget for addItem(), which has to choose the position itself.
    w->setProperty("sorted", (c.style & kStyleSorted) != 0);
    if (c.style & kStyleDisabled) w->setEnabled(false);
    // An explicit hide survives the showing of the dialog; children not hidden this way appear
    // together with it.
    if (c.style & kStyleHidden) w->setVisible(false);
    // Collected and lowered after the loop, because lower() acts on the siblings that exist when
    // it is called.
    if (c.kind == ControlKind::kGroupBox) frames.push_back(w);
    if (radio && group) {
      group->addButton(static_cast<QRadioButton*>(w), c.id);
      // Lets setChecked() find the group when it has to clear a button.
      radioGroups_[c.id] = group;
    }
    // Controls with a negative id are built and shown but cannot be addressed through the Dialog
    // calls. If an id occurs twice, the later control replaces the earlier one in the map.
    if (c.id >= 0) {
      // focused() reads the id back from this name.
      w->setObjectName(QString::number(c.id));
      controls_[c.id] = Entry{c.kind, w};
    }
    if (c.kind == ControlKind::kDefaultButton) defaultButton_ = c.id;
  }
  // Frames lie under the controls they surround.
  for (QWidget* f : frames) f->lower();
}

// Creates the widget as a child of the dialog, which owns it, and connects its signals to
// command() or changed() with the id captured by value. Geometry and general styles are left to
// build(), which skips a null result.
QWidget* QtDialog::make(const Control& c, const OwnerDrawPainter* ownerDraw) {
  const int id = c.id;
  const QString text = Q(c.text);
  switch (c.kind) {
    case ControlKind::kStatic: {
      auto* l = new QLabel(WithoutPrefix(text), this);
      // Stripping the prefix loses information, so the original is kept for text(): "R&&D" is
      // shown as "R&D" but reads back as "R&&D".
      l->setProperty("rawText", text);
      l->setWordWrap(true);
      l->setAlignment(AlignmentOf(c.style, Qt::AlignTop));
      return l;
    }
    case ControlKind::kGroupBox:
      return new QGroupBox(text, this);
    case ControlKind::kEdit: {
      auto* e = new QLineEdit(text, this);
      if (c.limit > 0) e->setMaxLength(c.limit);
      // The pattern also matches an empty text, so the field can be cleared.
      if (c.style & kStyleNumber)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
      if (c.style & kStylePassword) {
        // QWidget::setStyle() does not take ownership, hence the explicit parent.
        auto* style = new AsteriskStyle;
        style->setParent(e);  // goes with the field
        e->setStyle(style);
        e->setEchoMode(QLineEdit::Password);
      }
      e->setReadOnly(c.style & kStyleReadOnly);
      e->setAlignment(AlignmentOf(c.style, Qt::AlignVCenter));
      // textEdited is emitted for the user's edits only, not for setText().
      QObject::connect(e, &QLineEdit::textEdited, this, [this, id] { changed(id); });
      return e;
    }
    case ControlKind::kMultiEdit: {
      auto* e = new QPlainTextEdit(this);
      // The widget works with bare line feeds; text() turns them back into CR LF pairs.
      e->setPlainText(QString(text).replace("\r\n", "\n"));
      e->setReadOnly(c.style & kStyleReadOnly);
      e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      const int limit = c.limit;
      // Unlike textEdited, this signal also fires when the program sets the text, so changed()
      // relies on quiet_ to tell the two apart.
      QObject::connect(e, &QPlainTextEdit::textChanged, this, [this, e, id, limit] {
        // QPlainTextEdit has no maximum length of its own, so the excess is cut off afterwards. A
        // line break counts as one character here. Setting the cut text enters this handler again,
        // now within the limit, and quiet_ keeps that inner change from the procedure. The cursor
        // must be moved because setPlainText() puts it at the start.
        if (limit > 0 && e->toPlainText().size() > limit) {
          Quiet q(quiet_);
          QString cut = e->toPlainText().left(limit);
          e->setPlainText(cut);
          e->moveCursor(QTextCursor::End);
          return;
        }
        changed(id);
      });
      return e;
    }
    case ControlKind::kPushButton:
    case ControlKind::kDefaultButton:
    case ControlKind::kOwnerDraw: {
      QPushButton* b = c.kind == ControlKind::kOwnerDraw
                           ? new OwnerDrawButton(name_, id, ownerDraw, this)
                           : new QPushButton(this);
      b->setText(text);
      // Push buttons in a QDialog are auto-default unless told otherwise, which would let the
      // default button follow the focus; here keyPressEvent() decides what Enter presses.
      b->setAutoDefault(false);
      b->setDefault(c.kind == ControlKind::kDefaultButton);
      QObject::connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
      return b;
    }
    case ControlKind::kCheckBox: {
      auto* b = new WholeRectButton<QCheckBox>(text, this);
      // clicked does not fire on setChecked(), so a procedure setting the box gets no command
      // back.
      QObject::connect(b, &QCheckBox::clicked, this, [this, id] { command(id); });
      return b;
    }
    case ControlKind::kRadioButton: {
      auto* b = new WholeRectButton<QRadioButton>(text, this);
      b->setAutoExclusive(false);  // its QButtonGroup keeps the group exclusive
      QObject::connect(b, &QRadioButton::clicked, this, [this, id] { command(id); });
      return b;
    }
    case ControlKind::kComboBox: {
      auto* b = new QComboBox(this);
      // activated reports a choice by the user, not setCurrentIndex(), and fires even when the
      // same entry is chosen again.
      QObject::connect(b, &QComboBox::activated, this, [this, id] { changed(id); });
      return b;
    }
    case ControlKind::kListBox: {
      auto* l = new QListWidget(this);
      l->setSelectionMode(QAbstractItemView::SingleSelection);
      // This fires for changes made by the program as well; those are dropped in changed() while
      // quiet_ is set.
      QObject::connect(l, &QListWidget::currentRowChanged, this, [this, id] { changed(id); });
      QObject::connect(l, &QListWidget::itemDoubleClicked, this, [this, id] { command(id); });
      return l;
    }
    case ControlKind::kCalendar: {
      auto* cal = new QCalendarWidget(this);
      cal->setGridVisible(false);
      cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
      QObject::connect(cal, &QCalendarWidget::selectionChanged, this, [this, id] { changed(id); });
      return cal;
    }
    case ControlKind::kPicture: {
      auto* l = new QLabel(this);
      l->setProperty("rawText", text);
      // A bare number names one of the till's icons, as resource ids did.
      bool isId = false;
      // Only the success flag matters: "42" loads :/icons/42.png, while any other text is used as
      // a file path. A picture that cannot be loaded leaves the label empty.
      text.toInt(&isId);
      QPixmap pm(isId ? QStringLiteral(":/icons/%1.png").arg(text) : text);
      if (!pm.isNull()) l->setPixmap(pm);
      return l;
    }
  }
  return nullptr;
}

// Returns null for an unknown id, which callers treat as nothing to do. The map is filled in
// build() and not altered later, so the pointer stays good for the dialog's lifetime.
const QtDialog::Entry* QtDialog::find(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

QWidget* QtDialog::control(int id) const {
  const Entry* e = find(id);
  return e ? e->widget : nullptr;
}

void QtDialog::command(int id) {
  // quiet_ is not consulted here, unlike in changed(): a command is passed on until the dialog has
  // ended or been detached.
  if (ended_ || detached_) return;
  proc_.command(*this, id);
}

void QtDialog::changed(int id) {
  if (!live()) return;
  proc_.changed(*this, id);
}

// ---- Dialog ---------------------------------------------------------------------------

std::string QtDialog::text(int id) const {
  const Entry* e = find(id);
  if (!e) return {};
  QWidget* w = e->widget;
  switch (e->kind) {
    case ControlKind::kStatic:
    case ControlKind::kPicture:
      return U(w->property("rawText").toString());
    case ControlKind::kGroupBox:
      return U(static_cast<QGroupBox*>(w)->title());
    case ControlKind::kEdit:
      return U(static_cast<QLineEdit*>(w)->text());
    case ControlKind::kMultiEdit:
      return U(static_cast<QPlainTextEdit*>(w)->toPlainText().replace("\n", "\r\n"));
    case ControlKind::kComboBox:
      return U(static_cast<QComboBox*>(w)->currentText());
    case ControlKind::kListBox: {
      // Without a current entry this is null and the text is empty.
      auto* item = static_cast<QListWidget*>(w)->currentItem();
      return item ? U(item->text()) : std::string();
    }
    case ControlKind::kCalendar:
      return U(static_cast<QCalendarWidget*>(w)->selectedDate().toString("dd/MM/yyyy"));
    // The remaining kinds are all buttons, check boxes and radio buttons included. A new control
    // kind that is not a QAbstractButton needs its own case here and in setText(), or this cast is
    // invalid.
    default:
      return U(static_cast<QAbstractButton*>(w)->text());
  }
}

void QtDialog::setText(int id, std::string_view utf8) {
  const Entry* e = find(id);
  if (!e) return;
  // Setting a multi-line edit emits textChanged; without this the procedure would be told of its
  // own change and could call itself endlessly.
  Quiet q(quiet_);
  QWidget* w = e->widget;
  QString t = Q(utf8);
  switch (e->kind) {
    case ControlKind::kStatic: {
      auto* l = static_cast<QLabel*>(w);
      l->setProperty("rawText", t);
      l->setText(WithoutPrefix(t));
      break;
    }
    case ControlKind::kPicture: {
      auto* l = static_cast<QLabel*>(w);
      l->setProperty("rawText", t);
      l->setPixmap(QPixmap(t));
      break;
    }
    case ControlKind::kGroupBox:
      static_cast<QGroupBox*>(w)->setTitle(t);
      break;
    case ControlKind::kEdit: {
      auto* edit = static_cast<QLineEdit*>(w);
      // A procedure rewriting what is being typed (capitals) keeps the cursor where it was.
      const bool sameLength = edit->text().size() == t.size();
      // Read before setText(), which moves the cursor to the end. Turning "abc" into "ABC" with
      // the cursor at 1 leaves it at 1; a text of another length leaves it at the end.
      const int cursor = edit->cursorPosition();
      edit->setText(t);
      if (sameLength) edit->setCursorPosition(cursor);
      break;
    }
    case ControlKind::kMultiEdit:
      static_cast<QPlainTextEdit*>(w)->setPlainText(t.replace("\r\n", "\n"));
      break;
    case ControlKind::kComboBox: {
      // A drop-down list shows only its entries: pick the one with this text.
      auto* b = static_cast<QComboBox*>(w);
      // findText() gives -1 when no entry matches, which leaves the box with nothing selected.
      b->setCurrentIndex(b->findText(t));
      break;
    }
    case ControlKind::kListBox:
    case ControlKind::kCalendar:
      break;
    default:
      static_cast<QAbstractButton*>(w)->setText(t);
  }
}

bool QtDialog::checked(int id) const {
  const Entry* e = find(id);
  if (!e || (e->kind != ControlKind::kCheckBox && e->kind != ControlKind::kRadioButton))
    return false;
  return static_cast<QAbstractButton*>(e->widget)->isChecked();
}

void QtDialog::setChecked(int id, bool on) {
  const Entry* e = find(id);
  if (!e || (e->kind != ControlKind::kCheckBox && e->kind != ControlKind::kRadioButton)) return;
  Quiet q(quiet_);
  auto* b = static_cast<QAbstractButton*>(e->widget);
  auto g = radioGroups_.find(id);
  // Only clearing needs this detour. When a button is switched on, its exclusive group unchecks
  // the others by itself.
  if (!on && g != radioGroups_.end()) {
    // An exclusive group refuses to have none checked; let go of it for this.
    g->second->setExclusive(false);
    b->setChecked(false);
    g->second->setExclusive(true);
    return;
  }
  b->setChecked(on);
}

void QtDialog::addItem(int id, std::string_view utf8) {
  const Entry* e = find(id);
  if (!e) return;
  Quiet q(quiet_);
  QString t = Q(utf8);
  bool sorted = e->widget->property("sorted").toBool();
  if (e->kind == ControlKind::kComboBox) {
    auto* b = static_cast<QComboBox*>(e->widget);
    // QComboBox selects the first entry added to an empty box, so the earlier selection is noted
    // and put back.
    int keep = b->currentIndex();  // adding never selects, as a list box would not
    int pos =
        sorted ? SortedPosition(b->count(), t, [b](int i) { return b->itemText(i); }) : b->count();
    b->insertItem(pos, t);
    // The selection follows its entry, not its number: with entry 1 selected, inserting at 0 makes
    // it 2, while inserting at 3 leaves it 1. With none selected it stays -1.
    b->setCurrentIndex(keep < 0 ? -1 : (pos <= keep ? keep + 1 : keep));
  } else if (e->kind == ControlKind::kListBox) {
    auto* l = static_cast<QListWidget*>(e->widget);
    int pos = sorted ? SortedPosition(l->count(), t, [l](int i) { return l->item(i)->text(); })
                     : l->count();
    l->insertItem(pos, t);
  }
}

void QtDialog::clearItems(int id) {
  const Entry* e = find(id);
  if (!e) return;
  Quiet q(quiet_);
  if (e->kind == ControlKind::kComboBox) static_cast<QComboBox*>(e->widget)->clear();
  if (e->kind == ControlKind::kListBox) static_cast<QListWidget*>(e->widget)->clear();
}

int QtDialog::itemCount(int id) const {
  const Entry* e = find(id);
  if (!e) return 0;
  if (e->kind == ControlKind::kComboBox) return static_cast<QComboBox*>(e->widget)->count();
  if (e->kind == ControlKind::kListBox) return static_cast<QListWidget*>(e->widget)->count();
  return 0;
}

std::string QtDialog::itemText(int id, int index) const {
  // itemCount() is 0 for an unknown id or a control without entries, so past this test the entry
  // exists and is a combo or list box.
  if (index < 0 || index >= itemCount(id)) return {};
  const Entry* e = find(id);
  if (e->kind == ControlKind::kComboBox)
    return U(static_cast<QComboBox*>(e->widget)->itemText(index));
  return U(static_cast<QListWidget*>(e->widget)->item(index)->text());
}

int QtDialog::selection(int id) const {
  const Entry* e = find(id);
  if (!e) return -1;
  if (e->kind == ControlKind::kComboBox) return static_cast<QComboBox*>(e->widget)->currentIndex();
  if (e->kind == ControlKind::kListBox) return static_cast<QListWidget*>(e->widget)->currentRow();
  return -1;
}

void QtDialog::select(int id, int index) {
  const Entry* e = find(id);
  if (!e) return;
  Quiet q(quiet_);
  // An index out of range clears the selection instead of being ignored.
  if (index < 0 || index >= itemCount(id)) index = -1;
  if (e->kind == ControlKind::kComboBox) static_cast<QComboBox*>(e->widget)->setCurrentIndex(index);
  if (e->kind == ControlKind::kListBox) {
    auto* l = static_cast<QListWidget*>(e->widget);
    l->setCurrentRow(index);
    if (index < 0) l->clearSelection();
  }
}

void QtDialog::enable(int id, bool on) {
  if (const Entry* e = find(id)) e->widget->setEnabled(on);
}

void QtDialog::show(int id, bool on) {
  if (const Entry* e = find(id)) e->widget->setVisible(on);
}

void QtDialog::focus(int id) {
  const Entry* e = find(id);
  if (!e) return;
  // Remembered because a procedure may set the focus before the dialog is shown; showEvent()
  // applies it then, and focused() reports it meanwhile.
  wantedFocus_ = id;
  e->widget->setFocus(Qt::OtherFocusReason);
  // The keyboard follows the active window: a field of a window that is not active (a
  // modeless dialog after a click on the main window) would not get the typed keys.
  if (isVisible() && !isActiveWindow()) {
    raise();
    activateWindow();
  }
}

int QtDialog::focused() const {
  // The focus may sit on an inner part of a control, such as the calendar's table, so this climbs
  // to the direct child of the dialog. Requiring that parent keeps an inner widget with a numeric
  // name from being taken for a control.
  for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
    bool ok = false;
    int id = w->objectName().toInt(&ok);
    if (ok && w->parentWidget() == this && find(id)) return id;
  }
  // Before showing, the wanted control stands in for the focused one; once visible, focus outside
  // the known controls gives -1.
  return isVisible() ? -1 : wantedFocus_;
}

void QtDialog::setTitle(std::string_view title) { setWindowTitle(Q(title)); }

void QtDialog::setBackground(int id, Rgb colour) {
  const Entry* e = find(id);
  if (!e) return;
  QPalette p = e->widget->palette();
  // Different widgets fill from different roles: edits and lists from Base, labels from Window,
  // buttons from Button. Auto-fill is needed because a label does not paint its background
  // otherwise.
  p.setColor(QPalette::Base, ToQColor(colour));
  p.setColor(QPalette::Window, ToQColor(colour));
  p.setColor(QPalette::Button, ToQColor(colour));
  e->widget->setPalette(p);
  e->widget->setAutoFillBackground(true);
}

void QtDialog::setTextColour(int id, Rgb colour) {
  const Entry* e = find(id);
  if (!e) return;
  QPalette p = e->widget->palette();
  for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    p.setColor(role, ToQColor(colour));
  e->widget->setPalette(p);
}

void QtDialog::selectAll(int id) {
  const Entry* e = find(id);
  if (!e) return;
  if (e->kind == ControlKind::kEdit) static_cast<QLineEdit*>(e->widget)->selectAll();
  if (e->kind == ControlKind::kMultiEdit) static_cast<QPlainTextEdit*>(e->widget)->selectAll();
}

void QtDialog::end(int result) {
  if (ended_) return;
  // Set before done(), so that signals raised while the dialog closes no longer reach the
  // procedure and a second end() does nothing. Only a modeless dialog reports closed from here.
  ended_ = true;
  QDialog::done(result);
  if (!isModal()) finish();
}

void QtDialog::finish() {
  if (closedCalled_) return;
  // Set before the call, so closed() cannot be repeated if the procedure leads back here. ended_
  // is set too, for a dialog that goes without end().
  closedCalled_ = true;
  ended_ = true;
  if (!detached_) proc_.closed(*this);
}

// The qualifier is essential: a plain move(x, y) would call this function again without end.
void QtDialog::move(int x, int y) { QWidget::move(x, y); }
// The frame is included, so this is larger than the client width wherever the window has borders.
int QtDialog::width() const { return frameGeometry().width(); }
int QtDialog::height() const { return frameGeometry().height(); }

// ---- keys ------------------------------------------------------------------------------

void QtDialog::keyPressEvent(QKeyEvent* e) {
  // Enter on the numeric keypad carries KeypadModifier, so that one is let through; combinations
  // with Shift, Ctrl or Alt go to Qt.
  if (e->modifiers() & ~Qt::KeypadModifier) return QDialog::keyPressEvent(e);
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Enter presses the focused push button, else the default one (1 without one).
    int id = defaultButton_;
    int f = focused();
    // With the focus on an edit or check box the default button's id stays. A result of -1 from
    // focused() finds nothing, since negative ids are not stored.
    if (const Entry* fe = find(f); fe && IsButton(fe->kind) && fe->widget->isEnabled()) id = f;
    command(id);
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    reject();
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Escape and the close box send Cancel to the procedure, which decides.
void QtDialog::reject() {
  // Once the procedure is out of play, Qt's own reject() must run, or the window could not be
  // closed. Before that the dialog stays open unless the procedure ends it on command 2.
  if (detached_ || ended_) return QDialog::reject();
  command(2);
}

void QtDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Done after the base class, which may set a focus of its own. With no wish recorded, -1 finds
  // no control and Qt's choice stands.
  if (const Entry* f = find(wantedFocus_)) f->widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace orvo
