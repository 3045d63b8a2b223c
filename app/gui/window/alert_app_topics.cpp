// The topic table, the selected topic's detail text and links, and opening
// links and the report in the browser.
#include "window/alert_app.h"

#include "parts/qt_text.h"
#include "platform/desktop_services.h"
#include "platform/tray_icon.h"
#include "tessholm/reports/reports.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/folder_lock.h"
#include "tessholm/store/read_state.h"
#include "topics/detail_pane.h"
#include "topics/link_pane.h"
#include "topics/topic_board.h"
#include "topics/topic_pane.h"
#include "topics/topic_view.h"

#include <QDir>
#include <QMainWindow>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <system_error>
#include <utility>

namespace tessholm {
namespace fs = std::filesystem;

TableContent AlertApp::_read_table_content(const fs::path& root, const RecordIdSet& new_ids) {
    TableContent content;
    content.records = load_records(root);
    content.groups = build_topic_groups(content.records, new_ids);
    prepare_for_window(content);
    return content;
}

void AlertApp::_load_records_into_table() {
    table_load_pending = true;
    workers.start([queue = &result_queue, root = options_.root, new_ids = current_new_ids,
                   with_read_state = !board->read_state_loaded()]() mutable {
        _table_work(*queue, std::move(root), std::move(new_ids), with_read_state);
    });
}

void AlertApp::_table_work(ResultQueue& queue, fs::path root, RecordIdSet new_ids, bool with_read_state) {
    try {
        TableContent content = _read_table_content(root, new_ids);
        // Read after the store: a missing read state counts what it holds as read.
        if (with_read_state) content.read_state = load_read_state(root, content.records);
        queue.post({ResultKind::table, std::move(content)});
    } catch (const std::exception&) {
        // Out of memory: no message, the table stays as it is.
    }
}

void AlertApp::_fill_table(TableContent content) {
    prepare_for_window(content);
    // Newest topic first, as grouped; the table does not use the report's order.
    board->take(content);
    // The refill clears the table's selection, which leaves the detail view
    // and the links as they are. The user's sort and search stay as they were.
    topic_pane->show_topics(std::move(content.row_cells), std::move(content.search_texts), board->unread_counts());
    // "Beim Start abrufen" once the window shows what is stored.
    if (std::exchange(fetch_at_start_pending, false))
        QTimer::singleShot(FETCH_AT_START_DELAY_MS, this, &AlertApp::_start_automatic_fetch);
}

void AlertApp::_show_topic(std::size_t position) {
    if (position >= board->topics().size()) return;
    const TopicGroup& topic = board->topics()[position];
    link_pane->show_links(topic_links(topic, board->record_index()));
    detail_pane->show_topic(topic, board->unread_counts()[position], board->record_index());
    board->mark_read(position);
}

void AlertApp::_open_feed_address(const QString& address) {
    // Addresses come from feeds: only web addresses go to the browser, never
    // javascript:, file: or the address of a local program.
    const QUrl url(address);
    if (!is_web_address(url)) {
        _set_status(QStringLiteral("Link nicht geöffnet: Nur http- und https-Adressen werden im Browser geöffnet."));
        return;
    }
    if (!open_address(url)) _tell_not_opened(QStringLiteral("Link"), address);
}

void AlertApp::_open_report() {
    const fs::path report = options_.root / HTML_REPORT_FILE_NAME;
    std::error_code error;
    // While a fetch run is in progress it writes the report itself; the lock
    // (taken only when free) tells of a run in another process.
    if (!fs::exists(report, error) && !fetch_running) {
        try {
            FolderLockWait no_wait;
            no_wait.limit = std::chrono::milliseconds(0);
            const FolderLock lock(folder_lock_path(options_.root), no_wait);
            write_html_report(options_.root, load_records(options_.root), {}, current_new_ids, options_.resource_root);
        } catch (const FolderLockTimeout&) {
            // That run writes it.
        } catch (const std::exception&) {
            return;  // no report, no browser
        }
    }
    // The program folder is absolute.
    if (!open_address(QUrl::fromLocalFile(path_to_qstring(report))))
        _tell_not_opened(QStringLiteral("Bericht"), QDir::toNativeSeparators(path_to_qstring(report)));
}

void AlertApp::_tell_not_opened(const QString& what, const QString& address) {
    _set_status(QStringLiteral("%1 konnte nicht geöffnet werden: %2").arg(what, address));
    show_message_box(
        window, MessageBoxKind::warning, QStringLiteral("%1 konnte nicht geöffnet werden").arg(what),
        QStringLiteral("Der Standardbrowser ließ sich mit dieser Adresse nicht starten:\n\n%1").arg(address));
}

}  // namespace tessholm
