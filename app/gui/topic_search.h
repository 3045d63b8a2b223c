// The search field above the topic table: as the user types, the rows whose
// topic does not match are hidden, and a label counts "{n} von {m} Themen".
#pragma once

#include "tessholm/records.h"
#include "topic_filter.h"

#include <QObject>

#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace tessholm {

class TopicSearch : public QObject {
    Q_OBJECT

public:
    // The table's rows are TopicRows.
    TopicSearch(QLineEdit* field, QLabel* count_label, QTreeWidget* table);

    // After the table was refilled with one row per topic of groups.
    void set_topics(const std::vector<TopicGroup>& groups, const std::vector<ArticleRecord>& records);

private:
    void _show_matches();

    QLabel* count_label_;
    QTreeWidget* table_;
    TopicFilter filter_;
};

}  // namespace tessholm
