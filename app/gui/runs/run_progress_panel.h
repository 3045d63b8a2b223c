// The progress of a fetch run in the window's action bar: a progress bar and
// the button "Abbrechen", shown only while a run is in progress. The run's
// worker reports into a RunFollowing; the panel shows its latest report every
// 100 ms (the worker may report far more often than the window draws).
#pragma once

#include "runs/run_following.h"

#include <QWidget>

#include <memory>

class QProgressBar;
class QPushButton;
class QTimer;

namespace tessholm {

class RunProgressPanel : public QWidget {
    Q_OBJECT

public:
    // Object names: run_progress_bar, stop_button.
    explicit RunProgressPanel(QWidget* parent = nullptr);

    // Shows the panel for a run that reports into following.
    void begin(std::shared_ptr<RunFollowing> following);
    // Hides it once the run has ended.
    void end();
    // Does what "Abbrechen" does, while a run is shown and not yet asked to stop.
    void stop_run();

signals:
    // The run's progress as a status text ("Feed 2 von 3 · Artikel 14 von 40").
    void progress_changed(const QString& text);

private:
    void show_latest();

    std::shared_ptr<RunFollowing> following_;
    QProgressBar* bar_ = nullptr;
    QPushButton* stop_button_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace tessholm
