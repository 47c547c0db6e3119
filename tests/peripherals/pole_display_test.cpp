/*
 * Checks the exact bytes sent to the customer pole display, and the dialog that configures it. An
 * output is made up of the clear sequence, a cursor sequence and the text, framed by the
 * printer-off and printer-on sequences when those slots are set. The sequences are number lists in
 * the record's pole slots, which the tests fill before calling a PoleShow function and reading the
 * port. The dialog tests follow a preview and an OK back into the same record.
 */
#include "peripherals/pole_display.h"

#include "doubles/comma_locale.h"
#include "peripherals/pole_config_dialog.h"
#include "peripherals_fixture.h"
#include "serverlink/parameters_record.h"

namespace orvo::testing {
namespace {

class PoleTest : public PeripheralsTest {
 protected:
  void SetUp() override {
    PeripheralsTest::SetUp();
    term->live.setOptionLong(kOptPoleInUse, 2);
    term->live.setOptionLong(kOptPolePort, 1);  // COM2
  }
  void slot(int s, const char* text) { SetText(term->live.poleSlot(s), text); }
  // Takes the prefix with its length because control sequences may contain zero bytes, which would
  // end a plain C string.
  static B Text(const char* prefix, std::size_t n, const std::string& text) {
    B b(prefix, prefix + n);
    b.insert(b.end(), text.begin(), text.end());
    return b;
  }
};

TEST_F(PoleTest, ClearBytesThenCursorThenText) {
  PtyPort& com2 = attach("COM2");
  slot(kPoleClear, "27,64");
  PoleShowTotal(*term, 12.5);
  EXPECT_EQ(com2.read(), Text("\x1b\x40", 2, "Total: 12.50"));

  slot(kPoleClear, "27,64,");  // a trailing comma adds a 0
  slot(kPoleCursor1, "11");
  PoleShowTotal(*term, 1);
  // The clear list now gives 27, 64, 0 and the first cursor list gives 11, hence four bytes before
  // the text.
  EXPECT_EQ(com2.read(), Text("\x1b\x40\0\x0b", 4, "Total: 1.00"));
}

TEST_F(PoleTest, EmptyClearSendsOneZeroAndEmptyCursorNothing) {
  PtyPort& com2 = attach("COM2");
  slot(kPolePassive, "Next customer");
  PoleShowPassiveText(*term);
  // The single zero comes from the empty clear list; an empty cursor list is skipped and does not
  // become a zero as well.
  EXPECT_EQ(com2.read(), Text("\0", 1, "Next customer"));
}

TEST(PoleItemLine, DescriptionAndAmountCuts) {
  EXPECT_EQ(PoleItemLineText("ABCDEFGHIJKL", 1.5), "ABCDEFGHIJKL 1.50");    // 12: whole
  // A description over 12 characters is cut to 12 and followed by two spaces instead of one.
  EXPECT_EQ(PoleItemLineText("ABCDEFGHIJKLM", 1.5), "ABCDEFGHIJKL  1.50");  // 13: cut
  EXPECT_EQ(PoleItemLineText("ABCDEFGHIJKLM", 12345.67), "ABCDEFGHIJKL  12345.67");
  // The amount is cut to 8 characters: "12345.67" just fits, while "123456.78" loses its last
  // digit.
  EXPECT_EQ(PoleItemLineText("ABCDEFGHIJKLM", 123456.78), "ABCDEFGHIJKL  123456.7");
}

TEST_F(PoleTest, TenderAndChangeAreTwoWritesInOneCycle) {
  PtyPort& com2 = attach("COM2");
  slot(kPoleClear, "12");
  slot(kPoleCursor2, "11,10");
  term->tendered = 20;
  term->change = 7.66;
  PoleShowTenderAndChange(*term);
  // Only the first write carries the clear byte 12. The second starts with the second cursor list,
  // 11 and 10, because another clear would wipe the tender line.
  B expect = Text("\x0c", 1, "Tender: 20.00");
  B second = Text("\x0b\x0a", 2, "Change: 7.66");
  expect.insert(expect.end(), second.begin(), second.end());
  EXPECT_EQ(com2.read(), expect);
}

TEST_F(PoleTest, PrinterSwitchesFrameEveryOutputInTheirOwnCycles) {
  PtyPort& com2 = attach("COM2");
  slot(kPolePrinterOff, "20");
  slot(kPolePrinterOn, "21");
  slot(kPoleClear, "12");
  PoleShowItemLine(*term, "Milk", 0.99);
  // In order: 20 switches the printer off, 12 clears, then comes the text, and 21 switches the
  // printer on again.
  EXPECT_EQ(com2.read(), Text("\x14\x0c", 2, "Milk 0.99\x15"));
}

TEST_F(PoleTest, AMissingPortIsReportedForEveryCycleThatTriesIt) {
  slot(kPolePrinterOff, "20");
  slot(kPolePrinterOn, "21");
  PoleShowPassiveText(*term);
  // The two printer switches try the port in cycles of their own, so a single output on a missing
  // port gives three messages.
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Unable to open port / Problem",
                                                      "Unable to open port / Problem",
                                                      "Unable to open port / Pole display"}));
  ui.takeFailures();
  term->live.setOptionLong(kOptPoleInUse, 0);  // not in use: nothing at all
  PoleShowTotal(*term, 3);
  // The count is still 3 because takeFailures() does not empty the message list, and the unused
  // pole adds nothing to it.
  EXPECT_EQ(ui.messages().size(), 3u);
}

