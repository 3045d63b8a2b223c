// The read state in the window: the board's counts in the table and the
// tray, and the topic rows' context menu.
#include "window/alert_app.h"

#include "parts/qt_text.h"
#include "platform/tray_icon.h"
#include "topics/topic_board.h"
#include "topics/topic_pane.h"

#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <utility>

namespace tessholm {

// Passes the board's read state on to the topic table and the tray, and lets a row's context menu
// change it through the board, whose signals then bring the new counts back. The board and topic
// pane must exist before the connections are made; the tray is first used when a total arrives, so
// it must be set by then.
void AlertApp::_connect_board() {
    connect(board, &TopicBoard::unread_count_changed, topic_pane, &TopicPane::set_unread_count);
    connect(board, &TopicBoard::unread_counts_changed, this,
            [this] { topic_pane->set_unread_counts(board->unread_counts()); });
    connect(board, &TopicBoard::unread_total_changed, this, [this](int total) {
        tray->set_unread_count(total);
        emit unread_count_changed(total);
    });
    connect(board, &TopicBoard::read_state_notice, this, &AlertApp::_set_status);
}

void AlertApp::_show_topic_menu(std::size_t position, const QPoint& global_point) {
    // The same index is used for the topics and the unread counts, so a stale row must be turned
    // away before either is read.
    if (position >= board->topics().size()) return;
    const std::size_t unread_count = board->unread_counts()[position];
    auto* menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("topic_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* read = menu->addAction(QStringLiteral("Als &gelesen markieren"), this,
                                    [this, position] { board->mark_read(position); });
    read->setObjectName(QStringLiteral("mark_read_action"));
    read->setEnabled(unread_count > 0);
    QAction* unread = menu->addAction(QStringLiteral("Als &ungelesen markieren"), this,
                                      [this, position] { board->mark_unread(position); });
    unread->setObjectName(QStringLiteral("mark_unread_action"));
    // With 5 articles, 5 unread enables only the first action, 0 only this one, and 2 both.
    unread->setEnabled(unread_count < board->topics()[position].article_ids.size());
    menu->addSeparator();
    QAction* report = menu->addAction(QStringLiteral("&Bericht öffnen"), this, [this] { _open_report(); });
    report->setObjectName(QStringLiteral("open_report_action"));
    // Its position names another topic once the table is refilled.
    connect(topic_pane, &TopicPane::topics_replaced, menu, &QMenu::close);
    // Returns at once, so the actions capture the position by value and the menu deletes itself on
    // closing.
    menu->popup(global_point);
}

}  // namespace tessholm
