// Shares the length a two-pane splitter gains or loses between its panes by
// fixed weights, wherever the user has put the divider. QSplitter itself
// shares it in proportion to the panes' current lengths.
#pragma once

#include <QObject>

class QSplitter;

namespace tessholm {

class SplitterWeights : public QObject {
    Q_OBJECT

public:
    SplitterWeights(QSplitter* splitter, int first_weight, int second_weight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSplitter* splitter_;
    int first_weight_;
    int second_weight_;
};

}  // namespace tessholm
