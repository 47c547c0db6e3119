// Feeds arbitrary button pages from "the server" to the item buttons: whatever the page holds,
// a picture to draw is a file directly inside the working folder, and captions stay short.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "doubles/test_services.h"
#include "serverlink/terminal.h"
#include "shell/category_buttons.h"
#include "shell/picture_transfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvo;
  static TestServices* services = [] {
    auto* s = new TestServices;
    s->folder = "/nonexistent-orvo-folder";
    return s;
  }();
  static Terminal* t = new Terminal(*services);
  ButtonPage page{};
  std::memcpy(&page, data, size < sizeof page ? size : sizeof page);
  for (int k = 0; k < ButtonPage::kButtons; ++k) {
    t->pageItems[static_cast<std::size_t>(k)] = page.itemNumbers[k];
    std::memcpy(t->pageTexts[static_cast<std::size_t>(k)].data(), page.texts[k], 40);
    std::memcpy(t->pageTexts[static_cast<std::size_t>(k + 8)].data(), page.texts[k + 8], 40);
    const ItemButtonFace face = FaceOfItemButton(*t, k);
    if (face.caption.size() > 14) std::abort();
    if (!face.picture.empty() && face.picture.parent_path() != services->folder) std::abort();
    if (!face.picture.empty() && !IsPlainFileName(face.picture.filename().string())) std::abort();
  }
  return 0;
}