TEST_F(PoleTest, BaudIndexSetsTheLine) {
  PtyPort& com2 = attach("COM2");
  term->live.setOptionLong(kOptPoleBaud, 1);
  PoleShowTotal(*term, 0);
  com2.read();
  EXPECT_EQ(com2.speed(), static_cast<speed_t>(B300));
  term->live.setOptionLong(kOptPoleBaud, 99);  // unknown index: 9600
  PoleShowTotal(*term, 0);
  EXPECT_EQ(com2.speed(), static_cast<speed_t>(B9600));
}

TEST_F(PoleTest, PreviewStoresSlotsEvenWhenTheDialogIsCancelled) {
  PtyPort& com3 = attach("COM3");
  ui.onModal("ppr4", [](ScriptedDialog& d) {
    EXPECT_EQ(d.items(ppr4::kBaud).size(), 13u);
    EXPECT_EQ(d.selection(ppr4::kPort), 1);
    d.choose(ppr4::kPort, 2);
    d.type(ppr4::kPassive, "Welcome");
    d.type(ppr4::kClear, "27,64");
    d.setChecked(ppr4::kUse, false);
    // Preview writes the port and the slots into the record at once and sends the passive text, so
    // the Cancel that follows does not undo them.
    d.press(ppr4::kPreview);
    d.press(2);
  });
  RunPoleConfiguration(*term);
  EXPECT_EQ(com3.read(), Text("\x1b\x40", 2, "Welcome"));
  EXPECT_STREQ(term->live.poleSlot(kPolePassive), "Welcome");
  EXPECT_EQ(term->live.optionLong(kOptPolePort), 2);
  EXPECT_EQ(term->live.optionLong(kOptPoleInUse), 2);  // "Use" is stored only by OK

  ui.onModal("ppr4", [](ScriptedDialog& d) {
    d.setChecked(ppr4::kUse, false);
    d.type(ppr4::kColumns1, "20");
    d.choose(ppr4::kBaud, 10);
    d.press(1);
  });
  RunPoleConfiguration(*term);
  EXPECT_EQ(term->live.optionLong(kOptPoleInUse), 0);
  EXPECT_EQ(term->live.optionLong(kOptPoleColumns1), 20);
  EXPECT_EQ(term->live.optionLong(kOptPoleBaud), 10);
}

// The dialog speaks UTF-8, the record and the port Windows-1252: "Café" is shown from the
// slot's byte E9, stored back as that one byte, and sent to the port as it.
TEST_F(PoleTest, TextsCrossTheDialogInTheirOwnCodePage) {
  PtyPort& com2 = attach("COM2");
  slot(kPoleCursor2, "Cr\xE8me");
  ui.onModal("ppr4", [](ScriptedDialog& d) {
    // The slot's single byte E8 reaches the dialog as the two bytes C3 A8.
    EXPECT_EQ(d.text(ppr4::kCursor2), "Cr\xC3\xA8me");
    d.type(ppr4::kPassive, "Caf\xC3\xA9");
    d.press(ppr4::kPreview);
    d.press(1);
  });
  RunPoleConfiguration(*term);
  EXPECT_STREQ(term->live.poleSlot(kPolePassive), "Caf\xE9");
  EXPECT_STREQ(term->live.poleSlot(kPoleCursor2), "Cr\xE8me");
  const B sent = com2.read();
  const std::string bytes(sent.begin(), sent.end());
  EXPECT_NE(bytes.find("Caf\xE9"), std::string::npos);
  // C3 is the lead byte of the UTF-8 form, so finding it would mean that unconverted text had
  // reached the port.
  EXPECT_EQ(bytes.find("\xC3"), std::string::npos);
}

// Under a locale that writes 28,68 the pole still shows 28.68.
TEST_F(PoleTest, AmountsUnderACommaLocale) {
  PtyPort& com2 = attach("COM2");
  const CommaLocale comma;
  ASSERT_EQ(comma.failure(), "");
  EXPECT_EQ(PoleItemLineText("Tea", 28.68), "Tea 28.68");
  EXPECT_EQ(PoleItemLineText("A long description", 28.68), "A long descr  28.68");
  PoleShowTotal(*term, 28.68);
  PoleShowTenderAndChange(*term);
  const B sent = com2.read();
  const std::string bytes(sent.begin(), sent.end());
  EXPECT_NE(bytes.find("Total: 28.68"), std::string::npos);
  EXPECT_NE(bytes.find("Tender: "), std::string::npos);
  // Commas in a slot only separate numbers and are not sent, so a comma here could come only from
  // an amount.
  EXPECT_EQ(bytes.find(','), std::string::npos) << bytes;
}

}  // namespace
}  // namespace orvo::testing
