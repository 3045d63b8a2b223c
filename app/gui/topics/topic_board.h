// The topics the window shows and what the reader has read of them: the
// store's records with their one index, the topics (newest first), the read
// marks and each topic's unread articles. The table, the detail pane and the
// link pane read it; only the window thread uses it.
//
// An article is unread when it is stored and neither it nor another record
// of it (same_article_ids) is marked read. The unread counts are the board's
// own: a topic's new_article_count keeps its meaning, new in the run.
#pragma once

#include "tessholm/record_index.h"
#include "tessholm/records.h"
#include "tessholm/store/read_state.h"
#include "topics/read_marks.h"
#include "topics/table_content.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

class TopicBoard : public QObject {
    Q_OBJECT

public:
    TopicBoard(std::filesystem::path root, QObject* parent);
    // Completes the write of the latest read state.
    ~TopicBoard() override;

    // Takes a worker's records and topics, and its read state when it
    // carries one; the rows and search texts stay in content for the table,
    // which shows them with unread_counts().
    void take(TableContent& content);
    // The read state, read alone after a run's store was shown.
    void take_read_state(ReadStateLoad& load);
    bool read_state_loaded() const { return marks_->loaded(); }

    const std::vector<ArticleRecord>& records() const { return records_; }
    const RecordIndex& record_index() const { return record_index_; }
    const std::vector<TopicGroup>& topics() const { return topics_; }
    const std::vector<std::size_t>& unread_counts() const { return unread_; }
    std::size_t unread_article_count() const;
    std::optional<std::size_t> position_of(std::string_view topic_id) const;

    void mark_read(std::size_t position);
    void mark_unread(std::size_t position);
    // Marks every topic read; the number of topics that had unread articles.
    std::size_t mark_all_read();
    // Whether the last mark_all_read can be taken back, and taking it back:
    // the articles it marked are unread again (those the reader has read
    // since stay read). The number of topics with unread articles again.
    bool can_undo_mark_all() const { return !marked_by_all_.empty(); }
    std::size_t undo_mark_all();
    // Hands the marks to the writer when a change waits for it.
    void save_read_state();

signals:
    // One topic's unread count changed.
    void unread_count_changed(std::size_t position, std::size_t count);
    // Every topic's count may have changed (unread_counts()).
    void unread_counts_changed();
    // The store's unread articles, when their number changed.
    void unread_total_changed(int total);
    // A text for the status line: a damaged read state, a failed write.
    void read_state_notice(const QString& text);

private:
    void _take_marks(ReadStateLoad& load);
    std::size_t _unread_in(const TopicGroup& topic) const;
    void _count_unread();
    // Writes soon (the changes made until the event loop turns, at once) and
    // tells of a changed total.
    void _changed();
    void _tell_total();

    std::vector<ArticleRecord> records_;
    RecordIndex record_index_;
    std::vector<TopicGroup> topics_;
    std::vector<std::size_t> unread_;  // by topic position
    std::unique_ptr<ReadMarks> marks_;
    // The articles the last mark_all_read marked, until it is taken back.
    std::vector<std::string> marked_by_all_;
    bool save_due_ = false;
    int told_total_ = -1;
};

}  // namespace tessholm
