// The totals dialogs: one layout, three captions and button rows.
#include "tillaccounts/till_dialogs.h"

#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace orvo {
namespace {

using K = ControlKind;
constexpr std::uint32_t kFigure = kStyleReadOnly | kStyleRight;

enum class Kind { kSummary, kReconciliation, kCloseout };

// Builds the one layout behind all three dialogs. The kind decides only the name, title, height,
// reset note and buttons; the figure fields have the same ids in each, which is what lets
// ShowFigures fill any of them.
DialogTemplate MakeTotals(Kind kind) {
  DialogTemplate t;
  const bool withReset = kind != Kind::kSummary;
  t.w = 262;
  // The 12 extra units hold the reset note and match the move of the buttons from 132 to 144. The
  // buttons are 14 high, so they end at 146 of 148 or at 158 of 160; change these numbers
  // together.
  t.h = withReset ? 160 : 148;
  switch (kind) {
    case Kind::kSummary:
      t.name = "STATUS";
      t.title = "Terminal Summary";
      break;
    case Kind::kReconciliation:
      t.name = "809";
      t.title = "Till reconciliation";
      break;
    case Kind::kCloseout:
      t.name = "810";
      t.title = "Till closeout";
      break;
  }
  // Cash on the left, cheques and cards on the right, the till total below them.
  struct Row {
    const char* label;
    int id;
  };
  const Row cashRows[] = {{"Initial till", totals::kInitialTill},
                          {"Cash", totals::kCash},
                          {"Cash refunds", totals::kCashRefunds},
                          {"Petty cash", totals::kPettyCash},
                          {"Total cash", totals::kTotalCash}};
  const Row otherRows[] = {{"Ch", totals::kCheque},
                           {"Ch refunds", totals::kChequeRefunds},
                           {"EFT", totals::kEft},
                           {"EFT refunds", totals::kEftRefunds}};
  // Rows are 17 units apart, so the five cash fields start at 10, 27, 44, 61 and 78 and the last
  // ends at 91, above the note at 100. The four fields on the right end at 74, just above the
  // group box at 76. Another row in either column would overlap what is below it.
  int y = 10;
  for (const Row& r : cashRows) {
    t.controls.push_back({K::kStatic, -1, r.label, 10, y + 2, 56, 10});
    t.controls.push_back({K::kEdit, r.id, "", 66, y, 62, 13, kFigure});
    y += 17;
  }
  y = 10;
  for (const Row& r : otherRows) {
    t.controls.push_back({K::kStatic, -1, r.label, 142, y + 2, 46, 10});
    t.controls.push_back({K::kEdit, r.id, "", 190, y, 62, 13, kFigure});
    y += 17;
  }
  t.controls.push_back({K::kGroupBox, -1, "Till total", 142, 76, 110, 28});
  t.controls.push_back({K::kEdit, totals::kTillTotal, "", 150, 87, 94, 13, kFigure});
  t.controls.push_back({K::kStatic, -1, kFiguresNote, 10, 100, 124, 28});
  int buttonsY = 132;
  if (withReset) {
    t.controls.push_back({K::kStatic, -1, kResetNote, 10, 130, 242, 10});
    buttonsY = 144;
  }
  // The ids carry meaning: RunTillCloseoutDialog takes a result of 1 as closing the till, and
  // CloseoutProc ends the dialog with the id of button 1 or 2.
  if (kind == Kind::kCloseout) {
    t.controls.push_back({K::kDefaultButton, 1, "Close and log off", 10, buttonsY, 76, 14});
    t.controls.push_back({K::kPushButton, totals::kPrintCloseAndLogOff, "Print, close and log off",
                          92, buttonsY, 96, 14});
    t.controls.push_back({K::kPushButton, 2, "Cancel", 194, buttonsY, 58, 14});
  } else {
    t.controls.push_back({K::kDefaultButton, 1, "Finish", 194, buttonsY, 58, 14});
  }
  return t;
}

// Fields are matched by id, so the order of the table does not matter. Petty cash is the only
// figure whose sign depends on the dialog.
void ShowFigures(Dialog& d, const TillFigures& f, PettyCashSign sign) {
  const std::pair<int, double> fields[] = {
      {totals::kInitialTill, f.initialTill},     {totals::kCash, f.cash},
      {totals::kCashRefunds, f.cashRefunds},     {totals::kPettyCash, PettyCashShown(f, sign)},
      {totals::kTotalCash, f.totalCash},         {totals::kCheque, f.cheque},
      {totals::kChequeRefunds, f.chequeRefunds}, {totals::kEft, f.eft},
      {totals::kEftRefunds, f.eftRefunds},       {totals::kTillTotal, f.tillTotal},
  };
  for (const auto& [id, value] : fields) d.setText(id, FigureText(value));
}

// Keeps its own copy of the figures, so the dialog shows them as they were when it was made. An
// empty caption leaves the template's title in place.
class FiguresProc : public DialogProc {
 public:
  FiguresProc(const TillFigures& f, PettyCashSign sign, std::string caption = {})
      : f_(f), sign_(sign), caption_(std::move(caption)) {}
  void opened(Dialog& d) override {
    if (!caption_.empty()) d.setTitle(caption_);
    ShowFigures(d, f_, sign_);
  }

