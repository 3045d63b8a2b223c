/*
 * Runs a real main window for the GUI tests while its message boxes, questions, opened addresses
 * and tray notices end up in the fixture's vectors. The constructor swaps in the four recording
 * functions and keeps the earlier ones, which the destructor puts back once the window is gone. A
 * test first fills the folder and sets the option members, then calls open_window(), which waits
 * for the stored articles to load. The widget accessors search the window anew on each call, so
 * they also work after a test has deleted the window and opened another.
 */
#include "window_fixture.h"

#include "environment.h"
#include "tessholm/net/web_address.h"
#include "tessholm/store/article_store.h"
#include "tessholm/update/app_version.h"
#include "tessholm/update/update_policy.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace tessholm::test {
namespace {

template <typename Widget>
Widget& find_widget(const QMainWindow* window, const char* object_name) {
    // A deleted window leaves its QPointer null, so using an accessor after that ends in the
    // exception below and not in a crash. The search covers nested children and needs both the
    // type and the object name to match.
    Widget* found = window ? window->findChild<Widget*>(QLatin1String(object_name)) : nullptr;
    // An exception, because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a reference.
    if (!found) throw std::logic_error(std::string("Das Fenster hat kein Element ") + object_name);
    return *found;
}

}  // namespace

LocalTimeZone::LocalTimeZone(const char* rules) {
    // Copied into a string before the zone changes, since a later change of the environment may
    // invalidate the pointer from getenv. previous_ stays empty when TZ was not set, which keeps
    // that case apart from a TZ set to an empty text.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    set_time_zone(rules);
}

LocalTimeZone::~LocalTimeZone() { set_time_zone(previous_ ? previous_->c_str() : nullptr); }

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline: one that already holds returns true without
    // processing events, and even a limit of zero gets one test.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Keeps the event loop running, so timers and queued signals arrive; a plain sleep would
        // block the very work being waited for.
        QTest::qWait(10);
    }
    return true;
}

std::string local_date_text(int days_from_today) {
    // Counts in whole calendar days, so month ends come out right: 2026-03-01 moved by -1 gives
    // 2026-02-28.
    return format_date(Date(std::chrono::sys_days(today_local()) + std::chrono::days(days_from_today)));
}

ArticleRecord make_record(const std::string& title, const std::string& url, const std::string& published,
                          const std::string& source) {
    ArticleRecord record;
    // The id depends on the address alone, so two records made with the same address share it even
    // if their titles differ.
    record.record_id = record_id(url);
    record.title = title;
    record.url = url;
    record.final_url = url;
    record.source = source;
    record.published = published;
    record.fetched_at = "2026-03-02T10:00:00+00:00";
    record.relevance_score = 5;
    record.relevance_label = "hoch";
    record.summary = title + ". Mehr dazu im Artikel.";
    record.content_available = true;
    return record;
}

ManifestTransport loopback_transport(const LoopbackHttpServer& server) {
    // Holds its own copy of the address, not a reference to the server, but the server must still
    // be running when a request is made. Only the address of the request is replaced; its other
    // fields pass through unchanged.
    return [url = server.url(VERSION_FILE_PATH)](const ManifestRequest& request) {
        ManifestRequest local = request;
        local.url = url;
        return fetch_manifest(local);
    };
}

WindowTest::WindowTest() {
    // Publishes the running version itself, so the check finds nothing newer. The route has to
    // exist before a window opens, because the window starts a check by itself.
    update_server.route(VERSION_FILE_PATH,
                        HttpResponse::ok("{\"version\": \"" + std::string(APP_VERSION) + "\"}", "application/json"));
    previous_box_function_ =
        set_message_box_function([this](QWidget*, MessageBoxKind kind, const QString& title, const QString& text) {
            // The callback runs before the box is stored: during the first box, on_box still sees
            // an empty list. That lets a test look at the window while the box counts as open.
            RecordedBox box{kind, title, text};
            if (on_box) on_box(box);
            boxes.push_back(box);
        });
    // The answer is read when the question comes, so a test may change it between two questions.
    previous_question_function_ = set_question_function([this](QWidget*, const Question& question) {
        questions.push_back(question);
        return answer;
    });
    // The address is recorded even when the opening is to fail, so the list counts attempts and
    // not successes.
    previous_open_function_ = set_open_address_function([this](const QUrl& address) {
        opened.push_back(address);
        return open_succeeds;
    });
    previous_notice_function_ =
        set_show_notice_function([this](QSystemTrayIcon*, const TrayNotice& notice) { notices.push_back(notice); });
}

WindowTest::~WindowTest() {
    // Its workers end with it, before the folder and the server go away.
    delete window.data();
    // Restored only after the window is deleted, so anything it reports while closing down still
    // reaches the recorders.
    set_message_box_function(std::move(previous_box_function_));
    set_question_function(std::move(previous_question_function_));
    set_open_address_function(std::move(previous_open_function_));
    set_show_notice_function(std::move(previous_notice_function_));
}

