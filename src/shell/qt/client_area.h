// The main window's client area: holds the controls at their layout places and paints the
// frames, the "item" picture and, through the window's painter, the totals panel.
#pragma once

#include <QWidget>
#include <functional>
#include <map>

namespace orvo {

class Canvas;

class ClientArea : public QWidget {
 public:
  explicit ClientArea(QWidget* parent);

  // Registers a child under its command id (or kEntryBoxControl / kBasketListControl) so the
  // layout can place it.
  void addControl(int id, QWidget* w);
  QWidget* control(int id) const;

  // The totals panel's painter, wired in by the window.
  using PanelPainter = std::function<void(Canvas&, int w, int h)>;
  void setPanelPainter(PanelPainter p) { panel_ = std::move(p); }

  // Lays the controls out for the current size (also done on every resize).
  void layOut();
  bool selectorShown() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void showSelector(bool on);
  std::map<int, QWidget*> controls_;
  PanelPainter panel_;
};

// Paints the client area's own drawing (not the controls) on a canvas: the background, the
// frames and the "item" picture. The totals panel ("Trade sale" included) is drawn after it.
void PaintClientArea(Canvas& c, int w, int h);

}  // namespace orvo
