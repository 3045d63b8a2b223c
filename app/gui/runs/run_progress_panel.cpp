#include "runs/run_progress_panel.h"

#include "parts/qt_text.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace tessholm {

namespace {

constexpr int SHOW_INTERVAL_MS = 100;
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
    timer_ = new QTimer(this);
    timer_->setInterval(SHOW_INTERVAL_MS);
    connect(timer_, &QTimer::timeout, this, &RunProgressPanel::show_latest);
    connect(stop_button_, &QPushButton::clicked, this, [this] {
        if (following_) following_->stop.request_stop();
        stop_button_->setEnabled(false);
    });
    hide();
}

void RunProgressPanel::begin(std::shared_ptr<RunFollowing> following) {
    following_ = std::move(following);
    bar_->setRange(0, 0);  // busy until the first report
    stop_button_->setEnabled(true);
    timer_->start();
    show();
}

void RunProgressPanel::stop_run() {
    if (following_ && stop_button_->isEnabled()) stop_button_->click();
}

void RunProgressPanel::end() {
    timer_->stop();
    following_.reset();
    hide();
}

void RunProgressPanel::show_latest() {
    if (!following_ || following_->stop.stop_requested()) return;
    const std::optional<RunProgress> progress = following_->take();
    if (!progress || progress->feeds == 0) return;
    // Each feed is an equal share of the bar, filled by its articles.
    bar_->setRange(0, progress->feeds * STEPS_PER_FEED);
    const int within_feed = progress->articles > 0 ? (progress->article - 1) * STEPS_PER_FEED / progress->articles : 0;
    bar_->setValue((progress->feed - 1) * STEPS_PER_FEED + within_feed);
    emit progress_changed(to_qstring(progress_text(*progress)));
}

}  // namespace tessholm