// Reads the members at the time of the call: a test that wants another clock, limit or resource
// folder must set it before open_window().
AlertAppOptions WindowTest::window_options(const LoopbackHttpServer& server) const {
    return {.root = folder.path(),
            .resource_root = resource_root,
            .update_transport = loopback_transport(server),
            .fetch_lock_wait_limit = fetch_lock_wait_limit,
            .automatic_fetch_minute = automatic_fetch_minute,
            .clock = clock};
}

AlertApp& WindowTest::open_window() {
    window = new QMainWindow;
    app = new AlertApp(window, window_options(update_server));
    // A failed ASSERT in this helper leaves only the helper; the test is marked as failed, yet
    // open_window() goes on and returns the app.
    wait_for_table();
    return *app;
}

void WindowTest::wait_for_table() {
    ASSERT_TRUE(wait_until([this] { return !AlertAppTestAccess::runs(*app).store_reload_pending(); }));
}

void WindowTest::activate_window() {
    // This only asks for activation, which may come later, hence the wait.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void WindowTest::wait_for_first_update_check() {
    // The button is also enabled before the check begins, so waiting for that alone could return
    // too early. The fixed wait, 400 + 150 = 550 ms, gets past the start first.
    QTest::qWait(FIRST_UPDATE_CHECK_DELAY_MS + 150);
    // Its button stays disabled while it runs.
    ASSERT_TRUE(wait_until([this] { return update_button().isEnabled(); }));
}

QPlainTextEdit& WindowTest::feed_text() const { return find_widget<QPlainTextEdit>(window, "feed_text"); }
QPushButton& WindowTest::fetch_button() const { return find_widget<QPushButton>(window, "fetch_button"); }
QPushButton& WindowTest::report_button() const { return find_widget<QPushButton>(window, "report_button"); }
QPushButton& WindowTest::save_button() const { return find_widget<QPushButton>(window, "save_button"); }
QPushButton& WindowTest::update_button() const { return find_widget<QPushButton>(window, "update_button"); }
QLabel& WindowTest::status_label() const { return find_widget<QLabel>(window, "status_label"); }
QSplitter& WindowTest::main_split() const { return find_widget<QSplitter>(window, "main_split"); }
QSplitter& WindowTest::right_split() const { return find_widget<QSplitter>(window, "right_split"); }
QTreeView& WindowTest::table() const { return find_widget<QTreeView>(window, "table"); }
QTextEdit& WindowTest::detail() const { return find_widget<QTextEdit>(window, "detail"); }
QListWidget& WindowTest::link_list() const { return find_widget<QListWidget>(window, "link_list"); }
QPushButton& WindowTest::open_link_button() const { return find_widget<QPushButton>(window, "open_link_button"); }
void WindowTest::toggle_column(const char* id) {
    QHeaderView* header = table().header();
    // Sends the header's signal directly, without a real right click. The menu must exist as a
    // child of the window as soon as the signal returns.
    emit header->customContextMenuRequested(QPoint(5, 5));
    auto* menu = window->findChild<QMenu*>(QStringLiteral("column_menu"));
    ASSERT_NE(menu, nullptr);
    // The id is the end of the action's object name: "relevance" looks for "column_relevance".
    QAction* action = menu->findChild<QAction*>(QStringLiteral("column_") + QLatin1String(id));
    ASSERT_NE(action, nullptr) << id;
    action->trigger();
    menu->close();
    // Deleted at once, as a second call in the same test could otherwise find this old menu by its
    // name.
    delete menu;
}

QString WindowTest::status() const { return status_label().text(); }

int WindowTest::table_rows() const { return table().model()->rowCount(); }

// An index outside the table is invalid and yields an empty text, not an error.
QString WindowTest::cell(int row, int column) const { return table().model()->index(row, column).data().toString(); }

QStringList WindowTest::row_texts(int row) const {
    QStringList texts;
    // The model's columns count here, so hidden ones are included.
    for (int column = 0; column < table().model()->columnCount(); ++column) texts << cell(row, column);
    return texts;
}

void WindowTest::click_row(int row) {
    const QModelIndex index = table().model()->index(row, 0);
    ASSERT_TRUE(index.isValid()) << "no row " << row;
    // Scrolling comes first because visualRect() depends on the scroll position. The click goes to
    // the viewport, the widget in which an item view receives its mouse events.
    table().scrollTo(index);
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualRect(index).center());
}

int WindowTest::selected_row() const {
    const QModelIndexList selected = table().selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void WindowTest::write_config(const std::string& json) { write_file(folder / "config.json", json); }

void WindowTest::write_records(const std::vector<ArticleRecord>& records) { save_records(folder.path(), records); }

std::string WindowTest::config_text() const { return read_file(folder / "config.json"); }

}  // namespace tessholm::test
