#include "topics/topic_pane.h"

#include "parts/window_parts.h"
#include "topics/topic_cell_delegates.h"
#include "topics/topic_table_columns.h"
#include "topics/topic_table_model.h"
#include "topics/topic_table_proxy.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace tessholm {
namespace {

class TopicTableView : public QTreeView {
public:
    // Gets the row whose menu is asked for and the point of the screen where it opens.
    std::function<void(const QModelIndex&, const QPoint&)> on_menu_request;

    // The row a menu acts on shows highlighted, as a selected row does,
    // without being selected (which would read it).
    void set_menu_row(const QModelIndex& row) {
        menu_row_ = row;
        viewport()->update();
    }

protected:
    // Of a current row that the search hides, the view would make the next
    // row current and select it; the selection follows only the user.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override {
        const QModelIndex current = currentIndex();
        if (current.isValid() && current.row() >= start && current.row() <= end)
            selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        QTreeView::rowsAboutToBeRemoved(parent, start, end);
    }

    // A right click opens the row's menu without selecting the row, which
    // would mark its articles read.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QTreeView::mousePressEvent(event);
    }

    // A right click asks for the menu of the row under the mouse, the menu
    // key for that of the current row.
    void contextMenuEvent(QContextMenuEvent* event) override {
        const bool by_mouse = event->reason() == QContextMenuEvent::Mouse;
        const QModelIndex row = by_mouse ? indexAt(event->pos()) : currentIndex();
        if (!row.isValid() || !on_menu_request) return;
        set_menu_row(row);
        on_menu_request(row, by_mouse ? event->globalPos() : viewport()->mapToGlobal(visualRect(row).center()));
    }

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!menu_row_.isValid() || index.row() != menu_row_.row()) return QTreeView::drawRow(painter, option, index);
        QStyleOptionViewItem highlighted = option;
        highlighted.state |= QStyle::State_Selected;
        QTreeView::drawRow(painter, highlighted, index);
    }

private:
    QPersistentModelIndex menu_row_;
};

TopicTableView* topic_table(QAbstractItemModel* shown) {
    auto* table = new TopicTableView;
    table->setObjectName(QStringLiteral("table"));
    table->setRootIsDecorated(false);
    table->setItemsExpandable(false);
    table->setUniformRowHeights(true);
    table->setAllColumnsShowFocus(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setModel(shown);
    QHeaderView* header = table->header();
    header->setSectionsMovable(false);
    // Ascending, descending, then no sort: the model's own order. No column sorts at first.
    header->setSortIndicatorClearable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    // The mark shows only while a column sorts; hidden, it takes no room in
    // the headings' widths either.
    header->setSortIndicatorShown(false);
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, header,
                     [header](int column) { header->setSortIndicatorShown(column >= 0); });
    return table;
}

}  // namespace

