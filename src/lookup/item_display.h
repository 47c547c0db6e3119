// The inventory card 801 and the browse form 805, showing the current Item record, and the
// texts they share. Nothing typed into them is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "lookup/customer_display.h"

namespace orvo {

class Canvas;
class DateFormatter;
struct ParametersRecord;
struct Terminal;

// "Tax 1 and 2", "Tax 1", "Tax 2", else "Non taxable".
const char* ItemTaxText(std::int32_t taxCode);
// The three-letter code of display category 0-17; empty for any other value.
std::string ItemCategoryText(const ParametersRecord& p, std::int32_t category);
// A "dd/mm/yyyy" date in the picture "ddd d MMM yy" when it is a date from 1980 on, else as
// stored (record text).
std::string ItemDateText(std::string_view stored, const DateFormatter& dates);

// The picture file of the current Item record: "m%I64d.bmp" for an item with its own
// picture, else "STOCK%d.bmp".
std::string ItemPictureName(const Terminal& t);

// Fetches the card's picture into the working folder (the picture transfer).
using PictureFetch = std::function<void(std::string_view name)>;

void ShowInventoryCard(Terminal& t, const PictureFetch& fetch);
BrowseAnswer ShowInventoryBrowse(Terminal& t);

// Paints the card's picture square (48 x 48, at the canvas origin): the picture file of the
// current Item record stretched into it when it is a BMP whose headers hold; on a screen of
// 8 bits per pixel only when the palette rule gives a palette. Nothing is drawn otherwise.
void PaintInventoryPicture(Canvas& c, const Terminal& t);

}  // namespace orvo
