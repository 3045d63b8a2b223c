// Window start-up: a stored overdue update refuses the window; otherwise the
// window runs until it is closed.
#include "window/run_gui.h"
#include "window_fixture.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

namespace tessholm::test {
namespace {

using RunGui = WindowTest;

// Counts the main windows on screen; a message box or another top-level widget that is no
// QMainWindow does not count.
int visible_main_windows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) ++count;
    return count;
}

// Counts hidden main windows too, so it also finds one that was built but not shown, or closed but
// not yet deleted.
int main_windows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget)) ++count;
    return count;
}

TEST_F(RunGui, overdue_update_refuses_the_window_with_status_3) {
    // The update was first seen 90 days ago and the box below names today as the day since which
    // it is required, so this is the first day of the refusal.
    write_config(R"({"update_target_version": "2027.1.1", "update_first_seen": ")" + local_date_text(-90) +
                 R"(", "update_download_url": "https://anderswo.example/"})");
    // Starts at -1, so that a box that did not appear cannot pass for a count of 0.
    int windows_during_box = -1;
    on_box = [&](const RecordedBox&) { windows_during_box = visible_main_windows(); };

    EXPECT_EQ(run_gui(window_options(update_server)), ExitStatus::update_required);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::warning);
    EXPECT_EQ(boxes[0].title, QString("Update erforderlich"));
    // The stored download address is on another host; the box has to name PRODUCT_URL instead.
    EXPECT_EQ(boxes[0].text, QString("Die Version 2027.1.1 ist seit dem %1 erforderlich.\n\n"
                                     "Bitte installieren Sie die aktuelle Version von %2")
                                 .arg(QString::fromStdString(local_date_text()),
                                      QString::fromUtf8(PRODUCT_URL.data(), PRODUCT_URL.size())));
    EXPECT_EQ(windows_during_box, 0);
    EXPECT_EQ(main_windows(), 0);
    // The refusal comes from the stored values alone, without a request to the update server.
    EXPECT_EQ(update_server.request_count(), 0u);
}

TEST_F(RunGui, window_runs_until_it_is_closed) {
    write_config(R"({"update_last_attempt_date": ")" + local_date_text() + R"("})");
    int windows_while_running = -1;
    // Set before run_gui, which blocks until the window closes: its event loop fires the timer,
    // which counts the windows and then closes them. Without the close, run_gui would not return.
    QTimer::singleShot(700, [&] {
        windows_while_running = visible_main_windows();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(widget)) widget->close();
    });

    EXPECT_EQ(run_gui(window_options(update_server)), ExitStatus::success);
    EXPECT_EQ(windows_while_running, 1);
    EXPECT_TRUE(boxes.empty());
    // No event loop runs after run_gui has returned, so deletions put off with deleteLater are
    // carried out here before the windows are counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main_windows(), 0);
}

}  // namespace
}  // namespace tessholm::test
