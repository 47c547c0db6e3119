// Which picture each button of the main window shows, pressed and otherwise.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

struct ButtonFaces {
  int id = 0;
  std::string_view pressed, normal;  // bitmap resource names
};

// The face pair of an owner-drawn button; null for ids without one (the category buttons
// choose theirs by the current category, see CategoryFace).
const ButtonFaces* FacesOf(int id);

// "cb" when the category button is pressed or is the current category, else "eb".
std::string_view CategoryFace(bool pressed, bool current);

// The fixed image of keypad button 2430-2441; empty for other ids.
std::string_view KeypadFace(int id);

// ":/bitmaps/<name>.png".
std::string BitmapPath(std::string_view name);

}  // namespace orvo
