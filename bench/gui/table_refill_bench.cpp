// The window's topic table over a store of realistic records, with the real
// AlertApp on Qt's offscreen platform:
// - BM_FillTopicTableAfterRun: what the window thread does when a fetch run's
//   "success" message or a reload's "table" message arrives (the worker has
//   loaded and grouped the store);
// - BM_OpenWindowOverStore: what the window thread does to open the window;
//   a worker loads and groups the store, and its message fills the table as
//   above;
// - BM_SortTopicTableByHeading: one click on a column heading of a filled
//   table, through ascending, descending and the grouping's order of each
//   column in turn;
// - BM_MarkTopicRead / BM_MarkAllRead: how long the window thread stands
//   still when a click on an unread topic marks it read, and when
//   "Alle als gelesen markieren" marks a store of unread articles read (and
//   "Rückgängig" takes that back).
#include "bench_data.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/config.h"
#include "tessholm/store/read_state.h"
#include "tessholm/topics/topics.h"
#include "tessholm/update/update_policy.h"
#include "topics/table_content.h"
#include "window/alert_app.h"
#include "window/alert_app_test_access.h"

#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The longest time the window thread went without running its event loop,
// seen by a timer that asks to run every millisecond.
class StallWatch {
public:
    StallWatch() : last_(std::chrono::steady_clock::now()) {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    // The longest stall so far, the one still going on included.
    double longest_ms() {
        tick();
        return longest_.count();
    }

private:
    void tick() {
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max<std::chrono::duration<double, std::milli>>(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::duration<double, std::milli> longest_{};
};

// Runs the event loop until the window's start-up load has filled its table.
void wait_for_table(tessholm::AlertApp& alert) {
    while (tessholm::AlertAppTestAccess::runs(alert).store_reload_pending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A program folder holding the records, and a window over it.
class BenchWindow {
public:
    explicit BenchWindow(const std::vector<tessholm::ArticleRecord>& records) {
        fs::create_directories(root_);
        tessholm::save_records(root_, records);
        // Checked today already: the automatic update check makes no request.
        tessholm::Json config = tessholm::load_config(root_);
        config["update_last_attempt_date"] = tessholm::format_date(tessholm::today_local());
        tessholm::save_config(root_, config);
        window_ = new QMainWindow;
        alert = new tessholm::AlertApp(window_, options());
    }
    ~BenchWindow() {
        delete window_;
        fs::remove_all(root_);
    }

    // The program folder as this window's, for opening more windows over it.
    tessholm::AlertAppOptions options() const { return {.root = root_, .resource_root = root_}; }
    // The rows of this window's topic table.
    QTreeView& table() const { return *window_->findChild<QTreeView*>(QStringLiteral("table")); }
    int table_rows() const { return table().model()->rowCount(); }

    tessholm::AlertApp* alert = nullptr;

private:
    fs::path root_ = fs::temp_directory_path() / ("tessholm-gui-bench-" + std::to_string(::getpid()));
    QMainWindow* window_ = nullptr;
};

// A word of four letters that no other index gives.
std::string code_word(std::size_t index) {
    std::string word;
    for (int place = 0; place < 4; ++place, index /= 26) word += static_cast<char>('a' + index % 26);
    return word;
}

// distinct_titles 1: titles that share no word, so every record is a topic of
// its own and the table gets one row per record (the worst case for filling).
std::vector<tessholm::ArticleRecord> records_for(benchmark::State& state) {
    auto records = tessholm::bench::realistic_records(static_cast<std::size_t>(state.range(0)));
    if (state.range(1) == 1)
        for (std::size_t i = 0; i < records.size(); ++i)
            records[i].title = "Insel" + code_word(i) + " Hafen" + code_word(i) + " Watt" + code_word(i);
    return records;
}

void BM_FillTopicTableAfterRun(benchmark::State& state) {
    const auto records = records_for(state);
    // What the worker hands over: the store grouped and prepared for the window.
    tessholm::TableContent content{records, tessholm::build_topic_groups(records)};
    tessholm::prepare_for_window(content);
    BenchWindow bench(records);
    wait_for_table(*bench.alert);
    for (auto _ : state) {
        state.PauseTiming();
        auto content_copy = content;  // moved in with the message
        state.ResumeTiming();
        tessholm::AlertAppTestAccess::fill_table(*bench.alert, std::move(content_copy));
    }
    state.counters["rows"] = static_cast<double>(bench.table_rows());
}
BENCHMARK(BM_FillTopicTableAfterRun)
    ->ArgNames({"records", "distinct_titles"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// The read state with every other record read.
void mark_every_other_read(const tessholm::AlertAppOptions& options,
                           const std::vector<tessholm::ArticleRecord>& records) {
    std::vector<std::string> read_ids;
    for (std::size_t i = 0; i < records.size(); i += 2) read_ids.push_back(records[i].record_id);
    tessholm::save_read_state(options.root, read_ids);
}

// What the window thread does to open the window over the store; the store
// and the read state are loaded and grouped by a worker whose message fills
// the table later (measured above).
void BM_OpenWindowOverStore(benchmark::State& state) {
    const auto records = records_for(state);
    BenchWindow bench(records);
    wait_for_table(*bench.alert);
    mark_every_other_read(bench.options(), records);
    std::chrono::duration<double, std::milli> until_filled{};
    double longest_stall_ms = 0;
    for (auto _ : state) {
        StallWatch stalls;
        const auto opened = std::chrono::steady_clock::now();
        auto* window = new QMainWindow;
        auto* alert = new tessholm::AlertApp(window, bench.options());
        state.PauseTiming();
        wait_for_table(*alert);
        until_filled += std::chrono::steady_clock::now() - opened;
        longest_stall_ms = std::max(longest_stall_ms, stalls.longest_ms());
        delete window;
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(bench.table_rows());
    // From opening until the table shows the store, polls included.
    state.counters["filled_after_ms"] = until_filled.count() / static_cast<double>(state.iterations());
    // The longest the window thread stood still meanwhile (opening and filling included).
    state.counters["longest_stall_ms"] = longest_stall_ms;
}
BENCHMARK(BM_OpenWindowOverStore)
    ->ArgNames({"records", "distinct_titles"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// A click with the first mouse button in the middle of the column's heading.
void click_heading(QHeaderView& header, int column) {
    const QPointF middle(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2);
    const QPointF global = header.viewport()->mapToGlobal(middle);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, middle, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header.viewport(), &event);
    }
}

// One click on a heading sorts the filled table: ascending, descending, then
// back to the grouping's order, column by column.
void BM_SortTopicTableByHeading(benchmark::State& state) {
    BenchWindow bench(records_for(state));
    wait_for_table(*bench.alert);
    QHeaderView& header = *bench.table().header();
    const int columns[] = {6, 5, 4, 1, 3, 0, 2};
    std::size_t click = 0;
    double longest_ms = 0;
    for (auto _ : state) {
        const int column = columns[(click++ / 3) % std::size(columns)];
        const auto started = std::chrono::steady_clock::now();
        click_heading(header, column);
        QCoreApplication::processEvents();  // the table lays out its rows again and paints
        longest_ms = std::max(
            longest_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    state.counters["rows"] = static_cast<double>(bench.table_rows());
    state.counters["longest_click_ms"] = longest_ms;
}
BENCHMARK(BM_SortTopicTableByHeading)
    ->ArgNames({"records", "distinct_titles"})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// Lets a window just opened lay itself out and paint, which is not what a
// measurement after it is about.
void settle() {
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The longest time the window thread stood still while the action ran and
// the events it caused were handled; writing the read state happens off it.
template <typename Action>
double longest_stall_ms(Action&& action) {
    StallWatch stalls;
    action();
    QCoreApplication::processEvents();
    return stalls.longest_ms();
}

// A click on the next unread row marks its topic read.
void BM_MarkTopicRead(benchmark::State& state) {
    const auto records = records_for(state);
    BenchWindow bench(records);
    wait_for_table(*bench.alert);
    tessholm::save_read_state(bench.options().root, {});  // nothing read: a window opened now shows all unread
    auto* window = new QMainWindow;
    auto* alert = new tessholm::AlertApp(window, bench.options());
    wait_for_table(*alert);
    settle();
    QTreeView& table = *window->findChild<QTreeView*>(QStringLiteral("table"));
    int row = 0;
    double longest_ms = 0;
    for (auto _ : state) {
        const QModelIndex index = table.model()->index(row++ % table.model()->rowCount(), 0);
        longest_ms = std::max(longest_ms, longest_stall_ms([&] {
                                  table.selectionModel()->select(
                                      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                              }));
    }
    state.counters["rows"] = static_cast<double>(table.model()->rowCount());
    state.counters["longest_stall_ms"] = longest_ms;
    delete window;
}
BENCHMARK(BM_MarkTopicRead)
    ->ArgNames({"records", "distinct_titles"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// "Alle als gelesen markieren" over a window whose store is all unread.
void BM_MarkAllRead(benchmark::State& state) {
    const auto records = records_for(state);
    BenchWindow bench(records);
    wait_for_table(*bench.alert);
    double longest_ms = 0;
    double longest_undo_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tessholm::save_read_state(bench.options().root, {});
        auto* window = new QMainWindow;
        auto* alert = new tessholm::AlertApp(window, bench.options());
        wait_for_table(*alert);
        auto* button = window->findChild<QPushButton*>(QStringLiteral("mark_all_read_button"));
        settle();
        state.ResumeTiming();
        longest_ms = std::max(longest_ms, longest_stall_ms([&] { button->click(); }));
        state.PauseTiming();
        auto* undo = window->findChild<QPushButton*>(QStringLiteral("undo_button"));
        settle();
        longest_undo_ms = std::max(longest_undo_ms, longest_stall_ms([&] { undo->click(); }));
        delete window;  // completes the write
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longest_ms;
    // "Rückgängig" right after: every article unread again.
    state.counters["undo_stall_ms"] = longest_undo_ms;
}
BENCHMARK(BM_MarkAllRead)
    ->ArgNames({"records", "distinct_titles"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
