// The drawer pulse through a real CUPS queue: one raw job, byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "peripherals/drawer.h"
#include "platform/ports/device_ports.h"
#include "platform/print/qt/qt_printers.h"
#include "private_cupsd.h"
#include "qt_app.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// Sends the drawer sequence through the Qt printers to a private CUPS scheduler and compares what
// arrives in the queue. The application environment is registered during static initialisation, so
// GoogleTest sets it up before the first test, and GoogleTest also owns and deletes it.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

TEST(DrawerThroughCups, PulseArrivesAsOneRawJob) {
  PrivateCupsd cupsd;
  // A machine where the scheduler cannot start skips the test with the reason instead of failing
  // it.
  if (std::string why = cupsd.start({"Receipts"}); !why.empty())
    GTEST_SKIP() << "no private CUPS scheduler: " << why;
  ScriptedUi ui;
  QtPrinters printers;
  DevicePorts ports(cupsd.folder());
  TestServices sys;
  sys.ui = &ui;
  sys.printers = &printers;
  sys.ports = &ports;
  Terminal t(sys);
  std::strcpy(t.live.receiptPrinter, "Receipts");
  std::strcpy(t.live.drawerSequence, "27,112,0,50,250");
  // Connection 2 takes the way through the receipt printer, so no port is attached.
  t.live.setOptionLong(kOptDrawerConnection, 2);
  OpenDrawer(t);
  const auto jobs = cupsd.jobs("Receipts", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Bytes(jobs[0].begin(), jobs[0].end()), (Bytes{27, 112, 0, 50, 250}));
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace orvo
