// The group "Google-News-RSS-Suche": the feed field (object name feed_text),
// one feed address per line, with its hints.
#pragma once

#include "tessholm/json/json.h"

#include <QGroupBox>

class QPlainTextEdit;

namespace tessholm {

class FeedGroup : public QGroupBox {
    Q_OBJECT

public:
    // The field shows the feeds of the configuration.
    explicit FeedGroup(const Json& config, QWidget* parent = nullptr);

    // The field's text as the user left it.
    QString feed_text() const;
    // Adds a row of settings below the hints.
    void add_setting_row(QWidget* row);

private:
    QPlainTextEdit* field_ = nullptr;
};

}  // namespace tessholm
