/*
 * Shows a run's progress beside a stop button, visible from begin to end. Stopping only disables
 * the button and emits stop_requested; the panel stays until end is called.
 */
#include "runs/run_progress_panel.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace tessholm {
namespace {

constexpr int STEPS_PER_FEED = 1000;

}  // namespace

RunProgressPanel::RunProgressPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(7, 0, 0, 0);  // apart from the buttons before it only when shown
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("run_progress_bar"));
    bar_->setTextVisible(false);
    stop_button_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    stop_button_->setObjectName(QStringLiteral("stop_button"));
    layout->addWidget(bar_);
    layout->addWidget(stop_button_);
    connect(stop_button_, &QPushButton::clicked, this, [this] {
        stop_button_->setEnabled(false);
        emit stop_requested();
    });
    hide();
}

void RunProgressPanel::begin() {
    // Minimum equal to maximum makes Qt show a busy bar until show_progress sets a real range.
    bar_->setRange(0, 0);
    stop_button_->setEnabled(true);
    show();
}

void RunProgressPanel::show_progress(const RunProgress& progress) {
    if (progress.feeds == 0) return;
    bar_->setRange(0, progress.feeds * STEPS_PER_FEED);
    // Feed 2 of 4 at article 3 of 10 gives 1000 + 200 = 1200 of 4000; dividing first would
    // truncate the fraction to 0.
    const int within_feed = progress.articles > 0 ? (progress.article - 1) * STEPS_PER_FEED / progress.articles : 0;
    bar_->setValue((progress.feed - 1) * STEPS_PER_FEED + within_feed);
}

void RunProgressPanel::stop_run() {
    if (isVisible() && stop_button_->isEnabled()) stop_button_->click();
}

void RunProgressPanel::end() { hide(); }

}  // namespace tessholm
