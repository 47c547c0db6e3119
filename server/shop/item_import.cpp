// Items imported column by column.
#include "shop/item_import.h"

#include "shop/item_fields.h"
#include "shop/item_store.h"
#include "shop/stock_adjustments.h"

namespace orvo {
namespace {

// Copies field `f` from `from` to `to`; true when it changed the value.
bool CopyField(const RowField<ItemRow>& f, const ItemRow& from, ItemRow& to) {
  const auto& a = f.access;
  switch (f.kind) {
    // Flags go through the whole-number accessors and dates through the text ones, so four kinds
    // of access come down to three.
    case FieldKind::kWhole:
    case FieldKind::kFlag:
      if (a.getWhole(from) == a.getWhole(to)) return false;
      a.setWhole(to, a.getWhole(from));
      return true;
    case FieldKind::kMoney:
      // Compared exactly, with no tolerance: the smallest difference counts as a change.
      if (a.getReal(from) == a.getReal(to)) return false;
      a.setReal(to, a.getReal(from));
      return true;
    case FieldKind::kText:
    case FieldKind::kDate:
      if (a.getText(from) == a.getText(to)) return false;
      a.text(to) = a.getText(from);
      return true;
  }
  return false;
}

}  // namespace

// Fields are copied onto the stored row, and only the names that differed are passed on to be
// written. The tally is raised before the writes, so a row whose write fails is still counted.
Status ImportItem(Connection& c, const ItemRow& fromFile, const ItemImportOptions& options,
                  ItemImportTally& tally) {
  auto stored = ItemByNumber(c, fromFile.number);
  if (!stored.ok()) return stored.status();
  if (!*stored) {
    ++tally.added;
    return options.insert ? options.insert(c, fromFile) : UpsertItem(c, fromFile);
  }
  ItemRow row = **stored;
  std::set<std::string> changed;
  for (const auto& f : ItemFields()) {
    // The number is the key the row was found by, so it is not copied.
    if (!f.ownTable || f.name == std::string("number") || !options.columns.count(f.name)) continue;
    if (CopyField(f, fromFile, row)) changed.insert(f.name);
  }
  const std::int64_t delta = fromFile.stock - row.stock;
  // Without a stock column, fromFile.stock is only a default and must not be taken for a count.
  const bool stockMoves = options.setStock && options.columns.count("stock") && delta != 0;
  if (changed.empty() && !stockMoves) {
    ++tally.unchanged;
    return Status::Ok();
  }
  ++tally.changed;
  for (const std::string& column : changed) ++tally.columns[column];
  // `changed` is empty here when only the stock moves.
  if (Status s = UpdateItemFields(c, row, changed); !s.ok()) return s;
  if (!stockMoves) return Status::Ok();
  // The stock the file sets is an adjustment by whoever imported it, as one made by hand.
  ++tally.stockSet;
  ++tally.columns["stock"];
  // The same delta goes to the stock and to its record, which keeps the sum of adjustments in
  // step: 5 stored and 12 in the file give 7 in both.
  if (Status s = AddStock(c, row.number, delta); !s.ok()) return s;
  return RecordStockAdjustment(c, row.number, delta, options.who,
                               "set to " + std::to_string(fromFile.stock) + " by an import");
}

std::string DescribeItemImport(const ItemImportTally& t) {
  // stockSet is left out, as those items are already in `changed`.
  const std::size_t rows = t.added + t.changed + t.unchanged;
  std::string out = std::to_string(rows) + (rows == 1 ? " item: " : " items: ") +
                    std::to_string(t.added) + " added, " + std::to_string(t.changed) + " changed";
  if (!t.columns.empty()) {
    out += " (";
    bool first = true;
    // Columns come in name order; an item changed in two columns counts under both, so these
    // numbers can exceed `changed`.
    for (const auto& [column, items] : t.columns) {
      out += (first ? "" : ", ") + column + " in " + std::to_string(items);
      first = false;
    }
    out += ")";
  }
  if (t.unchanged) out += ", " + std::to_string(t.unchanged) + " unchanged";
  if (t.stockSet) out += ", stock set for " + std::to_string(t.stockSet);
  return out;
}

}  // namespace orvo
