#include "topics/topic_table_proxy.h"

#include "topics/topic_table_model.h"

#include <utility>

namespace tessholm {

TopicTableProxy::TopicTableProxy(TopicTableModel* model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
    // Connected before setSourceModel, so that the filter has the new texts
    // when this proxy rebuilds its rows after the model's reset.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { filter_.set_texts(model_->search_texts()); });
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { kept_shown_.reset(); });
    connect(this, &QAbstractItemModel::modelReset, this, &TopicTableProxy::matches_changed);
    setSourceModel(model_);
}

void TopicTableProxy::set_query(const QString& query) {
    filter_.set_query(query);
    invalidateRowsFilter();
    emit matches_changed();
}

void TopicTableProxy::set_unread_only(bool unread_only) {
    unread_only_ = unread_only;
    invalidateRowsFilter();
    emit matches_changed();
}

void TopicTableProxy::keep_shown(std::optional<std::size_t> position) {
    const std::optional<std::size_t> before = std::exchange(kept_shown_, position);
    // The topic kept before leaves the table when it has become read.
    if (unread_only_ && before && before != position) {
        invalidateRowsFilter();
        emit matches_changed();
    }
}

std::size_t TopicTableProxy::match_count() const {
    return unread_only_ ? static_cast<std::size_t>(rowCount()) : filter_.match_count();
}

bool TopicTableProxy::filterAcceptsRow(int source_row, const QModelIndex&) const {
    const auto position = static_cast<std::size_t>(source_row);
    if (position < filter_.topic_count() && !filter_.matches(position)) return false;
    return !unread_only_ || model_->unread_count(position) > 0 || position == kept_shown_;
}

bool TopicTableProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const int order = model_->compare(left.row(), right.row(), left.column());
    if (order != 0) return order < 0;
    // Equal values keep the grouping's order in both directions: a descending
    // sort asks whether the right row comes before the left.
    return sortOrder() == Qt::DescendingOrder ? left.row() > right.row() : left.row() < right.row();
}

}  // namespace tessholm
