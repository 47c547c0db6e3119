// The system services plus the dialog host: what the till's accounts (log, petty cash, the
// log viewer) need, below the server link.
#pragma once

#include "platform/system/services.h"

namespace orvo {

class Ui;

struct UiServices : SystemServices {
  Ui* ui = nullptr;
};

}  // namespace orvo
