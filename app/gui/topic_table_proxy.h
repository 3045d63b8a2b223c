// What the topic table shows of its model: the topics that match the search
// field's words (TopicFilter), sorted by the column the user chose. While no
// column sorts, the rows keep the grouping's order; equal values keep it in
// both directions.
#pragma once

#include "topic_filter.h"

#include <QSortFilterProxyModel>

#include <cstddef>

namespace tessholm {

class TopicTableModel;

class TopicTableProxy : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // Shows the rows of model (not owned), which it must outlive.
    explicit TopicTableProxy(TopicTableModel* model, QObject* parent = nullptr);

    // An empty query, or one of blanks only, shows every topic.
    void set_query(const QString& query);

    std::size_t match_count() const { return filter_.match_count(); }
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
};

}  // namespace tessholm
