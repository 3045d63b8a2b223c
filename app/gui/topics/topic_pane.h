// The group "Beiträge und Themen": the search field (search_field), the check
// box "Nur ungelesene" (unread_only_box) and the count of the topics shown
// (topic_count_label, "{n} von {m} Themen") above the topic table (table). The table shows a TopicTableModel through a
// TopicTableProxy: typing filters it, and a click on a heading sorts by that
// column in ascending order, the next in descending order, the third returns
// to the grouping's order (newest topic first). A refilled table keeps the
// search and the sort.
#pragma once

#include "topics/topic_row.h"

#include <QGroupBox>
#include <QPoint>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeView;

namespace tessholm {

class TopicColumnLayout;
class TopicTableModel;
class TopicTableProxy;

class TopicPane : public QGroupBox {
    Q_OBJECT

public:
    explicit TopicPane(QWidget* parent = nullptr);

    // Replaces the topics; search_texts and unread_counts have one entry per
    // row. The selection is cleared without a topic_selected signal.
    void show_topics(std::vector<TopicRowCells> rows, std::vector<QString> search_texts,
                     std::vector<std::size_t> unread_counts);
    // The number of unread articles of the topic at this position, changed in place.
    void set_unread_count(std::size_t position, std::size_t count);
    void set_unread_counts(std::vector<std::size_t> counts);
    // The row a menu was asked for stops showing highlighted.
    void end_menu_highlight();
    // Without a current row, the first row shown becomes current, unselected:
    // the arrow keys start there, and nothing is read.
    void make_first_row_current();
    // Puts the focus in the search field with its text selected.
    void focus_search();
    // Empties the search field when it has the focus and holds text; false otherwise.
    bool clear_focused_search();
    // Selects the topic at this position of the shown groups and scrolls it
    // into sight; a search that hides it is emptied first.
    void select_topic(std::size_t position);

    QTreeView& table() const { return *table_; }
    TopicColumnLayout& columns() const { return *columns_; }

signals:
    // The user selected the topic at this position of the shown groups.
    void topic_selected(std::size_t position);
    // Enter was pressed in the table.
    void open_requested();
    // The search hid the selected topic: nothing is selected any more.
    void selected_topic_hidden();
    // A right click on the row of the topic at this position, at this point of the screen.
    void topic_menu_requested(std::size_t position, const QPoint& global_point);
    // show_topics replaced the rows: positions name other topics now.
    void topics_replaced();

private:
    void _show_count();
    void _selection_changed();
    // Tells when the search has hidden the selected topic.
    void _drop_hidden_selection();
    void _set_selected_position(std::optional<std::size_t> position);

    QLineEdit* search_field_ = nullptr;
    QCheckBox* unread_only_box_ = nullptr;
    QLabel* count_label_ = nullptr;
    QTreeView* table_ = nullptr;
    TopicColumnLayout* columns_ = nullptr;
    TopicTableModel* model_ = nullptr;
    TopicTableProxy* proxy_ = nullptr;
    // The topic selected; none after a refill or once the search hid it.
    std::optional<std::size_t> selected_position_;
};

}  // namespace tessholm
