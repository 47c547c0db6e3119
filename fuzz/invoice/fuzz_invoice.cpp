// Any settings and sale from the server on an invoice: the custom invoice's rows and heading
// font, the terms tables, the sale's lines, amounts and texts. Every kind, every page, must
// draw without a crash or undefined behaviour and end with the canvas as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "doubles/recording_canvas.h"
#include "printing/document_kinds.h"
#include "printing/invoice_inputs.h"
#include "printing/invoices.h"

namespace {

// Turns the input bytes into invoice settings and a sale, then draws four document kinds page by
// page on recording canvases. Bytes is a cursor over the input that never reads past its end, and
// the entry point fills the records through it in a fixed order. That order is the input format,
// so moving or adding a read changes what existing inputs mean.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <typename T>
  T take() {
    // Starts from zero, so a short or spent input still gives a defined value: with two bytes
    // left, a four-byte read copies those two and leaves the rest zero.
    T v{};
    const std::size_t n = size_ < sizeof v ? size_ : sizeof v;
    std::memcpy(&v, data_, n);
    data_ += n;
    size_ -= n;
    return v;
  }
  void text(char* field, std::size_t size) {
    // The length is at most size - 1, so the field always ends in NUL: for a 40-byte field, a
    // first byte of 45 gives 5 characters and 35 NULs.
    const std::size_t n = take<std::uint8_t>() % size;
    for (std::size_t k = 0; k < size; ++k) field[k] = k < n ? take<char>() : '\0';
  }
  bool empty() const { return size_ == 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvo;
  Bytes in(data, size);
  static ParametersRecord p;
  static TransactionRecord s;
  // The records are static and outlive a run; clearing them makes the result depend on this input
  // alone.
  std::memset(&p, 0, sizeof p);
  std::memset(&s, 0, sizeof s);
  const int page = in.take<std::uint8_t>() % 3;
  for (int k = kInvoiceRowHeading0; k <= kInvoiceRowNote; ++k) {
    p.optionLongs[k] = in.take<std::int8_t>();  // rows near the page, sometimes negative
  }
  p.optionLongs[kInvoiceRowItems] = in.take<std::int32_t>();
  for (int k = kHeadingFontOn; k <= kHeadingFontPitchAndFamily; ++k) {
    p.logonListAndFont[k] = in.take<std::int32_t>();
  }
  in.text(p.receiptPort, 40);
  in.text(p.headingLines[0], sizeof p.headingLines[0]);
  for (int t = 1; t <= 9; ++t) {
    p.printerAndTerms[t] = in.take<std::int32_t>();
    if (t <= 8) p.optionTable[kOptTermsCreditBase + t] = in.take<std::int64_t>();
  }
  InvoiceInputs invoice;
  invoice.receipt.params = &p;
  invoice.receipt.sale = &s;
  invoice.customerTerms = in.take<std::int32_t>();
  s.number = in.take<std::int64_t>();
  s.customerNumber = in.take<std::int64_t>();
  for (float* f : {&s.totalNonTaxable, &s.totalTaxable, &s.subtotal, &s.totalTax1, &s.totalTax2,
                   &s.grandTotal, &s.totalDiscount, &s.balanceBefore, &s.balanceAfter}) {
    *f = in.take<float>();
  }
  in.text(s.customerName, sizeof s.customerName);
  in.text(s.note, sizeof s.note);
  // Taken unclamped and independent of the lines filled below, so it may be negative or exceed
  // them.
  s.count = in.take<std::int32_t>();
  for (int i = 0; i < TransactionRecord::kMaxLines && !in.empty(); ++i) {
    s.itemNumbers[i] = in.take<std::uint8_t>() % 8;  // few items, so lines group
    s.lineTotal[i] = static_cast<float>(in.take<std::uint8_t>() % 4);
    s.nonTaxable[i] = in.take<float>();
    in.text(s.descriptions[i], sizeof s.descriptions[i]);
  }

  for (int kind : {kDocInvoice1, kDocInvoice2, kDocDeliveryNote, kDocCustomInvoice}) {
    // One page is assumed until page 0 returns the real count; a return of 3 then draws pages 1
    // and 2.
    int pages = 1;
    for (int k = 0; k < pages; ++k) {
      RecordingCanvas c;
      if (page == 0) c.usePrinterPage(300);
      if (page == 1) c.usePrinterPage(600);
      if (page == 2) {
        c.setDeviceCap(DeviceCap::kHorzRes, 0);
        c.setDeviceCap(DeviceCap::kVertRes, 0);
        c.setDeviceCap(DeviceCap::kLogPixelsY, 0);
      }
      const FontHandle before = c.selectedFont();
      const int n = DrawInvoice(c, invoice, kind, k);
      if (k == 0) pages = n;
      if (pages < 1 || pages > TransactionRecord::kMaxLines + 1) std::abort();
      // Each page must reselect the font it found and release those it created.
      if (c.selectedFont() != before || c.liveFonts() != 0) std::abort();
    }
  }
  return 0;
}
