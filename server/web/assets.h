// The back office's own style sheet and chart script.
#pragma once

namespace orvo::web {

extern const char kStyleCss[];
extern const char kSalesChartJs[];

}  // namespace orvo::web
