// The topic table's columns on the screen: their order, which of them show,
// and their widths. Each column beside the headline is as wide as its heading
// and its usual longest value need; the headline column takes the room that
// is left, but at least MIN_HEADLINE_WIDTH, so that only a table too narrow
// for that scrolls sideways. The user may drag the other columns wider or
// narrower, and the headline column follows. A right click on the headings
// offers every column but the headline to show or hide.
#pragma once

#include <QObject>
#include <QPoint>
#include <QStringList>

class QTreeView;

namespace tessholm {

inline constexpr int MIN_HEADLINE_WIDTH = 200;

class TopicColumnLayout : public QObject {
    Q_OBJECT

public:
    // Orders, shows and sizes the columns of the table, whose model has one
    // column per entry of TOPIC_COLUMNS.
    explicit TopicColumnLayout(QTreeView* table);

    bool is_shown(int column) const;
    // The headline always shows.
    void set_shown(int column, bool shown);
    // The ids (TopicColumn::id) of the hidden columns, in the model's order.
    QStringList hidden_ids() const;
    // Hides the columns with these ids and shows the others; unknown ids are
    // passed over.
    void hide_only(const QStringList& ids);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _fit_headline();
    void _show_menu(const QPoint& point);

    QTreeView* table_;
};

// The table's width with its shown columns and a headline column of the given width.
int table_width_for_headline(const QTreeView& table, int headline_width);

// The width a headline of 90 characters, as long as those of Google News
// with their publisher, takes in the table's bold type.
int whole_headline_width(const QTreeView& table);

}  // namespace tessholm
