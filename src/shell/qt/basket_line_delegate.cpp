// Basket lines with their amount kept whole.
#include "shell/qt/basket_line_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace orvo {
namespace {
constexpr int kTextMargin = 8;  // the item's own padding on both sides
}

QString ShownBasketLine(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  qsizetype space = text.lastIndexOf(' ');
  if (space < 0) return metrics.elidedText(text, Qt::ElideRight, width);
  while (space > 0 && text[space - 1] == ' ') --space;
  const QString amount = text.mid(space);  // with the spaces before it
  const int room = width - metrics.horizontalAdvance(amount);
  return metrics.elidedText(text.left(space), Qt::ElideRight, std::max(room, 0)) + amount;
}

void BasketLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // The item is as wide as the list scrolls; the amount must fit what is seen of it.
  const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
  if (view != nullptr) {
    const int visible = view->viewport()->width() - opt.rect.left() - kTextMargin;
    opt.text = ShownBasketLine(opt.text, opt.fontMetrics, visible);
  }
  QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

}  // namespace orvo
