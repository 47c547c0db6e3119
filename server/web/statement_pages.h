// A customer's statement for a period, as a printable page and as a PDF.
#pragma once

#include <vector>

#include "web/web_context.h"

namespace orvo::web {

const std::vector<Route>& StatementRoutes();

}  // namespace orvo::web
