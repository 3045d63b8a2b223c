// A real AlertApp on Qt's offscreen platform over a temporary program folder,
// with message boxes and browser calls recorded instead of shown, and the
// update check pointed at a loopback server that publishes version.json.
#pragma once

#include "loopback_http_server.h"
#include "platform/desktop_services.h"
#include "platform/tray_icon.h"
#include "temp_folder.h"
#include "window/alert_app.h"
#include "window/alert_app_test_access.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <ostream>

class QLabel;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTextEdit;
class QTreeView;

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tessholm::test {

struct RecordedBox {
    MessageBoxKind kind;
    QString title;
    QString text;
};

// Central European time with its summer time, as POSIX rules (no time zone
// database needed).
inline constexpr const char* BERLIN_TIME_ZONE = "CET-1CEST,M3.5.0,M10.5.0/3";

// Sets the process's time zone for one test and restores it afterwards.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* rules);
    ~LocalTimeZone();
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Processes events until the condition holds; false after the time limit.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Today's local date moved by the given number of days, as YYYY-MM-DD.
std::string local_date_text(int days_from_today = 0);

ArticleRecord make_record(const std::string& title, const std::string& url, const std::string& published,
                          const std::string& source = "Inselbote");

// The update check's request goes to this server instead of the maker's host.
ManifestTransport loopback_transport(const LoopbackHttpServer& server);

inline constexpr const char* VERSION_FILE_PATH = "/tessholm-software/Tidenbrief/version.json";

class WindowTest : public testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // The temporary program folder, the resource folder and the update check
    // pointed at the server.
    AlertAppOptions window_options(const LoopbackHttpServer& server) const;
    // Builds the window over the program folder, shows it and waits until the
    // store it loads in the background fills the table.
    AlertApp& open_window();
    void wait_for_table();
    // Makes the open window the active one, as keyboard shortcuts need.
    void activate_window();
    // Waits until the automatic update check (400 ms after opening) is handled.
    void wait_for_first_update_check();

    // The open window's widgets, found by their object names as a user's
    // tool would; a missing one ends the test with an exception.
    QPlainTextEdit& feed_text() const;
    QPushButton& fetch_button() const;
    QPushButton& report_button() const;
    QPushButton& save_button() const;
    QPushButton& update_button() const;
    QLabel& status_label() const;
    QSplitter& main_split() const;
    QSplitter& right_split() const;
    QTreeView& table() const;
    QTextEdit& detail() const;
    QListWidget& link_list() const;
    QPushButton& open_link_button() const;
    // The text of the status line.
    QString status() const;

    // The topic table as the user sees it: the rows shown, from top to bottom.
    int table_rows() const;
    QString cell(int row, int column) const;
    // The texts of one row, in column order.
    QStringList row_texts(int row) const;
    // Scrolls the row into sight and clicks it with the first mouse button.
    void click_row(int row);
    // The shown row that is selected; -1 for none.
    int selected_row() const;
    // Shows or hides the column with this id through the headings' menu, as
    // a user does with a right click on a heading.
    void toggle_column(const char* id);

    void write_config(const std::string& json);
    void write_records(const std::vector<ArticleRecord>& records);
    std::string config_text() const;

    TempFolder folder;
    // The folder with assets/ that the window is given.
    std::filesystem::path resource_root = TESSHOLM_SOURCE_DIR;
    std::chrono::milliseconds fetch_lock_wait_limit = FOLDER_LOCK_WAIT_LIMIT;
    std::chrono::milliseconds automatic_fetch_minute = std::chrono::minutes(1);
    WallClock clock = [] { return std::chrono::system_clock::now(); };
    LoopbackHttpServer update_server;
    std::vector<RecordedBox> boxes;
    // The tray notices shown, also where the desktop has no tray.
    std::vector<TrayNotice> notices;
    std::vector<QUrl> opened;
    // What the browser answers when an address is opened.
    bool open_succeeds = true;
    // Runs while a box is "open", before it is recorded as closed.
    std::function<void(const RecordedBox&)> on_box;
    // The questions asked, and what the user answers them.
    std::vector<Question> questions;
    QuestionAnswer answer = QuestionAnswer::cancel;
    QPointer<QMainWindow> window;
    QPointer<AlertApp> app;

private:
    MessageBoxFunction previous_box_function_;
    QuestionFunction previous_question_function_;
    OpenAddressFunction previous_open_function_;
    ShowNoticeFunction previous_notice_function_;
};

}  // namespace tessholm::test
