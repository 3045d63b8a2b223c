#include "window/splitter_weights.h"

#include <QResizeEvent>
#include <QSplitter>

namespace tessholm {

SplitterWeights::SplitterWeights(QSplitter* splitter, int first_weight, int second_weight)
    : QObject(splitter), splitter_(splitter), first_weight_(first_weight), second_weight_(second_weight) {
    splitter_->installEventFilter(this);
}

void SplitterWeights::set_sizes(const QList<int>& sizes) {
    given_ = sizes;
    const bool laid_out = splitter_->testAttribute(Qt::WA_WState_Visible);
    const int length = splitter_->orientation() == Qt::Horizontal ? splitter_->width() : splitter_->height();
    splitter_->setSizes(laid_out && sizes.size() == 2 ? _sizes_at(length) : sizes);
    if (laid_out) given_.reset();
}

QList<int> SplitterWeights::_sizes_at(int splitter_length) const {
    const bool horizontal = splitter_->orientation() == Qt::Horizontal;
    int panes = splitter_length - 2 * splitter_->frameWidth();
    for (int index = 1; index < splitter_->count(); ++index) {
        const QSize handle = splitter_->handle(index)->sizeHint();
        panes -= horizontal ? handle.width() : handle.height();
    }
    const QList<int>& given = *given_;
    const int change = panes - (given[0] + given[1]);
    // Rounded towards zero both ways: growing back undoes a shrinking exactly.
    const int first = given[0] + change * first_weight_ / (first_weight_ + second_weight_);
    return {first, panes - first};
}

bool SplitterWeights::eventFilter(QObject* watched, QEvent* event) {
    // Runs before the splitter handles the resize, while its panes still have
    // their old lengths; the splitter then keeps the lengths set here.
    if (watched == splitter_ && event->type() == QEvent::Resize && splitter_->count() == 2) {
        const auto* resize = static_cast<const QResizeEvent*>(event);
        const bool horizontal = splitter_->orientation() == Qt::Horizontal;
        const int old_length = horizontal ? resize->oldSize().width() : resize->oldSize().height();
        const int new_length = horizontal ? resize->size().width() : resize->size().height();
        QList<int> sizes = splitter_->sizes();
        if (old_length <= 0) {
            // The first layout: the sizes given for it, shared out to its length.
            if (given_ && given_->size() == 2) splitter_->setSizes(_sizes_at(new_length));
            given_.reset();
        } else if (sizes.size() == 2) {
            const int change = new_length - old_length;
            // Rounded towards zero both ways, as in _sizes_at: growing back
            // undoes a shrinking exactly.
            const int first_share = change * first_weight_ / (first_weight_ + second_weight_);
            sizes[0] += first_share;
            sizes[1] += change - first_share;
            splitter_->setSizes(sizes);
        }
    }
    return QObject::eventFilter(watched, event);
}

void set_splitter_sizes(QSplitter& splitter, const QList<int>& sizes) {
    if (auto* weights = splitter.findChild<SplitterWeights*>(QString(), Qt::FindDirectChildrenOnly))
        weights->set_sizes(sizes);
    else splitter.setSizes(sizes);
}

}  // namespace tessholm
