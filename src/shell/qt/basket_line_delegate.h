// Draws a basket line so that its amount is always seen: a description too long for the
// list's visible width is cut with an ellipsis, never the amount at its end.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStyledItemDelegate>

namespace orvo {

// The text shown for basket line `text` ("description (stock)  amount") in `width` pixels.
QString ShownBasketLine(const QString& text, const QFontMetrics& metrics, int width);

class BasketLineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace orvo
