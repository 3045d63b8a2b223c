// The window's icon in the system tray while the window is open, with the
// unread count in its tooltip and notices of news. Where the desktop has no
// tray there is no icon, and notices go nowhere. Showing a notice goes through
// one replaceable function, so that tests can record notices.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QSystemTrayIcon;

namespace tessholm {

struct TrayNotice {
    QString title;
    QString text;

    bool operator==(const TrayNotice&) const = default;
};

// "Meldeboje – Tidenbrief", and on a second line "{n} ungelesene Artikel"
// ("1 ungelesener Artikel") when there are any.
QString tray_tooltip(std::int64_t unread_count);

// The notice for a run that brought new_count new articles: "{n} neue
// Artikel" ("1 neuer Artikel") over the headline of the newest topic among
// them. None when nothing arrived or the user is looking at the window.
std::optional<TrayNotice> news_notice(std::int64_t new_count, bool window_in_view, const QString& newest_headline);

// Shows a notice at the tray icon; tray is null where the desktop has none.
using ShowNoticeFunction = std::function<void(QSystemTrayIcon* tray, const TrayNotice& notice)>;
// An empty function restores the default (a message at the icon, if any);
// returns the function that was in place before.
ShowNoticeFunction set_show_notice_function(ShowNoticeFunction function);

class TrayIcon : public QObject {
    Q_OBJECT

public:
    TrayIcon(const QIcon& icon, QObject* parent);

    void set_unread_count(std::int64_t unread_count);
    void show_notice(const TrayNotice& notice);
    // The tooltip the icon shows, or would show where there is a tray.
    QString tooltip() const { return tooltip_; }

signals:
    // The user clicked the latest notice.
    void notice_clicked();

private:
    QSystemTrayIcon* tray_ = nullptr;
    QString tooltip_;
};

}  // namespace tessholm
