// The documents the print job knows, by the summary dialog's command ids, and the automatic
// document setting that picks one of them after a sale.
#pragma once

namespace orvo {

enum DocumentKind : int {
  kDocInvoice2 = 2401,
  kDocStandardReceipt = 2405,
  kDocInvoice1 = 2406,
  kDocCustomInvoice = 2409,
  kDocCustomReceipt = 2413,
  kDocDeliveryNote = 2419,
};

inline bool IsReceipt(int kind) { return kind == kDocStandardReceipt || kind == kDocCustomReceipt; }
inline bool IsInvoice(int kind) {
  return kind == kDocInvoice1 || kind == kDocInvoice2 || kind == kDocCustomInvoice ||
         kind == kDocDeliveryNote;
}

// The automatic document setting (0 none, 1 standard receipt, 2 Invoice 1, 3 custom invoice,
// 4 custom receipt) as a document kind; 0 for none or an unknown value.
inline int AutomaticDocumentKind(int setting) {
  switch (setting) {
    case 1:
      return kDocStandardReceipt;
    case 2:
      return kDocInvoice1;
    case 3:
      return kDocCustomInvoice;
    case 4:
      return kDocCustomReceipt;
    default:
      return 0;
  }
}

}  // namespace orvo
