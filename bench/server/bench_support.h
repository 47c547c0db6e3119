// What the server benchmarks share: the 20-line sale they commit, the port a started
// orvo-server names in the first line it prints, and the copy of a shop with its files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "serverlink/record_text.h"
#include "serverlink/transaction_record.h"

namespace orvo {

constexpr int kBenchSaleLines = 20;

// A cash sale of items 1-20, one line each at 1.47, from till `computer`.
inline std::unique_ptr<TransactionRecord> BenchSale20(const std::string& computer) {
  auto sale = std::make_unique<TransactionRecord>();
  std::memset(sale.get(), 0, sizeof *sale);
  for (int i = 0; i < kBenchSaleLines; ++i) {
    sale->itemNumbers[i] = i + 1;
    WriteText(sale->descriptions[i], "Bench item " + std::to_string(i + 1));
    sale->taxable[i] = 1.25f;
    sale->tax1[i] = 0.22f;
    sale->lineTotal[i] = 1.47f;
  }
  sale->count = kBenchSaleLines;
  sale->totalTaxable = sale->subtotal = 25.0f;
  sale->totalTax1 = 4.4f;
  sale->grandTotal = sale->paidCash = 29.4f;
  sale->clerk = 1;
  WriteText(sale->paymentType, "Cash");
  WriteText(sale->time, "12:00");
  WriteText(sale->computerName, computer);
  return sale;
}

// Reads the server's first line from `fd` and closes it: "orvo-server: serving DB on
// HOST:PORT (pictures from ...)". 0 when the server stopped before it, or named no port.
inline int ServingPort(int fd) {
  FILE* in = fdopen(fd, "r");
  if (in == nullptr) {
    close(fd);
    return 0;
  }
  int port = 0;
  char line[512];
  if (std::fgets(line, sizeof line, in)) {
    const std::string text(line);
    const auto end = text.find(" (pictures");
    const auto colon = end == std::string::npos ? end : text.rfind(':', end);
    if (colon != std::string::npos) port = std::atoi(text.c_str() + colon + 1);
  }
  std::fclose(in);
  return port;
}

// Copies the shop database `from` to `to` with every file made beside it (its keys, the
// journal's key, certificates: "FROM.key" becomes "TO.key"); false when one failed.
inline bool CopyShopFiles(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  const fs::path source(from);
  const std::string name = source.filename().string();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(source.parent_path(), ec)) {
    const std::string file = e.path().filename().string();
    if (file.rfind(name, 0) != 0) continue;
    const std::string suffix = file.substr(name.size());
    if (!suffix.empty() && suffix[0] != '.') continue;  // another shop whose name starts so
    if (suffix == ".ready" || suffix == ".log" || suffix == "-wal" || suffix == "-shm") continue;
    fs::copy_file(e.path(), to + suffix, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return !ec;
}

}  // namespace orvo
