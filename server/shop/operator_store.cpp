// SQL of the operators table.
#include "shop/operator_store.h"

#include <algorithm>
#include <cctype>

namespace orvo {

// Moves operators between memory, where the PIN is in clear, and the table, where it is sealed.
// Writing checks number, name and PIN before sealing; reading opens each PIN again, so both need a
// vault with the same key. One PIN that cannot be opened fails the whole list rather than leaving
// that operator out.
Result<std::vector<OperatorRow>> AllOperators(Connection& c, const PinVault& vault) {
  auto s = c.stmt("SELECT number, name, pin, hidden FROM operators ORDER BY number");
  if (!s.ok()) return s.status();
  std::vector<OperatorRow> out;
  while ((*s)->step()) {
    OperatorRow op;
    op.number = (*s)->int32(0);
    op.name = (*s)->text(1);
    auto pin = vault.open((*s)->blob(2));
    if (!pin.ok()) {
      (*s)->reset();
      return pin.status();
    }
    op.pin = *pin;
    op.hidden = (*s)->int32(3) != 0;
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
  // all_of is true for an empty PIN, so emptiness needs its own test. "0042" passes and keeps its
  // leading zeros, as the PIN stays text.
  if (op.pin.empty() || op.pin.size() > 9 || !digits) {
    return Status::Invalid("PIN must be one to nine digits");
  }
  auto s =
      c.stmt("INSERT OR REPLACE INTO operators(number, name, pin, hidden) VALUES(?1, ?2, ?3, ?4)");
  if (!s.ok()) return s.status();
  const auto sealed = vault.seal(op.pin);
  (*s)->bind(1, op.number)
      .bind(2, op.name)
      .bindBlob(3, sealed.data(), sealed.size())
      .bind(4, int{op.hidden});
  return (*s)->run();
}

}  // namespace orvo
