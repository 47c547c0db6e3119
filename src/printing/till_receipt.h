// The till receipt: the standard layout (kind 2405) and the custom layout (kind 2413) whose
// rows come from the settings, drawn on a page the caller has started.
#pragma once

#include "platform/gdi/canvas.h"
#include "printing/receipt_inputs.h"

namespace orvo {

// Device-unit geometry of a receipt page with the font selected for it.
struct PageGeometry {
  int lineHeight = 1;  // L: tmHeight + tmExternalLeading; row n has its top at n * L
  int centre = 0;      // C: HORZRES / 2; the usable width is 2C
  int left = 0;        // X0: PHYSICALOFFSETX
  static PageGeometry Of(const Canvas& c);
};

// Draws the receipt of `kind`; returns false (and draws nothing) for any other kind. The
// canvas's selected font is the same afterwards.
bool DrawReceipt(Canvas& c, const ReceiptInputs& in, int kind);

// The logo "receipt.bmp" at half (or full) width; returns its offset B in rows, 0 without one.
int DrawReceiptLogo(Canvas& c, const ReceiptInputs& in, const PageGeometry& g);

}  // namespace orvo
