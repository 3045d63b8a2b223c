#include "splitter_weights.h"

#include <QResizeEvent>
#include <QSplitter>

namespace tessholm {

SplitterWeights::SplitterWeights(QSplitter* splitter, int first_weight, int second_weight)
    : QObject(splitter), splitter_(splitter), first_weight_(first_weight), second_weight_(second_weight) {
    splitter_->installEventFilter(this);
}

bool SplitterWeights::eventFilter(QObject* watched, QEvent* event) {
    // Runs before the splitter handles the resize, while its panes still have
    // their old lengths; the splitter then keeps the lengths set here.
    if (watched == splitter_ && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<const QResizeEvent*>(event);
        const bool horizontal = splitter_->orientation() == Qt::Horizontal;
        const int old_length = horizontal ? resize->oldSize().width() : resize->oldSize().height();
        const int new_length = horizontal ? resize->size().width() : resize->size().height();
        QList<int> sizes = splitter_->sizes();
        // The first layout (no old size) places the panes as they were set.
        if (old_length > 0 && sizes.size() == 2) {
            const int change = new_length - old_length;
            const int first_share = change * first_weight_ / (first_weight_ + second_weight_);
            sizes[0] += first_share;
            sizes[1] += change - first_share;
            splitter_->setSizes(sizes);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tessholm
