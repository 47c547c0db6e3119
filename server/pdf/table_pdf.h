// A printable PDF of a few tables under a title, on A4 pages, the headings repeated on each.
#pragma once

#include <string>
#include <vector>

#include "platform/base/status.h"

namespace orvo::pdf {

struct PdfTable {
  std::string title;
  std::vector<std::string> headings;
  std::vector<bool> numeric;  // right-aligned columns
  std::vector<std::vector<std::string>> rows;
};

struct PdfDocument {
  std::string title, subtitle;  // UTF-8
  std::vector<PdfTable> tables;
};

// The document's bytes ("%PDF-..."); a failure of the drawing library is an error.
Result<std::string> DrawTablesPdf(const PdfDocument& doc);

}  // namespace orvo::pdf
