// The CUPS side of printing: the queues of the scheduler with their driver and device, and
// raw jobs that reach the printer byte for byte.
#pragma once

#include <string_view>
#include <vector>

#include "platform/print/printers.h"

namespace orvo {

// Queues in the scheduler's order; a failure when the scheduler cannot be asked.
Result<std::vector<PrinterInfo>> CupsQueues();

// One raw document (no filters) to the named queue.
Status CupsRawJob(std::string_view printer, std::string_view document, ByteSpan bytes);

}  // namespace orvo
