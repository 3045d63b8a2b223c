// The progress of a fetch run in the window's action bar: a progress bar and
// the button "Abbrechen", shown only while a run is in progress.
#pragma once

#include "tessholm/run/fetch_run.h"

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace tessholm {

class RunProgressPanel : public QWidget {
    Q_OBJECT

public:
    // Object names: run_progress_bar, stop_button.
    explicit RunProgressPanel(QWidget* parent = nullptr);

    // Shows the panel, busy until the first report.
    void begin();
    // Each feed is an equal share of the bar, filled by its articles.
    void show_progress(const RunProgress& progress);
    // Hides it once the run has ended.
    void end();
    // Does what "Abbrechen" does, while a run is shown and not yet asked to stop.
    void stop_run();

signals:
    // "Abbrechen" was pressed; the button stays disabled until the next run.
    void stop_requested();

private:
    QProgressBar* bar_ = nullptr;
    QPushButton* stop_button_ = nullptr;
};

}  // namespace tessholm
