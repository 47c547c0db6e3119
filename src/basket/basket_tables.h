// Basket tables: eight sales held at once, one per table, so a sale can be put aside while
// another is rung up. The store lives in the Terminal (memory only); the transaction note
// belongs to its sale and travels with it.
#pragma once

#include <string>

namespace orvo {

struct ParametersRecord;
struct TransactionRecord;
struct Sale;
class Ui;

inline constexpr const char* kBasketNotValid = "Basket not valid";
inline constexpr int kBasketTables = 8;

// The basket table dialog "BASKETBOX": the chosen table 1-8, or 0 when cancelled.
int ChooseBasketTable(Ui& ui, int currentTable);

// Puts the Basket away under the current table and brings table n back: the list rebuilt,
// the last line selected, refresh. The current table chosen again changes nothing.
void SwitchTable(Sale& s, int n);

// The list text of line i of a sale brought back from its table (no in-stock count). UTF-8.
std::string TableListText(const ParametersRecord& p, const TransactionRecord& b, int i);

}  // namespace orvo
