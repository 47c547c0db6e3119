// The Qt dialog host.
#include "platform/ui/qt/qt_ui.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <algorithm>

#include "platform/ui/qt/please_wait_box.h"
#include "platform/ui/qt/qt_text.h"
#include "platform/ui/qt/wave_player.h"

namespace orvo {
namespace {

// Serves the Ui interface with Qt widgets: a template and its procedure become a QtDialog, run by
// exec() or shown over the main window, and message boxes return the Answer codes. For both kinds
// of dialog the procedure's opened() runs before anything is shown, and a dialog it has ended
// stays hidden. Widgets that a parent may delete early are held in QPointer, which then turns
// null. The main window serves as parent and may itself be null.
constexpr std::size_t kKeptMessages = 100;

class QtModeless final : public Modeless {
 public:
  explicit QtModeless(QtDialog* d) : d_(d) {}
  ~QtModeless() override {
    if (!d_) return;
    close();
    d_->detach();
    d_->hide();
    d_->deleteLater();  // we may be inside one of its own signals
  }
  bool open() const override { return d_ && !d_->ended(); }
  Dialog& dialog() override { return *d_; }
  // Returns early for a dialog that is gone or has ended, so the destructor can call it without
  // asking first.
  void close() override {
    if (!d_ || d_->ended()) return;
    d_->hide();
    d_->finish();
  }

 private:
  // Null once Qt has deleted the dialog along with its parent. open() is then false, but dialog()
  // dereferences this and needs a living dialog.
  QPointer<QtDialog> d_;
};

class QtPleaseWait final : public PleaseWait {
 public:
  explicit QtPleaseWait(QWidget* owner) : box_(new PleaseWaitBox(owner)) { box_->showNow(); }
  // data() is null if the owner has already deleted the box, and deleting null does nothing.
  ~QtPleaseWait() override { delete box_.data(); }

 private:
  QPointer<PleaseWaitBox> box_;
};

QMessageBox::StandardButtons ButtonsOf(Buttons b) {
  switch (b) {
    case Buttons::kOkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::kYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case Buttons::kYesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::kOk:
      break;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(Icon i) {
  switch (i) {
    case Icon::kInformation:
      return QMessageBox::Information;
    case Icon::kWarning:
      return QMessageBox::Warning;
    case Icon::kError:
      return QMessageBox::Critical;
    case Icon::kQuestion:
      return QMessageBox::Question;
    case Icon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

int AnswerOf(int standardButton) {
  switch (standardButton) {
    case QMessageBox::Cancel:
      return kAnswerCancel;
    case QMessageBox::Yes:
      return kAnswerYes;
    case QMessageBox::No:
      return kAnswerNo;
    default:
      return kAnswerOk;
  }
}

}  // namespace

QtUi::QtUi() : waves_(std::make_unique<WavePlayer>()) {}
QtUi::~QtUi() = default;

// kDialog looks for the active modal widget first, so a box raised from a nested dialog lies over
// that dialog, then for the active window, then the main window. kNone gives null, a box without a
// parent.
QWidget* QtUi::ownerWidget(Owner owner) const {
  switch (owner) {
    case Owner::kMainWindow:
      return main_;
    case Owner::kDialog:
      if (QWidget* m = QApplication::activeModalWidget()) return m;
      if (QWidget* a = QApplication::activeWindow()) return a;
      return main_;
    case Owner::kNone:
      break;
  }
  return nullptr;
}

int QtUi::runModal(const DialogTemplate& tpl, DialogProc& proc, Owner owner) {
  // On the heap: should its owner go while it runs, the owner takes it along.
  QPointer<QtDialog> d = new QtDialog(tpl, proc, ownerWidget(owner), true, &ownerDraw_);
  proc.opened(*d);
  // opened() runs the procedure's code, and the dialog may be gone afterwards; there is no result
  // to read then, so 0 stands in.
  if (!d) return 0;
  // A dialog ended within opened() is never shown; its result is taken as it is.
  int result = d->ended() ? d->result() : d->exec();
  // exec() runs an event loop in which the owner may delete the dialog, hence the second test
  // before it is touched.
  if (d) {
    d->finish();
    delete d.data();
  }
  return result;
}

std::unique_ptr<Modeless> QtUi::openModeless(const DialogTemplate& tpl, DialogProc& proc) {
  auto* d = new QtDialog(tpl, proc, main_, false, &ownerDraw_);
  d->setEnabled(true);  // usable even over a disabled main window (the printout's Cancel)
  // Wrapped before opened() runs, so an exception thrown there still disposes of the dialog.
  auto handle = std::make_unique<QtModeless>(d);
  proc.opened(*d);
  // When opened() has ended the dialog, the caller still gets a handle, one whose open() is false.
  if (!d->ended()) {
    // A modeless dialog opens active, with the keyboard, as the cashier expects to type
    // into it at once.
    d->QDialog::show();
    d->raise();
    d->activateWindow();
  }
  return handle;
}

void QtUi::presetAnswer(std::string match, int answer) {
  presets_.emplace_back(std::move(match), answer);
}

int QtUi::messageBox(Owner owner, std::string_view text, std::string_view caption, Buttons buttons,
                     Icon icon) {
  int answer = 0;
  // The earliest matching preset wins and is used up. With ("Delete", 6) and ("Del", 7) queued, a
  // first box "Delete item?" answers 6 and a second one 7.
  auto preset = std::find_if(presets_.begin(), presets_.end(), [&](const auto& p) {
    return text.find(p.first) != std::string_view::npos ||
           caption.find(p.first) != std::string_view::npos;
  });
  if (preset != presets_.end()) {
    answer = preset->second;
    presets_.erase(preset);
  } else {
    QMessageBox box(IconOf(icon), Q(caption), Q(text), ButtonsOf(buttons), ownerWidget(owner));
    box.setObjectName(QStringLiteral("messageBox"));
    if (buttons == Buttons::kOk || buttons == Buttons::kOkCancel)
      box.setDefaultButton(QMessageBox::Ok);
    else
      box.setDefaultButton(QMessageBox::Yes);
    answer = AnswerOf(box.exec());
  }
  // Entered once the answer is known, so a box raised while another is still up is listed before
  // it. The 101st entry pushes out the oldest.
  messages_.push_back({owner, std::string(text), std::string(caption), buttons, answer});
  if (messages_.size() > kKeptMessages) messages_.pop_front();
  return answer;
}

std::unique_ptr<PleaseWait> QtUi::pleaseWait() { return std::make_unique<QtPleaseWait>(main_); }

void QtUi::play(Wave wave) { waves_->play(wave); }

std::string QtUi::chooseFile(std::string_view title, std::string_view filter) {
  return U(QFileDialog::getOpenFileName(main_, Q(title), QString(), Q(filter)));
}

Ui::Rect QtUi::mainWindowRect() const {
  if (!main_) return {};
  // The frame counts the title bar and borders, which geometry() would leave out.
  QRect r = main_->frameGeometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

void QtUi::setMainWindowEnabled(bool on) {
  if (!main_) return;
  main_->setEnabled(on);
  // Disabling a window disables the dialogs it owns too; the one modeless dialog must stay
  // usable, as it is the way to stop the job.
  if (!on) {
    // Must follow the disabling above, which would otherwise reach these dialogs again. Hidden and
    // modal ones are left as they are.
    for (QDialog* d : main_->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
      if (d->isVisible() && !d->isModal()) d->setEnabled(true);
    }
  }
}

// AllEvents includes user input, so a click on Cancel is delivered here and dialog procedures can
// run inside this call.
void QtUi::processPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace orvo
