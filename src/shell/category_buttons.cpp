// The picture panel: category changes, first and other pages (operations 5 and 6), the
// stock pictures, and what each item button shows.
#include "shell/category_buttons.h"

#include <cstdio>
#include <cstring>

#include "platform/ui/ui.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"
#include "shell/main_window_view.h"
#include "shell/picture_transfer.h"
#include "shell/shell.h"

namespace orvo {
namespace {

// Drives the panel of item buttons: it asks the server for a page of the current category, copies
// the reply to the page on display, fetches the pictures and repaints. t.buttons is the record
// exchanged with the server, while pageItems and pageTexts hold what the buttons show, so a failed
// call or an empty page leaves the display alone. The category lives in an option of the live
// record and is read afresh for each request.
constexpr int kStockPictures = 24;
constexpr std::size_t kCaptionChars = 14;

int CurrentCategory(const Terminal& t) { return t.live.optionLong(kOptCategory); }

// Operations 5 and 6; a failure has been reported when this returns false.
bool PageCall(Terminal& t, bool first) {
  const Op op = first ? Op::kFirstButtonPage : Op::kNextButtonPage;
  return RemoteCall(*t.sys.ui, op, CallFailure::kButtons,
                    [&t, first] {
                      return first ? t.sys.server->firstButtonPage(t.buttons)
                                   : t.sys.server->nextButtonPage(t.buttons);
                    })
      .ok();
}

// Copies a successful reply to the page on display, fetches its pictures and repaints.
void ShowPage(Shell& s) {
  Terminal& t = s.t;
  for (int k = 0; k < ButtonPage::kButtons; ++k)
    t.pageItems[static_cast<std::size_t>(k)] = t.buttons.itemNumbers[k];
  // The first half of the texts are captions and the second half picture names; FaceOfItemButton
  // relies on that split.
  for (std::size_t i = 0; i < t.pageTexts.size(); ++i) {
    std::memcpy(t.pageTexts[i].data(), t.buttons.texts[i], t.pageTexts[i].size());
  }
  if (t.live.option(kOptTransferPictures) == 1) {
    for (int k = 0; k < ButtonPage::kButtons; ++k) {
      const std::string name = ReadText(t.buttons.pictureName(k), 40);
      if (!name.empty() && name.front() == 'm') TransferPicture(t, name);
    }
  }
  // Repainting comes last, after the transfers, so that the buttons can pick up pictures that have
  // just arrived.
  s.view.repaintItemButtons();
}

}  // namespace

std::string CategoryCodeText(const ParametersRecord& p, int c) {
  if (c == kAllCategoriesIndex) return "ALL";
  const char* code = p.categoryCode(c);
  if (code == nullptr) return {};
  return ReadText(code, 3);
}

// Both directions run in a ring that includes the "ALL" entry: after it comes 0, and before 0
// comes "ALL". A value out of range enters the ring at the same two places.
int CategoryAfter(int c) { return (c < 0 || c >= kAllCategoriesIndex) ? 0 : c + 1; }
int CategoryBefore(int c) {
  return (c <= 0 || c > kAllCategoriesIndex) ? kAllCategoriesIndex : c - 1;
}

void FirstPage(Shell& s) {
  Terminal& t = s.t;
  // Position and category are the request; the reply then overwrites the same record.
  t.buttons.position = 0;
  t.buttons.category = CurrentCategory(t);
  if (!PageCall(t, true)) return;
  ShowPage(s);
}

void OtherPage(Shell& s, int direction) {
  Terminal& t = s.t;
  t.buttons.category = CurrentCategory(t);
  t.buttons.direction = direction;
  if (!PageCall(t, false)) return;
  // By now the empty reply is in t.buttons, but pageItems and pageTexts still hold the page on
  // display.
  if (t.buttons.itemNumbers[0] == 0) return;  // no such page: keep the one on display
  ShowPage(s);
}

void ChangeCategory(Shell& s, int category) {
  const int old = CurrentCategory(s.t);
  // Must come before FirstPage, which reads the category back from this option. The new category
  // stays selected even if that call fails.
  s.t.live.setOptionLong(kOptCategory, category);
  s.view.repaintCategorySelector(old, category);
  FirstPage(s);
}

void DownloadStockPictures(Terminal& t) {
  if (t.live.option(kOptTransferPictures) == 0) return;
  for (int i = 1; i <= kStockPictures; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "STOCK%d.bmp", i);
    TransferPicture(t, name);
  }
}

ItemButtonFace FaceOfItemButton(const Terminal& t, int k) {
  ItemButtonFace face;
  if (k < 0 || k >= ButtonPage::kButtons) return face;
  const auto i = static_cast<std::size_t>(k);
  face.number = t.pageItems[i];
  // An empty slot gets neither caption nor picture, even if texts came with it.
  if (face.number <= 0) return face;  // the face alone
  face.caption = ReadText(t.pageTexts[i].data(), kCaptionChars);
  const std::string picture = ReadText(t.pageTexts[i + ButtonPage::kButtons].data(), 40);
  // The name came from the server, so it is joined to the till's folder only when it is a plain
  // file name.
  if (IsPlainFileName(picture)) face.picture = PictureFile(t.sys.folder, picture);
  return face;
}

std::string NextCategoryFace(const Terminal& t) {
  const int c = CurrentCategory(t);
  // CategoryAfter would turn a value out of range into 0; here the button is left blank instead.
  if (c < 0 || c > kAllCategoriesIndex) return {};
  return CategoryCodeText(t.live, CategoryAfter(c));
}

std::string PreviousCategoryFace(const Terminal& t) {
  const int c = CurrentCategory(t);
  if (c < 0 || c > kAllCategoriesIndex) return {};
  return CategoryCodeText(t.live, CategoryBefore(c));
}

}  // namespace orvo
