// The owner-drawn controls of the dialogs: the inventory card's picture square.
#pragma once

namespace orvo {

class QtUi;
struct Terminal;

void InstallDialogPainters(QtUi& ui, const Terminal& t);

}  // namespace orvo
