// Shares the length a two-pane splitter gains or loses between its panes by
// fixed weights, wherever the user has put the divider. QSplitter itself
// shares it in proportion to the panes' current lengths.
//
// Sizes set before the first layout are lengths at the sum of their panes: a
// window that is first laid out at its normal size and then shown maximised
// finds the divider where it was at the maximised length.
#pragma once

#include <QList>
#include <QObject>

#include <optional>

class QSplitter;

namespace tessholm {

class SplitterWeights : public QObject {
    Q_OBJECT

public:
    SplitterWeights(QSplitter* splitter, int first_weight, int second_weight);

    // The panes get these lengths when the splitter's panes together have
    // their sum; at any other length the difference is shared by the weights.
    // Also before the splitter is first laid out.
    void set_sizes(const QList<int>& sizes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panes' lengths for a splitter of the given length.
    QList<int> _sizes_at(int splitter_length) const;

    QSplitter* splitter_;
    int first_weight_;
    int second_weight_;
    // The lengths given before the first layout.
    std::optional<QList<int>> given_;
};

// Sets the sizes through the splitter's SplitterWeights, or directly when it has none.
void set_splitter_sizes(QSplitter& splitter, const QList<int>& sizes);

}  // namespace tessholm