 private:
  TillFigures f_;
  PettyCashSign sign_;
  std::string caption_;
};

// Adds the closeout's buttons to the figures. Both ways of closing end the dialog with 1, so the
// caller cannot tell from the result whether the page was printed.
class CloseoutProc final : public FiguresProc {
 public:
  CloseoutProc(const TillFigures& f, const std::function<bool()>& printPage)
      : FiguresProc(f, PettyCashSign::kNegated), printPage_(printPage) {}
  void command(Dialog& d, int id) override {
    // The id itself becomes the result of the modal run.
    if (id == 1 || id == 2) {
      d.end(id);
    } else if (id == totals::kPrintCloseAndLogOff) {
      // A cancelled print dialog keeps the closeout open.
      if (printPage_ && printPage_()) d.end(1);
    }
  }

 private:
  // A reference, not a copy: the callable must outlive this object. RunTillCloseoutDialog keeps to
  // that, as its parameter outlasts the local proc. An empty callable is allowed; the print button
  // then leaves the dialog open.
  const std::function<bool()>& printPage_;
};

}  // namespace

const DialogTemplate& TerminalSummaryTemplate() {
  // Built on the first call and kept, so the returned reference stays valid afterwards.
  static const DialogTemplate t = MakeTotals(Kind::kSummary);
  return t;
}
const DialogTemplate& TillReconciliationTemplate() {
  static const DialogTemplate t = MakeTotals(Kind::kReconciliation);
  return t;
}
const DialogTemplate& TillCloseoutTemplate() {
  static const DialogTemplate t = MakeTotals(Kind::kCloseout);
  return t;
}

// Heading "Corner Shop" and computer "TILL2" give "Corner Shop  Terminal Summary: TILL2", with two
// blanks after the heading.
std::string TerminalSummaryCaption(std::string_view heading, std::string_view computerName) {
  std::string caption(heading);
  caption += "  Terminal Summary: ";
  caption += computerName;
  return caption;
}

void ShowTerminalSummary(Ui& ui, const TillFigures& f, std::string_view heading,
                         std::string_view computerName) {
  // This caption is never empty because of its fixed middle part, so it always replaces the
  // template's title.
  FiguresProc proc(f, PettyCashSign::kPositive, TerminalSummaryCaption(heading, computerName));
  ui.runModal(TerminalSummaryTemplate(), proc);
}

void ShowTillReconciliation(Ui& ui, const TillFigures& f) {
  FiguresProc proc(f, PettyCashSign::kNegated);
  ui.runModal(TillReconciliationTemplate(), proc);
}

CloseoutChoice RunTillCloseoutDialog(Ui& ui, const TillFigures& f,
                                     const std::function<bool()>& printPage) {
  CloseoutProc proc(f, printPage);
  // Every result other than 1 counts as cancelled, so the till is closed only on an explicit
  // choice.
  return ui.runModal(TillCloseoutTemplate(), proc) == 1 ? CloseoutChoice::kClose
                                                        : CloseoutChoice::kCancelled;
}

}  // namespace orvo
