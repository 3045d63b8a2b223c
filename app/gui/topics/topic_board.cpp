#include "topics/topic_board.h"

#include "parts/qt_text.h"
#include "tessholm/topics/topics.h"

#include <QTimer>

#include <algorithm>
#include <numeric>
#include <utility>

namespace tessholm {
namespace {

QString not_saved_notice(const std::string& reason) {
    return QStringLiteral("Der Lesestand konnte nicht gespeichert werden: %1").arg(to_qstring(reason));
}

}  // namespace

TopicBoard::TopicBoard(std::filesystem::path root, QObject* parent) : QObject(parent) {
    // A write fails on the writing thread; the window thread tells of it.
    marks_ = std::make_unique<ReadMarks>(std::move(root), [this](const std::string& reason) {
        QMetaObject::invokeMethod(
            this, [this, reason] { emit read_state_notice(not_saved_notice(reason)); }, Qt::QueuedConnection);
    });
}

TopicBoard::~TopicBoard() {
    save_read_state();
    marks_.reset();
}

void TopicBoard::take(TableContent& content) {
    records_ = std::move(content.records);
    topics_ = std::move(content.groups);
    record_index_ = RecordIndex(records_);
    if (content.read_state) _take_marks(*content.read_state);
    _count_unread();
    _tell_total();
}

void TopicBoard::take_read_state(ReadStateLoad& load) {
    _take_marks(load);
    _count_unread();
    emit unread_counts_changed();
    _tell_total();
}

void TopicBoard::_take_marks(ReadStateLoad& load) {
    marks_->take_loaded(std::move(load.read_ids), record_index_);
    if (!load.problem.empty()) emit read_state_notice(to_qstring(damaged_read_state_notice(load)));
    if (!load.write_problem.empty()) emit read_state_notice(not_saved_notice(load.write_problem));
}

std::size_t TopicBoard::unread_article_count() const {
    return std::accumulate(unread_.begin(), unread_.end(), std::size_t{0});
}

std::optional<std::size_t> TopicBoard::position_of(std::string_view topic_id) const {
    const auto topic = std::find_if(topics_.begin(), topics_.end(),
                                    [topic_id](const TopicGroup& group) { return group.topic_id == topic_id; });
    if (topic == topics_.end()) return std::nullopt;
    return static_cast<std::size_t>(topic - topics_.begin());
}

std::size_t TopicBoard::_unread_in(const TopicGroup& topic) const {
    const auto is_read = [this](const std::string& id) { return marks_->is_read(id); };
    std::size_t unread = 0;
    for (std::size_t member = 0; member < topic.article_ids.size(); ++member) {
        const std::string& id = topic.article_ids[member];
        if (is_read(id) || record_index_.find(id) == nullptr) continue;
        // An article read through another feed link is read.
        if (member < topic.same_article_ids.size() &&
            std::any_of(topic.same_article_ids[member].begin(), topic.same_article_ids[member].end(), is_read))
            continue;
        ++unread;
    }
    return unread;
}

void TopicBoard::_count_unread() {
    unread_.clear();
    unread_.reserve(topics_.size());
    for (const TopicGroup& topic : topics_) unread_.push_back(_unread_in(topic));
}

void TopicBoard::mark_read(std::size_t position) {
    if (position >= topics_.size() || unread_[position] == 0) return;
    marks_->mark_read(topic_record_ids(topics_[position]));
    unread_[position] = 0;
    emit unread_count_changed(position, 0);
    _changed();
}

void TopicBoard::mark_unread(std::size_t position) {
    if (position >= topics_.size()) return;
    marks_->mark_unread(topic_record_ids(topics_[position]));
    unread_[position] = _unread_in(topics_[position]);
    emit unread_count_changed(position, unread_[position]);
    _changed();
}

std::size_t TopicBoard::mark_all_read() {
    if (unread_article_count() == 0) return 0;
    marked_by_all_.clear();
    std::size_t topics = 0;
    for (std::size_t position = 0; position < topics_.size(); ++position) {
        if (unread_[position] == 0) continue;
        ++topics;
        for (std::string& id : topic_record_ids(topics_[position]))
            if (!marks_->is_read(id)) marked_by_all_.push_back(std::move(id));
    }
    marks_->mark_read(marked_by_all_);
    std::fill(unread_.begin(), unread_.end(), 0);
    emit unread_counts_changed();
    _changed();
    return topics;
}

std::size_t TopicBoard::undo_mark_all() {
    if (marked_by_all_.empty()) return 0;
    marks_->mark_unread(std::exchange(marked_by_all_, {}));
    _count_unread();
    emit unread_counts_changed();
    _changed();
    return static_cast<std::size_t>(std::count_if(unread_.begin(), unread_.end(), [](std::size_t n) { return n > 0; }));
}

void TopicBoard::_changed() {
    // Saved once the window has shown the change: copying the marks for the
    // writer waits for the next turn of the event loop, which takes the
    // changes made until then all at once.
    if (!save_due_) {
        save_due_ = true;
        QTimer::singleShot(0, this, [this] { save_read_state(); });
    }
    _tell_total();
}

void TopicBoard::save_read_state() {
    if (!std::exchange(save_due_, false)) return;
    marks_->save(record_index_);
}

void TopicBoard::_tell_total() {
    const int total = static_cast<int>(unread_article_count());
    if (total != told_total_) {
        told_total_ = total;
        emit unread_total_changed(total);
    }
}

}  // namespace tessholm
