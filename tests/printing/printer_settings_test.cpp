// The "Receipt printer" dialog: printer list, stored choices, the footer limit and the logos.
#include <fstream>

#include "printing/logo_files.h"
#include "printing/printer_settings_dialog.h"
#include "printing_fixture.h"

namespace orvo {
namespace {

class PrinterSettings : public PrintingTest {
 protected:
  // The order of installation is the order in the dialog's list. "Default" takes index 0, so
  // "Receipts" is 1 and "Office" is 2.
  PrinterSettings() {
    printers_.install("Receipts", "Epson TM-T88", "usb://EPSON/TM-T88");
    printers_.install("Office", "HP LaserJet", "ipp://office/printer");
  }
  // Index and name are given separately so that a test can make them disagree. The driver name
  // lies inside the printer name field at its own offset, and the "old" texts show whether OK
  // really replaced or cleared the driver and the port.
  void storePrinter(int index, const char* name) {
    p().setReceiptPrinterChoice(index);
    WriteText(p().receiptPrinter, ParametersRecord::kPrinterNameSize, name);
    WriteText(p().receiptPrinter + ParametersRecord::kDriverNameAt,
              ParametersRecord::kDriverNameSize, "old driver");
    WriteText(p().receiptPort, ParametersRecord::kPortNameSize, "old port");
  }
  std::string printerName() {
    return ReadText(p().receiptPrinter, ParametersRecord::kPrinterNameSize);
  }
  std::string driverName() {
    return ReadText(p().receiptPrinter + ParametersRecord::kDriverNameAt,
                    ParametersRecord::kDriverNameSize);
  }
  std::string portName() { return ReadText(p().receiptPort, ParametersRecord::kPortNameSize); }
  void run(const ScriptedUi::ModalScript& script) {
    // The script has to be registered first, because RunPrinterSettings shows the dialog and
    // returns after it is closed. Each script therefore ends by pressing OK or Cancel.
    ui_.onModal("pprs", script);
    RunPrinterSettings(*t_);
  }
  static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next step reads or copies it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string ReadFile(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string, so comparing with the expected bytes
    // also shows that the file is there.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(PrinterSettings, OpensWithTheStoredSettings) {
  // Index 1 belongs to "Receipts", but the stored name is "Office". The dialog goes by the name
  // and selects entry 2.
  storePrinter(1, "Office");
  p().setOption(kOptShowPrintDialog, 0);
  p().setOptionLong(kOptAutoReceipt, 4);
  p().setOptionLong(kOptKitchenCopy, 2);
  p().setOptionLong(kOptSmallReceiptFont, 2);
  run([&](ScriptedDialog& d) {
    EXPECT_EQ(d.title(), "Receipt printer");
    EXPECT_EQ(d.items(pprs::kPrinter), (std::vector<std::string>{"Default", "Receipts", "Office"}));
    EXPECT_EQ(d.selection(pprs::kPrinter), 2);
    EXPECT_EQ(d.items(pprs::kAutoReceipt),
              (std::vector<std::string>{"None", "Till receipt", "Invoice 1", "Custom invoice",
                                        "Custom receipt"}));
    EXPECT_EQ(d.selection(pprs::kAutoReceipt), 4);
    EXPECT_EQ(d.text(pprs::kFooter), "Always happy to help!");
    // The tick box is the reverse of the setting: a stored 0 for showing the print dialog appears
    // as ticked.
    EXPECT_TRUE(d.checked(pprs::kOmitConfirm));
    EXPECT_TRUE(d.checked(pprs::kKitchenCopy));
    EXPECT_TRUE(d.checked(pprs::kTenPoint));
    EXPECT_FALSE(d.checked(pprs::kTwoCopies));
    EXPECT_FALSE(d.checked(pprs::kBarcode));
    d.press(pprs::kCancel);
  });
  // The corrected index is kept even though the dialog was left with Cancel, because it is written
  // on opening.
  EXPECT_EQ(p().receiptPrinterChoice(), 2);  // the index is stored at once
  EXPECT_EQ(printerName(), "Office");
  EXPECT_EQ(p().option(kOptShowPrintDialog), 0);
}

// A stored name that is not in the list falls back to entry 0, whatever the stored index was.
// Confirming that entry empties the name, the driver and the port together, so nothing of the
// removed printer stays behind.
TEST_F(PrinterSettings, StoredPrinterNoLongerInstalledShowsDefaultAndOkClearsIt) {
  storePrinter(3, "Removed printer");
  run([&](ScriptedDialog& d) {
    EXPECT_EQ(d.selection(pprs::kPrinter), 0);
    d.press(pprs::kOk);
  });
  EXPECT_EQ(p().receiptPrinterChoice(), 0);
  EXPECT_EQ(printerName(), "");
  EXPECT_EQ(driverName(), "");
  EXPECT_EQ(portName(), "");
}

TEST_F(PrinterSettings, OkStoresThePrinterAndEverySwitch) {
  // These two start switched on in the dialog, so pressing them tests switching off; the others
  // start off and are pressed to switch on.
  p().setOptionLong(kOptReceiptCentred, 2);
  p().setOption(kOptShowPrintDialog, 0);
  // The extra lines share a field with the port name, at offsets of their own. Storing a new port
  // must not overwrite them, which is checked after OK.
  WriteText(p().receiptPort + ParametersRecord::kExtraLineAt[0], ParametersRecord::kExtraLineSize,
            "Extra line");
  run([&](ScriptedDialog& d) {
    d.choose(pprs::kPrinter, 1);
    d.choose(pprs::kAutoReceipt, 1);
    d.press(pprs::kOmitConfirm);  // unticked: the dialog is shown again
    d.press(pprs::kCentred);      // off
    d.press(pprs::kTwoCopies);
    d.press(pprs::kBarcode);
    d.press(pprs::kLogo);
    d.press(pprs::kExclusive);
    d.press(pprs::kOk);
  });
  EXPECT_EQ(p().receiptPrinterChoice(), 1);
  EXPECT_EQ(printerName(), "Receipts");
  EXPECT_EQ(driverName(), "Epson TM-T88");
  EXPECT_EQ(portName(), "usb://EPSON/TM-T88");
  EXPECT_EQ(ReadText(p().receiptPort + ParametersRecord::kExtraLineAt[0],
                     ParametersRecord::kExtraLineSize),
            "Extra line");
  EXPECT_EQ(p().option(kOptShowPrintDialog), 1);
  EXPECT_EQ(p().optionLong(kOptAutoReceipt), 1);
  // A ticked box is stored as 2 and a cleared one as 0. The kitchen copy and the small font are
  // not touched in the script and must stay 0.
  const std::pair<int, int> flags[] = {{kOptTwoCopies, 2},       {kOptKitchenCopy, 0},
                                       {kOptReceiptCentred, 0},  {kOptReceiptBarcode, 2},
                                       {kOptReceiptLogo, 2},     {kOptExclusiveTax, 2},
                                       {kOptSmallReceiptFont, 0}};
  for (const auto& [option, value] : flags) EXPECT_EQ(p().optionLong(option), value) << option;
}

// Of the 300 typed characters the first 251 are stored and the other 49 are dropped without
// keeping the old footer.
TEST_F(PrinterSettings, LongFooterIsCutTo251Characters) {
  const std::string typed(300, 'x');
  run([&](ScriptedDialog& d) {
    d.setText(pprs::kFooter, typed);
    d.press(pprs::kOk);
  });
  EXPECT_EQ(ReadText(p().footer), std::string(251, 'x'));
}

// One change each to a tick box, a text and a list shows that the controls are not written to the
// parameters before OK.
TEST_F(PrinterSettings, CancelStoresNothing) {
  run([&](ScriptedDialog& d) {
    d.press(pprs::kBarcode);
    d.setText(pprs::kFooter, "Changed");
    d.choose(pprs::kPrinter, 2);
    d.press(pprs::kCancel);
  });
  EXPECT_EQ(p().optionLong(kOptReceiptBarcode), 0);
  EXPECT_EQ(ReadText(p().footer), "Always happy to help!");
  EXPECT_EQ(p().receiptPrinterChoice(), 0);
}

// With no list to look the name up in, the dialog offers "Default" alone, and OK then stores that
// choice, which clears the printer that had been set. The list is fetched again on OK, hence the
// second message.
TEST_F(PrinterSettings, PrintersThatCannotBeListedLeaveTheNamesEmpty) {
  storePrinter(1, "Receipts");
  p().setOptionLong(kOptReceiptBarcode, 2);
  printers_.enumerationFails = true;
  run([&](ScriptedDialog& d) {
    EXPECT_EQ(d.items(pprs::kPrinter), std::vector<std::string>{"Default"});
    d.press(pprs::kOk);
  });
  ASSERT_EQ(ui_.messages().size(), 2u);  // on opening and on OK
  EXPECT_EQ(ui_.messages()[0].text, "Unable to get printers");
  EXPECT_EQ(ui_.messages()[0].caption, "Problem");
  EXPECT_EQ(printerName(), "");
  EXPECT_EQ(p().receiptPrinterChoice(), 0);
  // The other settings are kept as they were shown.
  EXPECT_EQ(p().optionLong(kOptReceiptBarcode), 2);
  EXPECT_EQ(ReadText(p().footer), "Always happy to help!");
}

TEST_F(PrinterSettings, LogoFilesAreReplacedWholeOrNotAtAll) {
  const std::filesystem::path picked = folder_ / "picked.bmp";
  WriteFile(picked, "BM new logo");
  WriteFile(folder_ / kReceiptLogo, "BM old logo");
  // The answers are used in order, one for each press of a logo button: the receipt logo, the
  // invoice logo, a source that does not exist, and a cancelled choice.
  ui_.chooseFileAnswer(picked.string());
  ui_.chooseFileAnswer(picked.string());
  ui_.chooseFileAnswer((folder_ / "missing.bmp").string());
  ui_.chooseFileAnswer("");
  run([&](ScriptedDialog& d) {
    d.press(pprs::kReceiptLogo);
    d.press(pprs::kInvoiceLogo);
    // New contents are written after the first successful copy, so the failed copy can be shown to
    // leave the file exactly as it was just before.
    WriteFile(folder_ / kReceiptLogo, "BM kept logo");
    d.press(pprs::kReceiptLogo);  // the copy fails
    d.press(pprs::kReceiptLogo);  // cancelled
    d.press(pprs::kCancel);
  });
  EXPECT_EQ(ReadFile(folder_ / kInvoiceLogo), "BM new logo");
  EXPECT_EQ(ReadFile(folder_ / kReceiptLogo), "BM kept logo");
  // Four presses give three messages, since a cancelled choice reports nothing. The copied logos
  // stay in place although the dialog itself is left with Cancel.
  ASSERT_EQ(ui_.messages().size(), 3u);
  EXPECT_EQ(ui_.messages()[0].text, "Updated.");
  EXPECT_EQ(ui_.messages()[0].caption, "Receipt logo picture");
  EXPECT_EQ(ui_.messages()[1].caption, "Invoice logo picture");
  EXPECT_EQ(ui_.messages()[2].text, "Updated.");  // shown although the copy failed
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 3);  // picked.bmp, receipt.bmp, letter.bmp: no temporary left behind
}

// The folder is checked before the user is asked for a picture, so the message appears and no file
// dialog is opened.
TEST_F(PrinterSettings, MissingWorkingFolder) {
  sys_.folder = folder_ / "gone";
  run([&](ScriptedDialog& d) {
    d.press(pprs::kReceiptLogo);
    d.press(pprs::kCancel);
  });
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text, "Unable to locate directory.");
  EXPECT_TRUE(ui_.fileDialogs().empty());
}

TEST(ReplaceFile, FailedCopyKeepsTheTarget) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("orvo-replace-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "letter.bmp") << "old";
  // Two sources fail in different ways, one missing and one a folder. In both cases the target
  // must keep its old contents.
  EXPECT_FALSE(ReplaceFile(dir / "none.bmp", dir / "letter.bmp").ok());
  EXPECT_FALSE(ReplaceFile(dir, dir / "letter.bmp").ok());  // a folder cannot be read as a file
  std::ifstream in(dir / "letter.bmp");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  // Just the target may remain; a second entry would be a temporary file left by a failed copy.
  EXPECT_EQ(files, 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvo
