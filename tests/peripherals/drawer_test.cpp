/*
 * Exercises drawer opening, the custom receipt sequence, the till configuration dialog and the
 * offline-selling choice against test doubles for ports, printers and screen. Settings are written
 * into term->live, the function under test reads them from there, and the outcome shows as bytes
 * on a pseudo-terminal, a recorded raw print job or a collected message. A port must be attached,
 * a printer installed or a dialog script registered before the call that is to meet it. The dialog
 * writes its results back into the same record, so the tests check it through the options it
 * changes.
 */
#include "peripherals/drawer.h"

#include "peripherals/till_config_dialog.h"
#include "peripherals_fixture.h"
#include "serverlink/parameters_record.h"
#include "serverlink/sell_offline.h"

namespace orvo::testing {
namespace {

class DrawerTest : public PeripheralsTest {
 protected:
  // Connection 0 sends the character straight to the port, `repeat` times over; the printer tests
  // set 2 instead. Ports count from 0, so 0 is COM1 and 1 is COM2.
  void direct(std::int64_t port, std::int64_t character, std::int64_t repeat) {
    term->live.setOption(kOptDrawerPort, port);
    term->live.setOption(kOptDrawerChar, character);
    term->live.setOption(kOptDrawerRepeat, repeat);
    term->live.setOptionLong(kOptDrawerConnection, 0);
  }
};

TEST_F(DrawerTest, DirectRepeatsTheOpenCharacterInOneWrite) {
  PtyPort& com1 = attach("COM1");
  direct(0, 7, 3);
  OpenDrawer(*term);
  EXPECT_EQ(com1.read(), (B{7, 7, 7}));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(DrawerTest, PortIndexNineIsLpt2AndTwelveIsCom1) {
  PtyPort& lpt2 = attach("LPT2");
  PtyPort& com1 = attach("COM1");
  direct(9, 65, 1);
  OpenDrawer(*term);
  EXPECT_EQ(lpt2.read(), (B{65}));
  // The dialog offers ten ports, 0 to 9, so 12 lies past the end; it falls back to COM1 instead of
  // failing.
  direct(12, 66, 2);
  OpenDrawer(*term);
  EXPECT_EQ(com1.read(), (B{66, 66}));
}

TEST_F(DrawerTest, MissingPortTriesTheSequenceOnceMoreThenSaysSo) {
  direct(1, 7, 1);  // COM2 does not exist here
  OpenDrawer(*term);
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Unable to open port / Till drawer"}));

  ui.takeFailures();
  // With a sequence stored, the failed direct write is followed by an attempt to send the
  // sequence. That attempt fails on the absent port too, which adds the "Problem" message before
  // the drawer's own.
  SetText(term->live.drawerSequence, "27,112");
  OpenDrawer(*term);
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Unable to open port / Till drawer",
                                                      "Unable to open port / Problem",
                                                      "Unable to open port / Till drawer"}));
}

