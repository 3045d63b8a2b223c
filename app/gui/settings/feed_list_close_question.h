// Asks "Feed-Liste speichern?" when the window closes while the feed field
// holds a list other than the saved one: "Speichern" saves it as "Konfiguration
// speichern" does and closes (a list refused or not written keeps the window
// open), "Verwerfen" closes without saving, "Abbrechen" keeps the window open.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tessholm {

class FeedListCloseQuestion : public QObject {
    Q_OBJECT

public:
    // Watches the window's closing; it must be made after every other watcher
    // of it, so that a window kept open is closed for none of them.
    // list_edited tells whether the field differs from the saved list; save
    // saves it and tells whether it was saved.
    FeedListCloseQuestion(QWidget* window, std::function<bool()> list_edited, std::function<bool()> save);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the window may close.
    bool _may_close();

    QWidget* window_;
    std::function<bool()> list_edited_;
    std::function<bool()> save_;
};

}  // namespace tessholm
