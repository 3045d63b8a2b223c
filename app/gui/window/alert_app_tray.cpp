// The tray icon: the unread count in its tooltip, notices of news, and the
// way from a notice back to the window.
#include "window/alert_app.h"

#include "parts/qt_text.h"
#include "platform/tray_icon.h"
#include "topics/topic_board.h"
#include "topics/topic_pane.h"

#include <QMainWindow>

#include <algorithm>

namespace tessholm {

void AlertApp::_tell_news(std::int64_t new_count) {
    // Groups come newest first: the first one holding an article of the run.
    const auto holds_news = [this](const TopicGroup& topic) {
        return std::any_of(topic.article_ids.begin(), topic.article_ids.end(),
                           [this](const std::string& id) { return current_new_ids.contains(id); });
    };
    const std::vector<TopicGroup>& topics = board->topics();
    const auto newest = std::find_if(topics.begin(), topics.end(), holds_news);
    if (newest == topics.end()) return;
    const bool in_view = window->isActiveWindow() && !window->isMinimized();
    if (auto notice = news_notice(new_count, in_view, to_qstring(newest->label)))
        _show_notice(*notice, newest->topic_id);
}

void AlertApp::_show_notice(const TrayNotice& notice, std::optional<std::string> topic_id) {
    notice_topic_id = std::move(topic_id);
    tray->show_notice(notice);
}

void AlertApp::_bring_notice_topic_to_front() {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    if (!notice_topic_id) return;
    // The table may have been refilled since the notice: the topic is found by its id.
    if (const auto position = board->position_of(*notice_topic_id)) topic_pane->select_topic(*position);
}

}  // namespace tessholm
