// The group "Inhalt des ausgewählten Themas": the selected topic's detail
// text (detail), read-only, in the five text styles of window_style.h.
#pragma once

#include "tessholm/records.h"

#include <QGroupBox>

class QTextEdit;

namespace tessholm {

class DetailPane : public QGroupBox {
    Q_OBJECT

public:
    explicit DetailPane(QWidget* parent = nullptr);

    void show_topic(const TopicGroup& topic);
    void clear();

private:
    QTextEdit* detail_ = nullptr;
};

}  // namespace tessholm
