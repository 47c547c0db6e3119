// The category button pages answered from the local catalogue while the server is away, by
// the server's own rules, so the pages and their positions are the ones it would give.
#include <cstring>
#include <string>

#include "offline/local_catalogue.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

constexpr int kAllCategories = 18;

std::string PictureNameOf(const ItemRecord& item) {
  const std::int64_t number = item.number;
  if (item.ownPicture) return "m" + std::to_string(number) + ".bmp";
  if (item.stockPicture > 0) return "STOCK" + std::to_string(item.stockPicture) + ".bmp";
  return {};
}

void FillPage(ButtonPage& io, const std::vector<ItemRecord>& items) {
  std::memset(io.itemNumbers, 0, sizeof io.itemNumbers);
  std::memset(io.texts, 0, sizeof io.texts);
  for (std::size_t i = 0; i < items.size() && i < ButtonPage::kButtons; ++i) {
    io.itemNumbers[i] = items[i].number;
    WriteText(io.texts[i], ReadText(items[i].description));
    WriteText(io.texts[ButtonPage::kPictureTextBase + i], PictureNameOf(items[i]));
  }
  if (!items.empty()) io.position = items.front().number;
}

}  // namespace

Status LocalCatalogue::firstButtonPage(ButtonPage& io) const {
  const std::int32_t category = io.category;
  io.position = 0;
  if (category < 0 || category > kAllCategories) {
    FillPage(io, {});
    return Status::Ok();
  }
  auto items = itemsOf(category, 1, ButtonPage::kButtons, false);
  if (!items.ok()) return items.status();
  FillPage(io, *items);
  return Status::Ok();
}

Status LocalCatalogue::nextButtonPage(ButtonPage& io) const {
  const std::int32_t category = io.category;
  const std::int32_t direction = io.direction;
  const std::int64_t position = io.position;
  if (category < 0 || category > kAllCategories || position < 0 ||
      (direction != ButtonPage::kDirectionNext && direction != ButtonPage::kDirectionPrevious)) {
    FillPage(io, {});
    io.position = position;
    return Status::Ok();
  }
  std::vector<ItemRecord> page;
  if (direction == ButtonPage::kDirectionNext) {
    // The page shown starts at `position`: the next one is the eight after it.
    auto items = itemsOf(category, position, 2 * ButtonPage::kButtons, false);
    if (!items.ok()) return items.status();
    if (items->size() > ButtonPage::kButtons)
      page.assign(items->begin() + ButtonPage::kButtons, items->end());
  } else {
    auto items = itemsOf(category, position, ButtonPage::kButtons, true);
    if (!items.ok()) return items.status();
    if (!items->empty() && items->size() < ButtonPage::kButtons) {
      // Fewer than a page before: back to the first page, so pages stay aligned.
      items = itemsOf(category, 1, ButtonPage::kButtons, false);
      if (!items.ok()) return items.status();
    }
    page = std::move(*items);
  }
  FillPage(io, page);
  if (page.empty()) io.position = position;  // the till keeps showing the page it has
  return Status::Ok();
}

}  // namespace orvo
