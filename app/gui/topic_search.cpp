/*
 * Hides the table rows that do not match the search text and keeps the count label in step. A
 * typed query and a new set of texts both end in the same pass over the rows, which asks the
 * filter by each row's own position, not its place on screen, so sorting does not disturb the
 * match.
 */
#include "topic_search.h"

#include "topic_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <utility>

namespace tessholm {

TopicSearch::TopicSearch(QLineEdit* field, QLabel* count_label, QTreeWidget* table)
    : QObject(table), count_label_(count_label), table_(table) {
    connect(field, &QLineEdit::textChanged, this, [this](const QString& query) {
        filter_.set_query(query);
        _show_matches();
    });
    _show_matches();
}

void TopicSearch::set_texts(std::vector<QString> texts) {
    filter_.set_texts(std::move(texts));
    _show_matches();
}

void TopicSearch::_show_matches() {
    const QModelIndex top;
    for (int row = 0; row < table_->topLevelItemCount(); ++row) {
        const auto* topic_row = static_cast<const TopicRow*>(table_->topLevelItem(row));
        const std::size_t position = topic_row->position();
        // A row whose position has no text in the filter stays visible: with 3 texts, position 3
        // is shown unasked.
        const bool hide = position < filter_.topic_count() && !filter_.matches(position);
        if (table_->isRowHidden(row, top) != hide) table_->setRowHidden(row, top, hide);
    }
    count_label_->setText(QStringLiteral("%1 von %2 Themen").arg(filter_.match_count()).arg(filter_.topic_count()));
}

}  // namespace tessholm
