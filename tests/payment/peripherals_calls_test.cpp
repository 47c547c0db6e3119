// What a payment tells the devices: the pole display's total when the cash box opens (not
// for a split), its tender and change after the sale, and the drawer after every sale when
// so set.
#include "basket/whole_discount.h"
#include "doubles/recording_ports.h"
#include "payment/payment_templates.h"
#include "payment_fixture.h"
#include "platform/ports/ports.h"

namespace orvo::test {
namespace {

class PeripheralsCallsTest : public PaymentTest {
 protected:
  PeripheralsCallsTest() {
    sys.ports = &ports;
    t->live.setOptionLong(kOptPoleInUse, 2);
    t->live.setOptionLong(kOptPolePort, 1);  // COM2
    t->live.setOption(kOptDrawerPort, 3);    // COM4
    t->live.setOption(kOptDrawerChar, 7);
    t->live.setOption(kOptDrawerRepeat, 1);
  }
  RecordingPorts ports;
};

TEST_F(PeripheralsCallsTest, CashSaleShowsTotalThenTenderAndChangeAndOpensTheDrawer) {
  t->live.setOption(kOptDrawerUse, 1);
  saleOf(12.34f);
  PayCash(*payments, window);
  EXPECT_TRUE(ports.wrote("COM2", "Total: 12.34"));
  EXPECT_FALSE(ports.wrote("COM4", "\x07"));
  cashBox()->type(cashbox::kTendered, "2000");
  cashBox()->press(1);
  EXPECT_TRUE(ports.wrote("COM2", "Tender: 20.00"));
  EXPECT_TRUE(ports.wrote("COM2", "Change: 7.66"));
  EXPECT_TRUE(ports.wrote("COM4", "\x07"));
}

TEST_F(PeripheralsCallsTest, TheTotalShownIsTheDiscountedOne) {
  saleOf(50.00f);
  DiscountOnTotal(t->basket, 50.00, 0, 5.00);
  PayCash(*payments, window);
  EXPECT_TRUE(ports.wrote("COM2", "Total: 45.00"));
  cashBox()->press(cashbox::kExact);
  EXPECT_TRUE(ports.wrote("COM2", "Tender: 45.00"));
}

TEST_F(PeripheralsCallsTest, SplitShowsNoTotalAndNoDrawerUnlessSet) {
  saleOf(30.00f);
  PaySplit(*payments, window);
  EXPECT_TRUE(ports.writes.empty());
  splitBox()->type(split::kCash, "1000");
  splitBox()->press(1);
  EXPECT_TRUE(ports.writes.empty());  // the split's cash box shows no total either
  cashBox()->press(cashbox::kExact);
  EXPECT_TRUE(ports.wrote("COM2", "Tender: 10.00"));
  EXPECT_FALSE(ports.wrote("COM4", "\x07"));
}

}  // namespace
}  // namespace orvo::test
