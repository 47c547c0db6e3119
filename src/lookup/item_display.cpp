// Filling the inventory card and the browse form from the current Item record; the card's
// picture.
#include "lookup/item_display.h"

#include <optional>
#include <vector>

#include "basket/basket.h"
#include "basket/money.h"
#include "lookup/item_templates.h"
#include "lookup/picture_palette.h"
#include "platform/base/cp1252.h"
#include "platform/gdi/bmp_header.h"
#include "platform/gdi/canvas.h"
#include "platform/ui/ui.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "tillaccounts/time_stamps.h"

namespace orvo {
namespace {

using namespace itemform;

// The card's palette: made on first need while a card is open, gone when it closes.
std::optional<std::vector<Rgb>>& CardPalette() {
  // One palette for the whole process, shared by CardProc, which empties it, and
  // PaintInventoryPicture, which fills it. Empty means not made yet or not obtainable, and then
  // the next paint on an 8-bit screen tries again.
  static std::optional<std::vector<Rgb>> palette;
  return palette;
}

// Record fields hold Windows-1252 text and the dialog takes UTF-8, so a field has to be converted
// on its way to a control.
template <std::size_t N>
void Put(Dialog& d, int id, const char (&field)[N]) {
  d.setText(id, Cp1252ToUtf8(ReadText(field)));
}
void PutInt(Dialog& d, int id, std::int64_t n) { d.setText(id, std::to_string(n)); }

// Members both forms show.
void FillCommon(Dialog& d, const Terminal& t) {
  const ItemRecord& it = t.item;
  PutInt(d, kNumber, it.number);
  Put(d, kDescription, it.description);
  // The four SKU controls have consecutive ids, so k = 3 lands on 1106; renumbering them apart
  // would break this loop.
  for (int k = 0; k < 4; ++k) d.setText(kSku1 + k, Cp1252ToUtf8(ReadText(it.sku[k], 40)));
  // When the cost may not be shown the field stays on the form but is emptied, on the card and the
  // browse form alike.
  d.setText(kCost, CostVisible(t) ? FormatMoney(it.costPrice) : std::string());
  d.setText(kPrice, FormatMoney(it.retailPrice));
  d.setText(kCategory, Cp1252ToUtf8(ItemCategoryText(t.live, it.displayCategory)));
  PutInt(d, kInStock, it.inStock);
  d.setText(kTax, ItemTaxText(it.taxCode));
  d.setText(kDateAdded, Cp1252ToUtf8(ItemDateText(ReadText(it.dateAdded), *t.sys.dates)));
}

class CardProc : public DialogProc {
 public:
  CardProc(Terminal& t, const PictureFetch& fetch) : t_(t), fetch_(fetch) {}
  void opened(Dialog& d) override {
    const ItemRecord& it = t_.item;
    // Emptied before the picture is fetched, so that colours made from an earlier item's picture
    // cannot be applied to this one.
    CardPalette().reset();
    FillCommon(d, t_);
    d.setText(kTrade, FormatMoney(it.tradePrice));
    Put(d, kOrderCode, it.orderCode);
    PutInt(d, kOnOrder, it.onOrder);
    PutInt(d, kOrderQuantity, it.orderQuantity);
    PutInt(d, kMinimumOrder, it.minimumOrder);
    PutInt(d, kRestockLevel, it.restockLevel);
    Put(d, kNotes, it.notes);
    d.setText(kDelivery, FormatMoney(it.delivery));
    d.setText(kWeight, FormatMoney(it.weight));
    PutInt(d, kCommitted, it.committed);
    PutInt(d, kDeliveryLead, it.deliveryLead);
    PutInt(d, kLabels, it.labelsToPrint);
    d.setText(kSor, it.saleOrReturn == 1 ? "YES" : "NO");
    // The picture comes from the server each time the card opens; its failures are the
    // transfer's own messages.
    if (fetch_) fetch_(ItemPictureName(t_));
    d.focus(1);
  }
  void command(Dialog& d, int id) override {
    // OK and Cancel do the same here: the card only shows, and ShowInventoryCard ignores the
    // result.
    if (id == 1 || id == 2) d.end(1);
  }
  void closed(Dialog&) override { CardPalette().reset(); }

