// The please-wait box (817): a captionless bordered box centred on the screen with a
// sunken frame and the centred text "Please wait..", shown while a remote call blocks.
#pragma once

#include <QtWidgets/QDialog>

namespace orvo {

class PleaseWaitBox final : public QDialog {
 public:
  explicit PleaseWaitBox(QWidget* owner);
  // Shows the box and lets it paint before the caller blocks.
  void showNow();
};

}  // namespace orvo
