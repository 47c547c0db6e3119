// The receipt printer settings dialog.
#include "printing/printer_settings_dialog.h"

#include <string>
#include <system_error>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "printing/logo_files.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {

namespace {

// Check boxes 2801-2807 and the option longs they store 2 or 0 in.
struct FlagBox {
  int id;
  int option;
};
// "Omit print confirm" is not in this table because its option is stored the other way round, with
// 0 for a ticked box.
constexpr FlagBox kFlagBoxes[] = {
    {pprs::kTwoCopies, kOptTwoCopies},       {pprs::kKitchenCopy, kOptKitchenCopy},
    {pprs::kCentred, kOptReceiptCentred},    {pprs::kBarcode, kOptReceiptBarcode},
    {pprs::kLogo, kOptReceiptLogo},          {pprs::kExclusive, kOptExclusiveTax},
    {pprs::kTenPoint, kOptSmallReceiptFont},
};

// An entry's position is the number stored in kOptAutoReceipt, 2 for "Invoice 1" for instance, so
// reordering the list would change what saved settings mean.
constexpr const char* kAutoDocuments[] = {"None", "Till receipt", "Invoice 1", "Custom invoice",
                                          "Custom receipt"};

std::vector<PrinterInfo> Enumerate(Terminal& t) {
  // A Terminal without a printer service is treated as a failed enumeration and gives the same
  // message. A successful but empty list is returned without one.
  Result<std::vector<PrinterInfo>> list =
      t.sys.printers ? t.sys.printers->enumerate()
                     : Result<std::vector<PrinterInfo>>(Status::NotFound("no printers"));
  if (list.ok()) return *list;
  t.sys.ui->messageBox(Owner::kDialog, "Unable to get printers", "Problem");
  return {};
}

DialogTemplate MakeTemplate() {
  using K = ControlKind;
  DialogTemplate tpl;
  tpl.name = "pprs";
  tpl.title = "Receipt printer";
  tpl.w = 384;
  tpl.h = 218;
  tpl.controls = {
      Ctl(K::kStatic, -1, "Printer", 8, 10, 50, 9),
      Ctl(K::kComboBox, pprs::kPrinter, "", 64, 8, 312, 80, kStyleVScroll),
      Ctl(K::kStatic, -1, "Auto receipt", 8, 28, 50, 9),
      Ctl(K::kComboBox, pprs::kAutoReceipt, "", 64, 26, 120, 70),
      Ctl(K::kCheckBox, pprs::kOmitConfirm, "Omit print confirm", 8, 46, 368, 10),
      Ctl(K::kCheckBox, pprs::kTwoCopies, "Two copies", 8, 58, 368, 10),
      Ctl(K::kCheckBox, pprs::kKitchenCopy,
          "Auto print additional receipt to other (kitchen) receipt printer (it must be set as the "
          "Windows "
          "default printer)",
          8, 70, 368, 10),
      Ctl(K::kCheckBox, pprs::kCentred,
          "Justify the items centred (default is description on left, price on right)", 8, 82, 368,
          10),
      Ctl(K::kCheckBox, pprs::kTenPoint,
          "Force 10pt font (use only if the print character size is too small large)", 8, 94, 368,
          10),
      Ctl(K::kCheckBox, pprs::kLogo,
          "Include logo (requires receipt.bmp in Orvo folder). Printed to half page width.", 8, 106,
          368, 10),
      Ctl(K::kCheckBox, pprs::kBarcode, "Include barcode", 8, 118, 368, 10),
      Ctl(K::kCheckBox, pprs::kExclusive,
          "Receipt items exclusive of tax with subtotal (default inclusive, no subtotal).", 8, 130,
          368, 10),
      Ctl(K::kPushButton, pprs::kReceiptLogo, "Select receipt logo bitmap file", 8, 146, 180, 14),
      Ctl(K::kPushButton, pprs::kInvoiceLogo, "Select invoice logo bitmap file", 196, 146, 180, 14),
      Ctl(K::kStatic, -1, "Footer text (up to 252 characters).", 8, 166, 368, 9),
      Ctl(K::kEdit, pprs::kFooter, "", 8, 177, 368, 12, kStyleNone, 254),
      Ctl(K::kDefaultButton, pprs::kOk, "OK", 260, 198, 54, 14),
      Ctl(K::kPushButton, pprs::kCancel, "Cancel", 322, 198, 54, 14),
  };
  return tpl;
}

}  // namespace

const DialogTemplate& PrinterSettingsTemplate() {
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const DialogTemplate tpl = MakeTemplate();
  return tpl;
}

