// Where a sale shows itself, recorded: the basket list with its selection and repaints, and
// the pole display's texts.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basket/basket_events.h"

namespace orvo {

class RecordingBasketView : public BasketView {
 public:
  std::vector<std::string> lines;
  int selected = -1;
  int repaints = 0;
  int clears = 0;
  void addLine(std::string_view text) override { lines.emplace_back(text); }
  void deleteLine(int index) override { lines.erase(lines.begin() + index); }
  void selectLine(int index) override { selected = index; }
  void clearLines() override {
    lines.clear();
    selected = -1;
    ++clears;
  }
  int selectedLine() const override { return selected; }
  void repaintTotals() override { ++repaints; }
};

class RecordingDisplay : public BasketDisplay {
 public:
  int passive = 0;
  std::vector<std::pair<std::string, double>> itemLines;
  void showPassiveText() override { ++passive; }
  void showItemLine(std::string_view d, double total) override { itemLines.emplace_back(d, total); }
};

}  // namespace orvo
