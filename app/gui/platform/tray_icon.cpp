/*
 * Words the tray tooltip and the news notice, and shows them through a QSystemTrayIcon where the
 * desktop has one. TrayIcon works the same without a tray: tray_ stays null, the tooltip is still
 * kept, and notices still pass through the replaceable function.
 */
#include "platform/tray_icon.h"

#include "platform/program_name.h"

#include <QSystemTrayIcon>

#include <utility>

namespace tessholm {
namespace {

void show_at_tray(QSystemTrayIcon* tray, const TrayNotice& notice) {
    if (tray) tray->showMessage(notice.title, notice.text, QSystemTrayIcon::Information);
}

// Used on the window thread only.
ShowNoticeFunction& show_notice_function() {
    static ShowNoticeFunction function = show_at_tray;
    return function;
}

}  // namespace

QString tray_tooltip(std::int64_t unread_count) {
    // Zero and negative counts show the name alone; 1 adds the singular line, and 3 adds "3
    // ungelesene Artikel".
    if (unread_count <= 0) return PROGRAM_NAME;
    const QString count = unread_count == 1 ? QStringLiteral("1 ungelesener Artikel")
                                            : QStringLiteral("%1 ungelesene Artikel").arg(unread_count);
    return PROGRAM_NAME + QLatin1Char('\n') + count;
}

std::optional<TrayNotice> news_notice(std::int64_t new_count, bool window_in_view, const QString& newest_headline) {
    // Both conditions are checked before any text is made, so the title below can rely on a count
    // of at least 1.
    if (new_count <= 0 || window_in_view) return std::nullopt;
    const QString title =
        new_count == 1 ? QStringLiteral("1 neuer Artikel") : QStringLiteral("%1 neue Artikel").arg(new_count);
    return TrayNotice{title, newest_headline};
}

ShowNoticeFunction set_show_notice_function(ShowNoticeFunction function) {
    if (!function) function = show_at_tray;
    return std::exchange(show_notice_function(), std::move(function));
}

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent) : QObject(parent), tooltip_(tray_tooltip(0)) {
    setObjectName(QStringLiteral("tray_icon"));
    // Checked once, at construction: a tray that appears later is not picked up by this object.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    // The icon is a child of this object and is deleted with it.
    tray_ = new QSystemTrayIcon(icon, this);
    tray_->setToolTip(tooltip_);
    connect(tray_, &QSystemTrayIcon::messageClicked, this, &TrayIcon::notice_clicked);
    tray_->show();
}

void TrayIcon::set_unread_count(std::int64_t unread_count) {
    // Stored before the null check, so tooltip() is right without a tray too.
    tooltip_ = tray_tooltip(unread_count);
    if (tray_) tray_->setToolTip(tooltip_);
}

// Called even when tray_ is null, so a replacement still receives the notice; the default function
// does the null check itself.
void TrayIcon::show_notice(const TrayNotice& notice) { show_notice_function()(tray_, notice); }

}  // namespace tessholm
