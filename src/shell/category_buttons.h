// The picture panel: the category selector, the eight item buttons and their pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvo {

struct Shell;
struct Terminal;
struct ParametersRecord;

inline constexpr int kCategoryCount = 19;  // 0-17 and 18 = all categories
inline constexpr int kAllCategoriesIndex = 18;
inline constexpr int kItemButtons = 8;

// Three-letter code of category c (0-18; 18 is "ALL"); empty outside 0-18.
std::string CategoryCodeText(const ParametersRecord& p, int c);
// The categories the next (2454) and previous (2455) buttons step to, with wrap-around.
int CategoryAfter(int c);
int CategoryBefore(int c);

// Loads the first page of the current Category (operation 5) and repaints the buttons.
void FirstPage(Shell& s);
// Scroll back (direction 2, command 2453) or forward (direction 0, command 2456).
void OtherPage(Shell& s, int direction);
// Sets the current category, repaints the selector and loads the first page.
void ChangeCategory(Shell& s, int category);
// Stock pictures "STOCK1.bmp" to "STOCK24.bmp" when the download switch is on.
void DownloadStockPictures(Terminal& t);

// What item button k shows.
struct ItemButtonFace {
  std::int64_t number = 0;        // drawn only when above 0
  std::string caption;            // first 14 characters of caption k (record text)
  std::filesystem::path picture;  // picture file to draw when it exists; empty = none
};
ItemButtonFace FaceOfItemButton(const Terminal& t, int k);

// What the next- and previous-category buttons show: the code of the category they step to,
// empty when the current category is outside 0-18.
std::string NextCategoryFace(const Terminal& t);
std::string PreviousCategoryFace(const Terminal& t);

}  // namespace orvo