TEST_F(DrawerTest, ThroughTheReceiptPrinterIsOneRawJob) {
  printers.install("Receipts");
  SetText(term->live.receiptPrinter, "Receipts");
  SetText(term->live.drawerSequence, "27,112,0,50,250");
  term->live.setOptionLong(kOptDrawerConnection, 2);
  OpenDrawer(*term);
  ASSERT_EQ(printers.rawJobs.size(), 1u);
  EXPECT_EQ(printers.rawJobs[0].printer, "Receipts");
  EXPECT_EQ(printers.rawJobs[0].document, "Orvo");
  EXPECT_EQ(printers.rawJobs[0].bytes, (Bytes{27, 112, 0, 50, 250}));

  // A name that is not installed yields a message with the printer's name as caption, and no job:
  // the next successful job is number two.
  SetText(term->live.receiptPrinter, "Gone");
  OpenDrawer(*term);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Unable to open till drawer printer");
  EXPECT_EQ(ui.messages()[0].caption, "Gone");

  // The record's Windows-1252 name reaches the printers in UTF-8.
  printers.install("Caf\xC3\xA9");
  SetText(term->live.receiptPrinter, "Caf\xE9");
  OpenDrawer(*term);
  ASSERT_EQ(printers.rawJobs.size(), 2u);
  EXPECT_EQ(printers.rawJobs[1].printer, "Caf\xC3\xA9");
  // Still the one message about "Gone", so the accented name was found without complaint.
  EXPECT_EQ(ui.messages().size(), 1u);

  // An empty list parses to a single byte 0, so emptiness has to be noticed before parsing;
  // otherwise a third job holding one 0 would appear here.
  term->live.drawerSequence[0] = '\0';  // nothing to send: nothing happens
  OpenDrawer(*term);
  EXPECT_EQ(printers.rawJobs.size(), 2u);
  EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(DrawerTest, CustomReceiptSequenceGoesToItsOwnPort) {
  PtyPort& com3 = attach("COM3");
  // The custom sequence lives inside the receiptPort field, from kCustomSequenceAt on. The empty
  // field before the comma counts as 0, so ",5" sends the bytes 0 and 5.
  std::strcpy(term->live.receiptPort + ParametersRecord::kCustomSequenceAt, ",5");
  term->live.setOptionLong(kOptCustomReceiptPort, 2);
  SendCustomReceiptSequence(*term);
  EXPECT_EQ(com3.read(), (B{0, 5}));
  term->live.setOptionLong(kOptCustomReceiptPort, 4);  // COM5 is absent
  SendCustomReceiptSequence(*term);
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Unable to open port / Problem"}));
}

// A sequence may use all 32 characters the field allows; the 33rd and later are not read.
TEST_F(DrawerTest, SequencesReadAllThirtyTwoCharacters) {
  // 32 characters ending in "9": the last field is 9, not cut to 0 or dropped.
  const std::string full = "1,2,3,4,5,6,7,8,1,2,3,4,5,6,7,89";
  ASSERT_EQ(full.size(), 32u);
  const Bytes want{1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 89};
  printers.install("Receipts");
  SetText(term->live.receiptPrinter, "Receipts");
  std::memset(term->live.drawerSequence, 0, sizeof term->live.drawerSequence);
  std::memcpy(term->live.drawerSequence, full.data(), full.size());
  // The final field 89 fills characters 31 and 32. Stopping one character early would give 8, and
  // reading on would give 895, whose low byte is 127, so either slip changes the last byte.
  term->live.drawerSequence[32] = '5';  // beyond the sequence's 32 characters
  term->live.setOptionLong(kOptDrawerConnection, 2);
  OpenDrawer(*term);
  ASSERT_EQ(printers.rawJobs.size(), 1u);
  EXPECT_EQ(printers.rawJobs[0].bytes, want);

  PtyPort& com3 = attach("COM3");
  char* custom = term->live.receiptPort + ParametersRecord::kCustomSequenceAt;
  std::memcpy(custom, full.data(), full.size());
  custom[32] = '5';
  term->live.setOptionLong(kOptCustomReceiptPort, 2);
  SendCustomReceiptSequence(*term);
  EXPECT_EQ(com3.read(), B(want.begin(), want.end()));

  // Stored back whole by the till configuration's settings.
  DrawerSettings::From(term->live).storeInto(term->live);
  // The length is passed explicitly because a full sequence has no NUL within its 32 characters.
  EXPECT_EQ(std::string(term->live.drawerSequence, 32), full);
}

TEST_F(DrawerTest, ConfigurationKeepsOldValuesForOutOfRangeNumbers) {
  direct(3, 7, 3);
  term->live.setOption(kOptDrawerUse, 1);
  // The script runs while RunTillConfiguration has the dialog open: it first checks what the
  // record put into the controls, then edits them and presses 1 for OK.
  ui.onModal("ppr2", [](ScriptedDialog& d) {
    EXPECT_EQ(d.items(ppr2::kPort).size(), 10u);
    EXPECT_EQ(d.selection(ppr2::kPort), 3);
    EXPECT_EQ(d.text(ppr2::kOpenCharacter), "7");
    EXPECT_TRUE(d.checked(ppr2::kUse));
    EXPECT_TRUE(d.checked(ppr2::kDirect));
    EXPECT_EQ(d.items(ppr2::kModels).front(), "Citizen 27,112,0,50,250");
    d.type(ppr2::kOpenCharacter, "300");
    d.type(ppr2::kRepeat, "0");
    d.type(ppr2::kControlSequence, "27,112,0,25,250");
    d.setChecked(ppr2::kUse, false);
    d.setChecked(ppr2::kDirect, false);
    d.setChecked(ppr2::kThroughPrinter, true);
    d.choose(ppr2::kPort, 9);
    d.press(1);
  });
  RunTillConfiguration(*term);
  // 300 does not fit a byte and a repeat of 0 would send nothing, so both old values stay. The
  // refusal is per field: the port, the switches and the sequence typed in the same dialog are
  // stored.
  EXPECT_EQ(term->live.option(kOptDrawerChar), 7);
  EXPECT_EQ(term->live.option(kOptDrawerRepeat), 3);
  EXPECT_EQ(term->live.option(kOptDrawerPort), 9);
  EXPECT_EQ(term->live.option(kOptDrawerUse), 0);
  EXPECT_EQ(term->live.optionLong(kOptDrawerConnection), 2);
  EXPECT_STREQ(term->live.drawerSequence, "27,112,0,25,250");

  ui.onModal("ppr2", [](ScriptedDialog& d) {
    d.type(ppr2::kOpenCharacter, "255");
    d.press(2);
  });
  RunTillConfiguration(*term);
  EXPECT_EQ(term->live.option(kOptDrawerChar), 7);  // Cancel stores nothing
}

// The shop's switch decides unless this till chose otherwise; leftovers in the terminal-kept
// member of an old file count as no choice.
TEST_F(DrawerTest, SellingOfflineFollowsTheShopUnlessTheTillChose) {
  struct Case {
    std::int64_t shop;
    std::int32_t till;
    bool sells;
  };
  // Till value 1 means on and 2 means off; 0, 7 and -1 leave the decision to the shop. The shop
  // value 0x100000000 has its low 32 bits all zero, so it counts as on only if the whole 64-bit
  // option is tested.
  for (const Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}, Case{1, 2, false},
                       Case{1, 7, true}, Case{0, -1, false}, Case{0x100000000, 0, true}}) {
    term->live.setOption(kOptSellOffline, c.shop);
    term->live.setOptionLong(kOptKept3, c.till);
    EXPECT_EQ(SellsOffline(term->live), c.sells) << c.shop << " " << c.till;
  }
}

TEST_F(DrawerTest, ConfigurationStoresThisTillsOfflineChoiceOnOkOnly) {
  term->live.setOptionLong(kOptKept3, kOfflineOff);
  ui.onModal("ppr2", [](ScriptedDialog& d) {
    EXPECT_EQ(d.items(ppr2::kSellOffline),
              (std::vector<std::string>{"As the shop", "On at this till", "Off at this till"}));
    EXPECT_EQ(d.selection(ppr2::kSellOffline), 2);
    // The selection is changed before Cancel (2), so an unchanged option shows that the edit was
    // dropped.
    d.choose(ppr2::kSellOffline, 1);
    d.press(2);
  });
  RunTillConfiguration(*term);
  EXPECT_EQ(term->live.optionLong(kOptKept3), kOfflineOff);

  ui.onModal("ppr2", [](ScriptedDialog& d) {
    d.choose(ppr2::kSellOffline, 1);
    d.press(1);
  });
  RunTillConfiguration(*term);
  EXPECT_EQ(term->live.optionLong(kOptKept3), kOfflineOn);
  EXPECT_TRUE(SellsOffline(term->live));
}

}  // namespace
}  // namespace orvo::testing
