// Sealing and masking of card numbers.
#include "shop/card_numbers.h"

#include "shop/customer_store.h"
#include "store/sqlite_db.h"

namespace orvo {
namespace {

constexpr std::size_t kVisibleTail = 4;
constexpr std::size_t kShortestWithTail = 8;  // shorter numbers are masked whole
const std::string kUnreadable(8, kCardMask);  // a sealed number this key cannot open

// Start of each UTF-8 character, so a mask has one '*' per character.
std::vector<std::size_t> CharStarts(std::string_view s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

std::string MaskOf(const std::string& clear, const std::vector<std::uint8_t>& sealed,
                   const PinVault& vault) {
  if (!sealed.empty()) {
    auto opened = vault.open(sealed);
    return opened.ok() ? MaskCardNumber(*opened) : kUnreadable;
  }
  return MaskCardNumber(clear);
}

void SealOne(std::string& text, std::vector<std::uint8_t>& sealed, const std::string& oldText,
             const std::vector<std::uint8_t>* oldSealed, const PinVault& vault) {
  if (text.empty()) {
    sealed.clear();
    return;
  }
  if (oldSealed != nullptr && (!oldSealed->empty() || !oldText.empty()) &&
      text == MaskOf(oldText, *oldSealed, vault)) {
    sealed = oldSealed->empty() ? vault.seal(oldText) : *oldSealed;
  } else {
    sealed = vault.seal(text);
  }
  text.clear();  // the clear number goes no further than this
}

}  // namespace

std::string MaskCardNumber(std::string_view clear) {
  const std::vector<std::size_t> starts = CharStarts(clear);
  const std::size_t n = starts.size();
  if (n == 0) return {};
  const std::size_t visible = n >= kShortestWithTail ? kVisibleTail : 0;
  std::string masked(n - visible, kCardMask);
  if (visible) masked += clear.substr(starts[n - visible]);
  return masked;
}

void SealCardNumbers(CustomerRow& row, const CustomerRow* existing, const PinVault& vault) {
  SealOne(row.card1, row.card1Sealed, existing ? existing->card1 : std::string(),
          existing ? &existing->card1Sealed : nullptr, vault);
  SealOne(row.card2, row.card2Sealed, existing ? existing->card2 : std::string(),
          existing ? &existing->card2Sealed : nullptr, vault);
}

void MaskCardNumbers(CustomerRow& row, const PinVault& vault) {
  row.card1 = MaskOf(row.card1, row.card1Sealed, vault);
  row.card2 = MaskOf(row.card2, row.card2Sealed, vault);
  row.card1Sealed.clear();
  row.card2Sealed.clear();
}

Status SealStoredCardNumbers(Connection& c, const PinVault& vault) {
  // PostgreSQL's card columns are bytea: a shop there never held a clear number (a migrated
  // one is sealed before it moves).
  if (c.postgres()) return Status::Ok();
  auto clear = c.stmt(
      "SELECT number FROM customers WHERE (typeof(card1) = 'text' AND card1 <> '') OR "
      "(typeof(card2) = 'text' AND card2 <> '')");
  if (!clear.ok()) return clear.status();
  std::vector<std::int64_t> numbers;
  while ((*clear)->step()) numbers.push_back((*clear)->int64(0));
  if (!(*clear)->status().ok()) return (*clear)->status();
  (*clear)->reset();
  if (numbers.empty()) return Status::Ok();
  // Pages that held a clear number are overwritten when freed.
  if (Status s = c.db().exec("PRAGMA secure_delete=ON"); !s.ok()) return s;
  Transaction txn(c.db());
  if (Status s = txn.begin(); !s.ok()) return s;
  for (std::int64_t n : numbers) {
    auto row = CustomerByNumber(c, n);
    if (!row.ok()) return row.status();
    if (!*row) continue;
    for (auto [text, sealed] : {std::pair{&(*row)->card1, &(*row)->card1Sealed},
                                std::pair{&(*row)->card2, &(*row)->card2Sealed}}) {
      if (text->empty()) continue;
      *sealed = vault.seal(*text);
      text->clear();
    }
    if (Status s = UpsertCustomer(c, **row); !s.ok()) return s;
  }
  return txn.commit();
}

}  // namespace orvo
