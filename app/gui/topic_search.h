// The search field above the topic table: as the user types, the rows whose
// topic does not match are hidden, and a label counts "{n} von {m} Themen".
#pragma once

#include "topic_filter.h"

#include <QObject>

#include <QString>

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

    // After the table was refilled: the searchable texts of its topics, one
    // per row id.
    void set_texts(std::vector<QString> texts);

private:
    void _show_matches();

    QLabel* count_label_;
    QTreeWidget* table_;
    TopicFilter filter_;
};

}  // namespace tessholm
