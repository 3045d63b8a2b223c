#include "topics/topic_cell_delegates.h"

#include "parts/title_markup.h"
#include "parts/window_style.h"
#include "topics/topic_table_model.h"
#include "topics/topic_view.h"

#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

namespace tessholm {
namespace {

// The cell's background, selection and focus as the style draws them, without its text.
void draw_empty_cell(QPainter* painter, QStyleOptionViewItem& option) {
    option.text.clear();
    const QWidget* view = option.widget;
    if (QStyle* style = view ? view->style() : nullptr)
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, view);
}

// A dot where the topic has unread articles; the cell's text, "NEU" or
// "BEREITS BEKANNT", stays for its tool tip, for sorting and for screen readers.
class StateMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& given, const QModelIndex& index) const override {
        QStyleOptionViewItem option = given;
        initStyleOption(&option, index);
        const bool unread = option.text == topic_state_text(1);
        draw_empty_cell(painter, option);
        if (!unread) return;
        const qreal diameter = std::max(6.0, option.fontMetrics.height() * 0.45);
        const QRectF dot(0, 0, diameter, diameter);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                                : QColor(QLatin1String(TITLE_COLOR)));
        painter->drawEllipse(dot.translated(QRectF(option.rect).center() - dot.center()));
        painter->restore();
    }
};

// A headline with tags in runs of bold and italic type, cut with "…" where
// the column ends; one without tags as any cell.
class HeadlineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& given, const QModelIndex& index) const override {
        const QString markup = index.data(TITLE_MARKUP_ROLE).toString();
        if (markup.isEmpty()) return QStyledItemDelegate::paint(painter, given, index);
        QStyleOptionViewItem option = given;
        initStyleOption(&option, index);
        draw_empty_cell(painter, option);

        const QWidget* view = option.widget;
        const int margin = view ? view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1 : 3;
        const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                   : QPalette::Inactive;
        painter->save();
        painter->setPen(option.palette.color(
            group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        int left = room.left();
        for (const TitleRun& run : title_runs(markup)) {
            QFont font = option.font;
            if (run.bold) font.setBold(true);
            if (run.italic) font.setItalic(true);
            const QFontMetrics metrics(font);
            const int space = room.right() + 1 - left;
            const int width = metrics.horizontalAdvance(run.text);
            const QString shown = width <= space ? run.text : metrics.elidedText(run.text, Qt::ElideRight, space);
            painter->setFont(font);
            painter->drawText(QRect(left, room.top(), space, room.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
            if (width > space) break;
            left += width;
        }
        painter->restore();
    }
};

}  // namespace

void install_topic_cell_delegates(QTreeView& table) {
    table.setItemDelegateForColumn(topic_column(TopicField::state), new StateMarkDelegate(&table));
    table.setItemDelegateForColumn(topic_column(TopicField::title), new HeadlineDelegate(&table));
}

}  // namespace tessholm
