// The read state in the window: counting unread articles per topic, marking
// topics read or unread, and the topic rows' context menu.
#include "window/alert_app.h"

#include "parts/qt_text.h"
#include "platform/tray_icon.h"
#include "topics/read_marks.h"
#include "topics/topic_pane.h"

#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <utility>

namespace tessholm {

std::size_t AlertApp::_unread_in(const TopicGroup& topic) const {
    const auto is_read = [this](const std::string& id) { return read_marks->is_read(id); };
    std::size_t unread = 0;
    for (std::size_t member = 0; member < topic.article_ids.size(); ++member) {
        const std::string& id = topic.article_ids[member];
        if (is_read(id) || record_index.find(id) == nullptr) continue;
        // An article read through another feed link is read.
        if (member < topic.same_article_ids.size() &&
            std::any_of(topic.same_article_ids[member].begin(), topic.same_article_ids[member].end(), is_read))
            continue;
        ++unread;
    }
    return unread;
}

std::vector<std::size_t> AlertApp::_count_unread() {
    std::vector<std::size_t> counts;
    counts.reserve(groups.size());
    for (TopicGroup& topic : groups) {
        const std::size_t unread = _unread_in(topic);
        topic.new_article_count = static_cast<std::int64_t>(unread);
        counts.push_back(unread);
    }
    return counts;
}

void AlertApp::_take_read_state(ReadStateLoad& load) {
    read_marks->take_loaded(std::move(load.read_ids), record_index);
    if (!load.problem.empty()) _set_status(to_qstring(damaged_read_state_notice(load)));
    if (!load.write_problem.empty()) _tell_read_state_not_saved(load.write_problem);
}

void AlertApp::_tell_read_state_not_saved(const std::string& reason) {
    _set_status(QStringLiteral("Der Lesestand konnte nicht gespeichert werden: %1").arg(to_qstring(reason)));
}

void AlertApp::_mark_topic_read(std::size_t position) {
    if (position >= groups.size() || groups[position].new_article_count == 0) return;
    read_marks->mark_read(topic_record_ids(groups[position]));
    groups[position].new_article_count = 0;
    topic_pane->set_unread_count(position, 0);
    _read_state_changed();
}

void AlertApp::_mark_topic_unread(std::size_t position) {
    if (position >= groups.size()) return;
    TopicGroup& topic = groups[position];
    read_marks->mark_unread(topic_record_ids(topic));
    const std::size_t unread = _unread_in(topic);
    topic.new_article_count = static_cast<std::int64_t>(unread);
    topic_pane->set_unread_count(position, unread);
    _read_state_changed();
}

void AlertApp::_mark_all_read() {
    if (_unread_article_count() == 0) return;
    for (TopicGroup& topic : groups) {
        if (topic.new_article_count > 0) read_marks->mark_read(topic_record_ids(topic));
        topic.new_article_count = 0;
    }
    topic_pane->set_unread_counts(std::vector<std::size_t>(groups.size(), 0));
    _read_state_changed();
}

void AlertApp::_read_state_changed() {
    // Saved once the window has shown the change: copying the marks for the
    // writer waits for the next turn of the event loop, which takes the
    // changes made until then all at once.
    if (!read_state_save_due) {
        read_state_save_due = true;
        QTimer::singleShot(0, this, [this] { _save_read_state(); });
    }
    _tell_unread_count();
}

void AlertApp::_save_read_state() {
    if (!std::exchange(read_state_save_due, false)) return;
    read_marks->save(record_index);
}

void AlertApp::_tell_unread_count() {
    const int count = static_cast<int>(_unread_article_count());
    if (count != told_unread_count) {
        told_unread_count = count;
        if (tray) tray->set_unread_count(count);
        emit unread_count_changed(count);
    }
}

void AlertApp::_show_topic_menu(std::size_t position, const QPoint& global_point) {
    if (position >= groups.size()) return;
    const TopicGroup& topic = groups[position];
    auto* menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("topic_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* read = menu->addAction(QStringLiteral("Als &gelesen markieren"), this,
                                    [this, position] { _mark_topic_read(position); });
    read->setObjectName(QStringLiteral("mark_read_action"));
    read->setEnabled(topic.new_article_count > 0);
    QAction* unread = menu->addAction(QStringLiteral("Als &ungelesen markieren"), this,
                                      [this, position] { _mark_topic_unread(position); });
    unread->setObjectName(QStringLiteral("mark_unread_action"));
    unread->setEnabled(static_cast<std::size_t>(topic.new_article_count) < topic.article_ids.size());
    menu->addSeparator();
    QAction* report = menu->addAction(QStringLiteral("&Bericht öffnen"), this, [this] { _open_report(); });
    report->setObjectName(QStringLiteral("open_report_action"));
    // Its position names another topic once the table is refilled.
    connect(topic_pane, &TopicPane::topics_replaced, menu, &QMenu::close);
    menu->popup(global_point);
}

}  // namespace tessholm
