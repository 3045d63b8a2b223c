// The group "Inhalt des ausgewählten Themas": the selected topic's detail
// text (detail), read-only, in the five text styles of window_style.h.
#pragma once

#include "tessholm/records.h"

#include <QGroupBox>

#include <vector>

class QTextEdit;

namespace tessholm {

class DetailPane : public QGroupBox {
    Q_OBJECT

public:
    explicit DetailPane(QWidget* parent = nullptr);

    // The topic with its articles found among records.
    void show_topic(const TopicGroup& topic, const std::vector<ArticleRecord>& records);
    void clear();

private:
    QTextEdit* detail_ = nullptr;
};

}  // namespace tessholm
