// The window's keys besides the buttons' Alt letters and Enter in the lists.
#include "window/alert_app.h"

#include "runs/run_progress_panel.h"
#include "topics/topic_board.h"
#include "topics/topic_pane.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QShortcut>

namespace tessholm {

void AlertApp::_install_shortcuts() {
    // F5 works wherever the focus is in the window, like the button (which a
    // running fetch disables; _start_fetch then does nothing).
    connect(new QShortcut(QKeySequence(Qt::Key_F5), window), &QShortcut::activated, this, [this] { _start_fetch(); });
    connect(new QShortcut(QKeySequence::Find, window), &QShortcut::activated, topic_pane, &TopicPane::focus_search);
    // Ctrl+R, as the button "Alle als gelesen markieren".
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), window), &QShortcut::activated, this,
            [this] { board->mark_all_read(); });
    // Esc empties the search field it is typed in; otherwise it stops a run in progress.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated, this, [this] {
        if (!topic_pane->clear_focused_search()) run_progress->stop_run();
    });
}

}  // namespace tessholm