TopicPane::TopicPane(QWidget* parent) : QGroupBox(QStringLiteral("Beiträge und Themen"), parent) {
    QVBoxLayout* content = group_content(*this);
    auto* search_row = new QHBoxLayout;
    search_row->setContentsMargins(0, 0, 0, 0);
    search_row->setSpacing(6);
    auto* label = left_aligned_label(QStringLiteral("&Suchen:"));
    search_field_ = new QLineEdit;
    search_field_->setObjectName(QStringLiteral("search_field"));
    search_field_->setPlaceholderText(QStringLiteral("Überschrift, Thema, Quelle oder Zusammenfassung"));
    search_field_->setClearButtonEnabled(true);
    label->setBuddy(search_field_);
    unread_only_box_ = new QCheckBox(QStringLiteral("&Nur ungelesene"));
    unread_only_box_->setObjectName(QStringLiteral("unread_only_box"));
    count_label_ = new QLabel;
    count_label_->setObjectName(QStringLiteral("topic_count_label"));
    search_row->addWidget(label);
    search_row->addWidget(search_field_, 1);
    search_row->addWidget(unread_only_box_);
    search_row->addWidget(count_label_);
    content->addLayout(search_row);
    content->addSpacing(6);

    model_ = new TopicTableModel(this);
    proxy_ = new TopicTableProxy(model_, this);
    TopicTableView* table = topic_table(proxy_);
    table->on_menu_request = [this](const QModelIndex& row, const QPoint& global_point) {
        emit topic_menu_requested(row.data(TOPIC_POSITION_ROLE).value<qulonglong>(), global_point);
    };
    table_ = table;
    columns_ = new TopicColumnLayout(table_);
    install_topic_cell_delegates(*table_);
    content->addWidget(table_);

    connect(search_field_, &QLineEdit::textChanged, proxy_, &TopicTableProxy::set_query);
    connect(unread_only_box_, &QCheckBox::toggled, proxy_, &TopicTableProxy::set_unread_only);
    // With "Nur ungelesene", rows leave the table as they become read.
    connect(model_, &QAbstractItemModel::dataChanged, this, &TopicPane::_show_count);
    connect(proxy_, &TopicTableProxy::matches_changed, this, &TopicPane::_show_count);
    connect(proxy_, &TopicTableProxy::matches_changed, this, &TopicPane::_drop_hidden_selection);
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { selected_position_.reset(); });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TopicPane::_selection_changed);
    // After the view has sorted: the current row stays in sight.
    connect(table_->header(), &QHeaderView::sortIndicatorChanged, this, [this] {
        if (table_->currentIndex().isValid()) table_->scrollTo(table_->currentIndex());
    });
    for (const int key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), table_, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated,
                this, &TopicPane::open_requested);
    _show_count();
}

void TopicPane::show_topics(std::vector<TopicRowCells> rows, std::vector<QString> search_texts,
                            std::vector<std::size_t> unread_counts) {
    model_->set_topics(std::move(rows), std::move(search_texts), std::move(unread_counts));
    emit topics_replaced();
}

void TopicPane::set_unread_count(std::size_t position, std::size_t count) { model_->set_unread_count(position, count); }

void TopicPane::set_unread_counts(std::vector<std::size_t> counts) { model_->set_unread_counts(std::move(counts)); }

bool TopicPane::clear_focused_search() {
    if (!search_field_->hasFocus() || search_field_->text().isEmpty()) return false;
    search_field_->clear();
    return true;
}

void TopicPane::select_topic(std::size_t position) {
    const auto find_row = [&] {
        for (int row = 0; row < proxy_->rowCount(); ++row)
            if (const QModelIndex index = proxy_->index(row, 0);
                index.data(TOPIC_POSITION_ROLE).toULongLong() == position)
                return index;
        return QModelIndex();
    };
    QModelIndex row = find_row();
    if (!row.isValid() && !search_field_->text().isEmpty()) {
        search_field_->clear();
        row = find_row();
    }
    if (!row.isValid()) return;
    table_->setCurrentIndex(row);
    table_->scrollTo(row);
}

void TopicPane::end_menu_highlight() { static_cast<TopicTableView*>(table_)->set_menu_row({}); }

void TopicPane::make_first_row_current() {
    if (table_->currentIndex().isValid() || proxy_->rowCount() == 0) return;
    table_->selectionModel()->setCurrentIndex(proxy_->index(0, 0), QItemSelectionModel::NoUpdate);
}

void TopicPane::focus_search() {
    search_field_->setFocus(Qt::ShortcutFocusReason);
    search_field_->selectAll();
}

void TopicPane::_show_count() {
    count_label_->setText(QStringLiteral("%1 von %2 Themen").arg(proxy_->match_count()).arg(proxy_->topic_count()));
}

void TopicPane::_selection_changed() {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    _set_selected_position(selected.front().data(TOPIC_POSITION_ROLE).value<qulonglong>());
    emit topic_selected(*selected_position_);
}

void TopicPane::_set_selected_position(std::optional<std::size_t> position) {
    selected_position_ = position;
    proxy_->keep_shown(position);
}

void TopicPane::_drop_hidden_selection() {
    // A row the search hides leaves the selection.
    if (!selected_position_ || table_->selectionModel()->hasSelection()) return;
    _set_selected_position(std::nullopt);
    emit selected_topic_hidden();
}

}  // namespace tessholm