 private:
  Terminal& t_;
  // Held by reference, so the caller's function must outlive the dialog; it does, because runModal
  // returns before ShowInventoryCard does.
  const PictureFetch& fetch_;
};

class BrowseProc : public DialogProc {
 public:
  explicit BrowseProc(const Terminal& t) : t_(t) {}
  void opened(Dialog& d) override {
    FillCommon(d, t_);
    d.focus(1);
  }
  void command(Dialog& d, int id) override {
    // The dialog result is the BrowseAnswer value itself, which ShowInventoryBrowse turns back
    // into the enum.
    if (id == kNext) d.end(static_cast<int>(BrowseAnswer::kNext));
    if (id == 1) d.end(static_cast<int>(BrowseAnswer::kOk));
    if (id == 2) d.end(static_cast<int>(BrowseAnswer::kCancel));
  }

 private:
  const Terminal& t_;
};

}  // namespace

const char* ItemTaxText(std::int32_t taxCode) {
  switch (taxCode) {
    case kTax1And2:
      return "Tax 1 and 2";
    case kTax1Only:
      return "Tax 1";
    case kTax2Only:
      return "Tax 2";
    default:
      return "Non taxable";
  }
}

std::string ItemCategoryText(const ParametersRecord& p, std::int32_t category) {
  const char* code = p.categoryCode(category);
  // A category without a code comes back as null, which must not reach ReadText, so it becomes an
  // empty text.
  return code ? ReadText(code, 3) : std::string();
}

std::string ItemDateText(std::string_view stored, const DateFormatter& dates) {
  // ShortDate works on a stamp that starts with five time characters, and the item stores only a
  // date, so a midnight time is put in front: "01/02/2024" becomes "00:0001/02/2024". If it is
  // refused, the stored text is returned without that prefix.
  std::string text = "00:00" + std::string(stored);
  if (ShortDate(dates, text)) return text;
  return std::string(stored);
}

std::string ItemPictureName(const Terminal& t) {
  // Item 57 with its own picture gives "m57.bmp"; otherwise stock picture 3 gives "STOCK3.bmp".
  // The fetch and the paint both take the name from here, so the file fetched is the file drawn.
  if (t.item.ownPicture == 1) return "m" + std::to_string(t.item.number) + ".bmp";
  return "STOCK" + std::to_string(t.item.stockPicture) + ".bmp";
}

void ShowInventoryCard(Terminal& t, const PictureFetch& fetch) {
  CardProc proc(t, fetch);
  t.sys.ui->runModal(InventoryCardTemplate(), proc);
}

BrowseAnswer ShowInventoryBrowse(Terminal& t) {
  BrowseProc proc(t);
  const int r = t.sys.ui->runModal(InventoryBrowseTemplate(), proc);
  if (r == static_cast<int>(BrowseAnswer::kNext)) return BrowseAnswer::kNext;
  if (r == static_cast<int>(BrowseAnswer::kOk)) return BrowseAnswer::kOk;
  // A result that is neither Next nor OK counts as Cancel.
  return BrowseAnswer::kCancel;
}

void PaintInventoryPicture(Canvas& c, const Terminal& t) {
  const std::string name = ItemPictureName(t);
  const std::filesystem::path file = t.sys.folder / name;
  // A missing file, or one whose headers do not hold, draws nothing.
  if (!ReadBmpFile(file).ok()) return;
  // Only a screen of 8 bits per pixel needs a palette. It is read from the file at the first paint
  // and reused by later ones until the card closes; it must be selected before the bitmap is
  // drawn.
  if (c.deviceCaps(DeviceCap::kBitsPixel) == 8) {
    std::optional<std::vector<Rgb>>& palette = CardPalette();
    if (!palette) palette = PaletteFromPictureFile(file);
    if (!palette) return;
    c.selectPalette(*palette);
  }
  c.drawBitmap(file.string(), Rect{0, 0, kPictureSide, kPictureSide});
}

}  // namespace orvo
