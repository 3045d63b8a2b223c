// The topic table, the selected topic's detail text and links, and opening
// links and the report in the browser.
#include "alert_app.h"

#include "background_work.h"
#include "desktop_services.h"
#include "qt_text.h"
#include "tessholm/record_index.h"
#include "tessholm/reports/reports.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/folder_lock.h"
#include "topic_row.h"
#include "topic_search.h"
#include "topic_table_sort.h"
#include "topic_view.h"

#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>

#include <exception>
#include <system_error>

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
    start_background_work([queue = result_queue, root = options_.root, new_ids = current_new_ids]() mutable {
        _table_worker(std::move(queue), std::move(root), std::move(new_ids));
    });
}

void AlertApp::_table_worker(std::shared_ptr<ResultQueue> queue, fs::path root, RecordIdSet new_ids) {
    try {
        queue->post({ResultKind::table, _read_table_content(root, new_ids)});
    } catch (const std::exception&) {
        // Out of memory: no message, the table stays as it is.
    }
}

void AlertApp::_fill_table(TableContent content) {
    prepare_for_window(content);
    records = std::move(content.records);
    // Newest topic first, as grouped; the table does not use the report's order.
    groups = std::move(content.groups);

    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(groups.size()));
    for (std::size_t position = 0; position < groups.size(); ++position)
        rows.append(new TopicRow(groups[position], std::move(content.row_cells[position]), position));
    // Clearing the table clears its selection; _show_selected then finds no
    // row and leaves the detail view and the links as they are.
    table->clear();
    table->addTopLevelItems(rows);
    // The user's sort and search stay as they were.
    topic_sort->reapply();
    topic_search->set_texts(std::move(content.search_texts));
}

void AlertApp::_show_selected() {
    const QList<QTreeWidgetItem*> selected = table->selectedItems();
    if (selected.isEmpty()) return;
    bool valid_id = false;
    const std::size_t position = selected.front()->data(0, Qt::UserRole).toString().toULongLong(&valid_id);
    if (!valid_id || position >= groups.size()) return;
    const TopicGroup& topic = groups[position];

    const RecordIndex by_id(records);

    topic_links.clear();
    link_list->clear();
    for (const std::string& id : topic.article_ids) {
        const ArticleRecord* found = by_id.find(id);
        if (found == nullptr) continue;  // takes no number
        const ArticleRecord& record = *found;
        topic_links.emplace_back(record.title, record.final_url);
        link_list->addItem(link_entry_text(static_cast<int>(topic_links.size()), record));
    }

    write_detail_text(*detail->document(), topic_detail_pieces(topic));
    open_link_button->setEnabled(!topic_links.empty());
}

void AlertApp::_open_selected_link() {
    int row = -1;
    if (const QList<QListWidgetItem*> selected = link_list->selectedItems(); !selected.isEmpty())
        row = link_list->row(selected.front());
    else if (!topic_links.empty()) {
        row = 0;
        link_list->setCurrentRow(0);
    }
    if (row < 0 || static_cast<std::size_t>(row) >= topic_links.size()) return;
    _open_feed_address(topic_links[static_cast<std::size_t>(row)].second);
}

void AlertApp::_open_feed_address(const std::string& address) {
    // Addresses come from feeds: only web addresses go to the browser, never
    // javascript:, file: or the address of a local program.
    const QUrl url(to_qstring(address));
    if (!is_web_address(url)) {
        _set_status(QStringLiteral("Link nicht geöffnet: Nur http- und https-Adressen werden im Browser geöffnet."));
        return;
    }
    if (!open_address(url)) _tell_not_opened(QStringLiteral("Link"), to_qstring(address));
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
