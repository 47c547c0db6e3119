// SQL of the operators table.
#include "shop/operator_store.h"

#include <algorithm>
#include <cctype>

#include "shop/field_sql.h"

namespace orvo {
namespace {

// Texts made once from the table (the connection's cache knows a statement by its address).
#define OPERATOR_SQL(before, fields, after)                              \
  ([]() -> const char* {                                                 \
    static const std::string sql = std::string(before) + fields + after; \
    return sql.c_str();                                                  \
  }())

}  // namespace

const FieldTable<OperatorRow>& OperatorFields() {
  using O = OperatorRow;
  static const FieldTable<O> table = {
      {"number", "number", FieldKind::kWhole, 1, 99, "Number", true, true, Member<&O::number>()},
      {"name", "name", FieldKind::kText, 0, 29, "Name", true, true, Member<&O::name>()},
      {"hidden", "hidden", FieldKind::kFlag, 0, 1, "Hidden", true, true, Member<&O::hidden>()},
  };
  return table;
}

Result<std::vector<OperatorRow>> AllOperators(Connection& c, const PinVault& vault) {
  // The PIN is sealed by the vault, so it is read beside the table's fields.
  auto s = c.stmt(OPERATOR_SQL("SELECT pin, ", SelectList(OperatorFields()),
                               " FROM operators ORDER BY number"));
  if (!s.ok()) return s.status();
  std::vector<OperatorRow> out;
  while ((*s)->step()) {
    OperatorRow op;
    ReadFields(OperatorFields(), **s, op);
    auto pin = vault.open((*s)->blob(0));
    if (!pin.ok()) {
      (*s)->reset();
      return pin.status();
    }
    op.pin = *pin;
    out.push_back(std::move(op));
  }
  if (!(*s)->status().ok()) return (*s)->status();
  (*s)->reset();
  return out;
}

Status PutOperator(Connection& c, const PinVault& vault, const OperatorRow& op) {
  if (op.number < 1 || op.number > 99) return Status::Invalid("operator number must be 1 to 99");
  if (op.name.empty()) return Status::Invalid("operator name must not be empty");
  const bool digits = std::all_of(op.pin.begin(), op.pin.end(), [](char ch) {
    return std::isdigit(static_cast<unsigned char>(ch));
  });
  // No PIN at all is allowed: the till's logon then takes an empty entry.
  if (op.pin.size() > 9 || !digits) return Status::Invalid("PIN must be one to nine digits");
  auto s = c.stmt(
      OPERATOR_SQL("INSERT OR REPLACE INTO operators(", ColumnList(OperatorFields(), true),
                   ", pin) VALUES(" + Placeholders(OwnFieldCount(OperatorFields()) + 1) + ")"));
  if (!s.ok()) return s.status();
  const auto sealed = vault.seal(op.pin);
  BindFields(OperatorFields(), **s, op);
  (*s)->addBlob(sealed.data(), sealed.size());
  return (*s)->run();
}

Status RemoveOperator(Connection& c, int number) {
  auto s = c.stmt("DELETE FROM operators WHERE number = ?1");
  if (!s.ok()) return s.status();
  (*s)->bind(1, number);
  return (*s)->run();
}

}  // namespace orvo
