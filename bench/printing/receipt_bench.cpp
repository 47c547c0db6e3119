// Drawing a receipt of a full basket (400 lines, the grouping is quadratic in the lines) on
// a recording page: the time the till spends before the printer gets the page.
#include <benchmark/benchmark.h>

#include "doubles/recording_canvas.h"
#include "printing/document_kinds.h"
#include "printing/receipt_inputs.h"
#include "printing/till_receipt.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

void BM_StandardReceipt(benchmark::State& state) {
  ParametersRecord p{};
  TransactionRecord s{};
  const int lines = static_cast<int>(state.range(0));
  const int distinct = static_cast<int>(state.range(1));
  for (int i = 0; i < lines; ++i) {
    s.itemNumbers[i] = 1000 + i % distinct;
    WriteText(s.descriptions[i], "Semi-skimmed milk 2L");
    s.nonTaxable[i] = 1.45f;
    s.lineTotal[i] = 1.45f;
  }
  s.setLineCount(lines);
  p.setOptionLong(kOptReceiptBarcode, 2);
  ReceiptInputs in;
  in.params = &p;
  in.sale = &s;
  for (auto _ : state) {
    RecordingCanvas c;
    c.usePrinterPage(203);
    DrawReceipt(c, in, kDocStandardReceipt);
    benchmark::DoNotOptimize(c.ops().size());
  }
}
// All lines different (no grouping) and 20 items repeated over the basket.
BENCHMARK(BM_StandardReceipt)
    ->Args({20, 20})
    ->Args({400, 400})
    ->Args({400, 20})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvo

BENCHMARK_MAIN();
