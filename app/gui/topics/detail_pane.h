// The group "Inhalt des ausgewählten Themas": the selected topic's detail
// text (detail), read-only, in the five text styles of window_style.h.
#pragma once

#include "tessholm/record_index.h"
#include "tessholm/records.h"

#include <QGroupBox>

#include <cstddef>

class QTextEdit;

namespace tessholm {

class DetailPane : public QGroupBox {
    Q_OBJECT

public:
    explicit DetailPane(QWidget* parent = nullptr);

    // The topic with its articles found among records; unread_count of them unread.
    void show_topic(const TopicGroup& topic, std::size_t unread_count, const RecordIndex& records);
    void clear();
    // The pane's width that holds lines of about 45 characters of the text:
    // narrower, a summary reads word by word.
    int readable_width() const;

private:
    QTextEdit* detail_ = nullptr;
};

}  // namespace tessholm