// Fills each combo box before selecting in it, and puts "Default" first, so the printer at list
// index i is combo entry i + 1. store() relies on the same offset.
void PrinterSettingsProc::opened(Dialog& d) {
  ParametersRecord& p = t_.live;
  const std::vector<PrinterInfo> printers = Enumerate(t_);
  d.addItem(pprs::kPrinter, "Default");
  const std::string stored =
      Cp1252ToUtf8(ReadText(p.receiptPrinter, ParametersRecord::kPrinterNameSize));
  int chosen = 0;
  for (std::size_t i = 0; i < printers.size(); ++i) {
    d.addItem(pprs::kPrinter, printers[i].name);
    // The first printer with the stored name wins: a match at index 2 selects entry 3. An empty
    // stored name matches nothing and leaves "Default" selected.
    if (chosen == 0 && !stored.empty() && printers[i].name == stored)
      chosen = static_cast<int>(i) + 1;
  }
  d.select(pprs::kPrinter, chosen);
  // The choice is worked out again from the name, since a printer's place in the list can change
  // between runs. A name that is no longer listed sets it to 0. This is written on opening, before
  // OK is pressed.
  p.setReceiptPrinterChoice(chosen);

  d.setText(pprs::kFooter, Cp1252ToUtf8(ReadText(p.footer)));
  d.setChecked(pprs::kOmitConfirm, p.option(kOptShowPrintDialog) == 0);
  for (const char* item : kAutoDocuments) d.addItem(pprs::kAutoReceipt, item);
  const int automatic = p.optionLong(kOptAutoReceipt);
  // A stored number outside 0 to 4 has no entry here, so nothing is selected for it.
  if (automatic >= 0 && automatic < static_cast<int>(std::size(kAutoDocuments)))
    d.select(pprs::kAutoReceipt, automatic);
  // Any value other than 0 ticks the box, though store() writes 2 for a ticked one.
  for (const FlagBox& f : kFlagBoxes) d.setChecked(f.id, p.optionLong(f.option) != 0);
}

void PrinterSettingsProc::store(Dialog& d) {
  ParametersRecord& p = t_.live;
  // Name, driver and port are emptied first, so that choosing "Default", or an entry that is no
  // longer there, leaves no details of the earlier printer behind.
  WriteText(p.receiptPrinter, ParametersRecord::kPrinterNameSize, "");
  WriteText(p.receiptPrinter + ParametersRecord::kDriverNameAt, ParametersRecord::kDriverNameSize,
            "");
  WriteText(p.receiptPort, ParametersRecord::kPortNameSize, "");
  const int i = d.selection(pprs::kPrinter);
  if (i >= 0) p.setReceiptPrinterChoice(i);
  const std::vector<PrinterInfo> printers = Enumerate(t_);
  // Entry 0 is "Default" and has no printer behind it. Entry 3 reads printers[2], and the upper
  // bound matters because the list has just been fetched again.
  if (i > 0 && static_cast<std::size_t>(i) <= printers.size()) {
    const PrinterInfo& chosen = printers[static_cast<std::size_t>(i) - 1];
    WriteText(p.receiptPrinter, ParametersRecord::kPrinterNameSize, Utf8ToCp1252(chosen.name));
    WriteText(p.receiptPrinter + ParametersRecord::kDriverNameAt, ParametersRecord::kDriverNameSize,
              Utf8ToCp1252(chosen.driver));
    WriteText(p.receiptPort, ParametersRecord::kPortNameSize, Utf8ToCp1252(chosen.port));
  } else if (i > 0) {
    // The list changed while the dialog was open: the choice is no longer there.
    p.setReceiptPrinterChoice(0);
  }
  // Converted before it is cut, so the limit counts one byte per character and the cut cannot
  // split a multi-byte UTF-8 character.
  std::string footer = Utf8ToCp1252(d.text(pprs::kFooter));
  if (footer.size() > pprs::kFooterKept) footer.resize(pprs::kFooterKept);
  WriteText(p.footer, footer);
  p.setOption(kOptShowPrintDialog, d.checked(pprs::kOmitConfirm) ? 0 : 1);
  const int automatic = d.selection(pprs::kAutoReceipt);
  // A negative selection means no entry is chosen; the stored automatic document is then left as
  // it was.
  if (automatic >= 0) p.setOptionLong(kOptAutoReceipt, automatic);
  for (const FlagBox& f : kFlagBoxes) p.setOptionLong(f.option, d.checked(f.id) ? 2 : 0);
}

void PrinterSettingsProc::chooseLogo(int button) {
  Ui* ui = t_.sys.ui;
  if (!ui) return;
  std::error_code ec;
  const std::filesystem::path& folder = t_.sys.folder;
  // Checked before the file dialog opens, so the user is not asked for a picture that has nowhere
  // to go. With the error code argument, a failed folder query counts as no directory instead of
  // throwing.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    ui->messageBox(Owner::kDialog, "Unable to locate directory.", "Problem");
    return;
  }
  const std::string chosen = ui->chooseFile("Open", "Bitmap files (*.bmp);;All Files (*.*)");
  if (chosen.empty()) return;
  // command() passes on just the two logo buttons, so a button that is not the receipt one means
  // the invoice logo.
  const bool receipt = button == pprs::kReceiptLogo;
  // The message is the same whether or not the copy worked; a failed copy keeps the old logo.
  (void)ReplaceFile(chosen, folder / (receipt ? kReceiptLogo : kInvoiceLogo));
  ui->messageBox(Owner::kDialog, "Updated.",
                 receipt ? "Receipt logo picture" : "Invoice logo picture");
}

void PrinterSettingsProc::command(Dialog& d, int id) {
  switch (id) {
    case pprs::kOk:
      // The controls are read into the settings before the dialog is ended.
      store(d);
      d.end(pprs::kOk);
      break;
    case pprs::kCancel:
      d.end(pprs::kCancel);
      break;
    case pprs::kReceiptLogo:
    case pprs::kInvoiceLogo:
      // The picture is replaced at once and the dialog stays open, so a later Cancel does not
      // bring the old logo back.
      chooseLogo(id);
      break;
    default:
      break;
  }
}

void RunPrinterSettings(Terminal& t) {
  PrinterSettingsProc proc(t);
  t.sys.ui->runModal(PrinterSettingsTemplate(), proc, Owner::kMainWindow);
}

}  // namespace orvo
