// A page of the shop's catalogue (operation 11), 60032 packed bytes, in and out: the local
// catalogue of a till that sells while the server is away is filled from these pages.
// A full copy walks the items by number (since = kFullCopy, after = the last number
// received); the changes after it walk them by change counter (since = the counter the copy
// or the last change page answered). Both are keyset pages: no offsets, so a long copy is never
// shifted by changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "serverlink/item_record.h"

namespace orvo {

#pragma pack(push, 1)
struct CataloguePage {
  static constexpr int kItems = 32;
  static constexpr std::int64_t kFullCopy = -1;

  std::int64_t since;        // 0 in: kFullCopy, or the changes after this counter
  std::int64_t after;        // 8 in: the full copy's last item number received (0 at first)
  std::int64_t latest;       // 16 out: full copy: the counter before the page was read, from
                             //   which the changes go on; changes: the last entry's counter
  std::int32_t count;        // 24 out: entries 0 .. count-1 are filled
  std::int32_t more;         // 28 out: 1 when another page follows
  char gone[kItems];         // 32 out: 1 = the item was removed; only its number is set
  ItemRecord items[kItems];  // 64 out
};
#pragma pack(pop)

static_assert(sizeof(CataloguePage) == 64 + 32 * 1874);
static_assert(offsetof(CataloguePage, items) == 64);

// The operators' logon data (operation 12) as the Parameters record carries it, 4400 packed
// bytes: names (operator n in slot n - 1), numeric passwords (operator n in slot n) and the
// logon-list flags (not 0 in slot n - 1 hides operator n). Passwords come in clear, as in
// operation 2; the till keeps them only in their protected form.
struct OperatorLogon {
  char names[100][30];
  char passwords[100][10];
  std::int32_t hidden[100];
};

static_assert(sizeof(OperatorLogon) == 4400);

}  // namespace orvo
