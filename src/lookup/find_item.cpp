// The display search, the item pick lists and the item search for selling.
#include "lookup/find_item.h"

#include <string>

#include "lookup/lookup_calls.h"
#include "lookup/pick_list.h"
#include "lookup/search_kind.h"
#include "platform/ui/ui.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

constexpr std::size_t kTextLimit = 29;  // what the request's text field holds

// A SKU search is told apart by its key alone: keys of -2 and below belong to it, -1 and above to
// the other searches.
std::int64_t FirstKey(ItemSearchMode mode) { return mode == ItemSearchMode::kSku ? -2 : -1; }
std::int64_t NextKey(ItemSearchMode mode, std::int64_t shown) {
  // Folds the last item number into the SKU range: after item 15 the key is -17. Item 0 would give
  // -2, the first key, so the two ranges never meet.
  return mode == ItemSearchMode::kSku ? -shown - 2 : shown;
}

// Every match, one line each: "%I64d %s" (number, description).
std::int64_t PickItem(Terminal& t, ItemSearchMode mode, const std::string& text) {
  // Captured by reference and moved on by each step, so the list is built by repeated lookups,
  // each continuing after the item before.
  std::int64_t key = FirstKey(mode);
  const PickStep step = [&](std::int64_t& found, std::string& line) -> Status {
    Status s = ItemLookupStatus(t, key, text);
    if (!s.ok()) return s;
    found = t.item.number;
    key = NextKey(mode, found);
    line = std::to_string(found) + " " + ReadText(t.item.description);
    return Status::Ok();
  };
  return RunPickList(t, step, kInventorySearchCaption);
}

bool UsesPickList(const Terminal& t, ItemSearchMode mode, SearchKind kind) {
  if (!t.live.optionOn(kOptInventoryList)) return false;
  // A SKU search uses the list even when digits were typed; other searches use it only for text.
  return mode == ItemSearchMode::kSku || kind == SearchKind::kText;
}

// How Walk ended. kNone covers a failed call as well as no match, and kShown belongs to number
// searches.
enum class Ending : std::uint8_t { kShown, kOk, kCancel, kNone };

// Steps 4 to 7 of the searches from `key`; `display` shows a number search's item on the
// card, else the search is for selling and ends on the browse form's choice.
Ending Walk(Terminal& t, ItemSearchMode mode, SearchKind kind, std::int64_t key,
            const std::string& text, bool display, const PictureFetch& fetch) {
  for (;;) {
    if (!CallItemLookup(t, key, text, CallFailure::kNetworkErrorCode)) return Ending::kNone;
    const std::int64_t number = t.item.number;
    if (kind == SearchKind::kNumber) {
      // A number without an item ends without a message here; the text search below reports it.
      if (number == 0) return Ending::kNone;
      if (display) ShowInventoryCard(t, fetch);
      return Ending::kShown;
    }
    if (number == 0) {
      t.sys.ui->messageBox(Owner::kMainWindow, "No match found", kInventorySearchCaption);
      return Ending::kNone;
    }
    const BrowseAnswer answer = ShowInventoryBrowse(t);
    if (answer == BrowseAnswer::kNext) {
      // Goes through NextKey so that a SKU search stays in its own key range from one match to the
      // next.
      key = NextKey(mode, number);
      continue;
    }
    return answer == BrowseAnswer::kOk ? Ending::kOk : Ending::kCancel;
  }
}

}  // namespace

// Asks for a text, optionally narrows it to one item through the pick list, and lets Walk show the
// result. Nothing is returned; the item stays in t.item.
void FindItem(Terminal& t, ItemSearchMode mode, const Prompts& prompts, const PictureFetch& fetch) {
  std::string text;
  const char* caption = mode == ItemSearchMode::kSku ? "SKU or fragment:"
                                                     : "Find item number / description / fragment";
  if (!prompts.prompt || !prompts.prompt(caption, text)) return;
  // Cut before the kind is determined, so the decision rests on the same text that is sent.
  if (text.size() > kTextLimit) text.resize(kTextLimit);
  std::int64_t key = FirstKey(mode);
  SearchKind kind = SearchKindOf(text).kind;
  if (UsesPickList(t, mode, kind)) {
    const std::int64_t picked = PickItem(t, mode, text);
    if (picked == 0) return;
    // The picked item is fetched by number, so the key must leave the SKU range; with -2 the
    // number would be searched for as a SKU.
    key = -1;
    text = std::to_string(picked);
    kind = SearchKind::kNumber;
  }
  Walk(t, mode, kind, key, text, true, fetch);
}

// Returns the number of the item to sell, or 0, and keeps t.item.number equal to it on every path.
// It always searches as text, so typed digits lead to the browse form or the pick list and not to
// a direct number lookup.
std::int64_t ItemSearchForSelling(Terminal& t, ItemSearchMode mode, std::string_view typed) {
  std::string text(typed.substr(0, kTextLimit));
  if (UsesPickList(t, mode, SearchKind::kText)) {
    const std::int64_t picked = PickItem(t, mode, text);
    if (picked == 0) {
      // Filling the list has already loaded matches into t.item, so the number is cleared to keep
      // an item nobody chose from looking selected.
      t.item.number = 0;
      return 0;
    }
    // Fetches the picked item again, because the record in t.item is the last one the list read.
    if (!CallItemLookup(t, -1, std::to_string(picked), CallFailure::kNetworkErrorCode)) {
      t.item.number = 0;
      return 0;
    }
    return t.item.number;
  }
  // An empty picture fetch is enough, since Walk uses it only when displaying the card.
  const Ending end = Walk(t, mode, SearchKind::kText, FirstKey(mode), text, false, {});
  // Only OK on the browse form selects an item; after Cancel the item last shown would otherwise
  // remain in place.
  if (end != Ending::kOk) t.item.number = 0;
  return t.item.number;
}

}  // namespace orvo
