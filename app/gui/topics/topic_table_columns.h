// The widths of the topic table's columns. Each column before the headline is
// as wide as its heading and its usual longest value need; the headline column
// takes the room that is left, but at least MIN_HEADLINE_WIDTH, so that only
// a table too narrow for that scrolls sideways. The user may drag the other
// columns wider or narrower; the headline column follows.
#pragma once

#include <QObject>

class QTreeView;

namespace tessholm {

inline constexpr int MIN_HEADLINE_WIDTH = 200;
// What the window's first layout gives the headline column.
inline constexpr int INITIAL_HEADLINE_WIDTH = 270;

class HeadlineColumnFit : public QObject {
    Q_OBJECT

public:
    // Sizes the columns of the table, whose last column is the headline.
    explicit HeadlineColumnFit(QTreeView* table);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _fit_headline();

    QTreeView* table_;
};

// The table's width with its current columns and a headline column of the given width.
int table_width_for_headline(const QTreeView& table, int headline_width);

}  // namespace tessholm
