// Draws the link list's active entry with a dotted frame, on every platform.
#pragma once

#include <QStyledItemDelegate>

namespace tessholm {

class LinkListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tessholm
