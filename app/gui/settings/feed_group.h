// The group "Google-News-RSS-Suche": the feed field (object name feed_text),
// one feed address per line, with its hints, and below it a row of
// settings. Once the feed list is saved the group folds to one line: a
// button (feed_summary_button) that names the feeds and opens the group
// again, beside the row of settings.
#pragma once

#include "tessholm/json/json.h"

#include <QGroupBox>
#include <QStringList>

#include <string>
#include <vector>

class QHBoxLayout;
class QPlainTextEdit;

namespace tessholm {

class FeedSummaryButton;

class FeedGroup : public QGroupBox {
    Q_OBJECT

public:
    // The field shows the feeds of the configuration; the group is open.
    explicit FeedGroup(const Json& config, QWidget* parent = nullptr);

    // The field's text as the user left it.
    QString feed_text() const;
    // Adds a row of settings below the hints, which stays in sight when the group folds.
    void add_setting_row(QWidget* row);

    // Folds the group to the line that names these feeds, the saved ones.
    void fold(const std::vector<std::string>& saved_urls);
    // Opens the group with the focus in the feed field.
    void open();
    bool is_folded() const { return folded_; }

signals:
    void folded_changed(bool folded);

private:
    void _set_folded(bool folded);

    QWidget* body_ = nullptr;
    QPlainTextEdit* field_ = nullptr;
    FeedSummaryButton* summary_ = nullptr;
    QHBoxLayout* settings_line_ = nullptr;
    bool folded_ = false;
};

// The feeds named in a few words: a Google News search by its words
// ("Google News: Tessholm"), any other feed by its host and path.
QString feed_names(const std::vector<std::string>& urls);

}  // namespace tessholm
