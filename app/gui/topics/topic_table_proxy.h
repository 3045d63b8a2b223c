// What the topic table shows of its model: the topics that match the search
// field's words (TopicFilter), with "Nur ungelesene" only those with unread
// articles and the one kept shown, sorted by the column the user chose. While no
// column sorts, the rows keep the grouping's order; equal values keep it in
// both directions.
#pragma once

#include "topics/topic_filter.h"

#include <QSortFilterProxyModel>

#include <cstddef>
#include <optional>

namespace tessholm {

class TopicTableModel;

class TopicTableProxy : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // Shows the rows of model (not owned), which it must outlive.
    explicit TopicTableProxy(TopicTableModel* model, QObject* parent = nullptr);

    // An empty query, or one of blanks only, shows every topic.
    void set_query(const QString& query);

    // Only topics with unread articles, besides the one kept shown.
    void set_unread_only(bool unread_only);
    // The topic that stays shown when it becomes read: the reader is looking at it.
    void keep_shown(std::optional<std::size_t> position);

    // The topics shown.
    std::size_t match_count() const;
    std::size_t topic_count() const { return filter_.topic_count(); }

signals:
    // The topics shown or their number may have changed: after a query and after the model was refilled.
    void matches_changed();

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    TopicTableModel* model_;
    TopicFilter filter_;  // over the model's search texts
    bool unread_only_ = false;
    std::optional<std::size_t> kept_shown_;
};

}  // namespace tessholm
