// Where the modeless payment and adjustment dialogs open.
#pragma once

namespace orvo {

class Ui;
class Dialog;

// Centred horizontally over the main window, bottom edge 10 pixels above its bottom edge.
void PlaceOverMainWindowBottom(const Ui& ui, Dialog& d);

}  // namespace orvo
