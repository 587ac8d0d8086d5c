/*
 * Paints the name column with the standard delegate. For the two image columns, the style draws
 * only background, selection and focus, and the cell's icon is then centred at 23 by 23 pixels.
 * Every cell gets a grey right and bottom line, and the size hint makes rows tall enough for an
 * image with its margin.
 */
#include "devmanager/ui/DeviceListDelegate.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "devmanager/dialog/CKitrosterDlg.h"

namespace quorvane::ui {

namespace {

constexpr int kImageSide = devmanager::CKitrosterDlg::kImageWidth;
// Room around an image so that the grid lines do not touch it.
constexpr int kImageMargin = 2;
const QColor kGridColour(0xc0, 0xc0, 0xc0);

}  // namespace

void DeviceListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (index.column() == devmanager::CKitrosterDlg::kColumnName) {
    QStyledItemDelegate::paint(painter, option, index);
  } else {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // The icon is copied before it is cleared, so the style cannot draw it at its default place.
    const QIcon icon = cell.icon;
    // The style draws the background, selection and focus only.
    cell.icon = QIcon();
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (!icon.isNull()) {
      const QRect target = QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(kImageSide, kImageSide),
                                               option.rect);
      icon.paint(painter, target);
    }
  }
  // Saving and restoring the painter keeps the grey pen from reaching later painting.
  painter->save();
  painter->setPen(kGridColour);
  // Only right and bottom edges are drawn; neighbouring cells supply each cell's left and top
  // lines.
  painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

QSize DeviceListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // Example: a 20-pixel style height becomes 27, that is 23 plus 2 on each side.
  size.setHeight(std::max(size.height(), kImageSide + 2 * kImageMargin));
  return size;
}

}  // namespace quorvane::ui
