// The Customers page's CSV export and import (with its preview).
#pragma once

#include <vector>

#include "web/web_context.h"

namespace orvo::web {

const std::vector<Route>& CustomerCsvRoutes();

}  // namespace orvo::web
