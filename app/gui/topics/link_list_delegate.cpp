/*
 * Lets the base class paint an entry without its focus mark, then draws a dotted frame over the
 * entry that has the focus.
 */
#include "topics/link_list_delegate.h"

#include <QPainter>
#include <QPen>

namespace tessholm {

void LinkListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;  // the style's own focus mark is replaced below
    QStyledItemDelegate::paint(painter, plain, index);
    if (!(option.state & QStyle::State_HasFocus)) return;
    painter->save();
    QPen pen(option.palette.color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    pen.setWidth(1);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height; without the -1
    // its right and bottom lines would fall outside the entry.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace tessholm
