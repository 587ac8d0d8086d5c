#pragma once
// Draws the cells of Kitroster's device list as the list control did: the
// images of columns 0 and 2 centred in their cells, the name centred, and
// grid lines between all cells.

#include <QStyledItemDelegate>

namespace quorvane::ui {

class DeviceListDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quorvane::ui
