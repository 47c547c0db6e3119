// The Basket: the sale being rung up, held as the Terminal's Transaction record. Pricing a
// new line, keeping every running total incrementally (never recomputed from the lines),
// removing a line, the list text, refresh and empty basket.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "basket/sale.h"
#include "platform/base/status.h"
#include "serverlink/terminal.h"

namespace orvo {

struct ParametersRecord;
struct TransactionRecord;

inline constexpr const char* kProblem = "Problem";
inline constexpr const char* kNoTradePrice = "No trade price";
inline constexpr const char* kTransactionLimit = "Transaction limit 100000.00";
inline constexpr const char* kLineLimit = "Transaction limit 400 items";
inline constexpr double kMaxGrandTotal = 99999.99;

// Settings the basket reads from the live Parameters record.
bool TradePrices(const Terminal& t);    // 1696 = 2
bool SoundsOff(const Terminal& t);      // 40694 non-zero
bool PoleInUse(const Terminal& t);      // 41030 non-zero
bool CodeEntryMode(const Terminal& t);  // 40654 = 2
// Cost prices show to operators 1 and 2, and to everyone while the cost setting (41186) is 0.
bool CostVisible(const Terminal& t);

// The price, taxes and refusal of the current Item record as the next line, without
// changing anything.
struct LinePrice {
  float price = 0;
  float tax1 = 0;
  float tax2 = 0;
  bool taxable = false;  // tax code not 0
  bool tax1Charged = false;
};
Result<LinePrice> PriceLine(const Terminal& t);

// Price the current Item record and append it as a new line (keeping the totals, the list,
// the panel, the pole display and the sound). Refusals change nothing and are returned as
// Status::Refused with the message to show. The basket must hold fewer than 400 lines.
Status PriceAndAddLine(Sale& s);

// Removes line k (0 <= k < count), keeping the totals; zero-fills the record when the last
// line goes; refreshes, tells the pole display and plays the removal sound.
void RemoveLine(Sale& s, int k);

// The basket list text of line i; inStock is the count the lookup returned for it. UTF-8.
std::string BasketListText(const ParametersRecord& p, const TransactionRecord& b, int i,
                           std::int32_t inStock);

// Repaint the panel, give the pole display its passive text, play the "changed" sound.
void Refresh(Sale& s);

// Clears a non-empty basket: list, record (customer and note included), refresh, pole display
// passive text and the removal sound. An empty basket is left alone, silently.
void EmptyBasket(Sale& s);

// The "Toggle between trade and retail prices" command: later lines are priced the other way.
// (Its guard and permission are the command table's.)
void ToggleTradePrices(Sale& s);

}  // namespace orvo
