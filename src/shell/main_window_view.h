// What the shell needs from the main window. The Qt main window implements it; tests use a
// recording fake. Texts are record text (Windows-1252 bytes); the window converts them.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

class MainWindowView {
 public:
  virtual ~MainWindowView() = default;

  virtual void setCaption(std::string_view text) = 0;

  // The entry box. Its line breaks read back as "\r\n" (a lone "\n" is taken as one too).
  virtual std::string entryText() const = 0;
  virtual void setEntryText(std::string_view text) = 0;  // puts the caret at the end
  virtual void focusEntry() = 0;

  // Repaints after the shell changed what they show.
  virtual void repaintItemButtons() = 0;  // the eight item buttons (itemButtonFace)
  // The scroll and next/previous buttons and, in the wide layout, the old and the new
  // category button.
  virtual void repaintCategorySelector(int oldCategory, int newCategory) = 0;
  virtual void repaintTotals() = 0;  // the "Trade sale" text and the totals panel

  virtual void setMenuChecked(int id, bool on) = 0;
  virtual void setTooltipsEnabled(bool on) = 0;

  // Destroys the main window; its destruction posts the quit message with code 0.
  virtual void closeWindow() = 0;
  // Posts the quit message: the message loop ends and the shutdown runs (or is skipped).
  virtual void postQuit(int code) = 0;
};

}  // namespace orvo
