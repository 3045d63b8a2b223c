// Finding topics as one types, over 10,000 topics of realistic German island
// news (one article each, so that every record is a topic):
// - BM_FilterTopicsPerKeystroke: the filter alone, one keystroke = one query;
// - BM_SearchFieldKeystroke: one key typed into the real window's search
//   field (Qt's offscreen platform), up to the laid-out and painted table;
// - BM_PrepareTopicsForSearch: what the worker that loads and groups the store
//   adds for the search.
// Both type "fähre tessholm" letter by letter and then delete it again, so
// that the queries narrow and widen the list as a user's do.
#include "bench_data.h"
#include "topics/topic_filter.h"
#include "window/alert_app.h"
#include "window/alert_app_test_access.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t TOPIC_COUNT = 10000;

// One topic per record, as grouping makes of articles that share no title words.
tessholm::TableContent generated_topics() {
    tessholm::TableContent content;
    content.records = tessholm::bench::realistic_records(TOPIC_COUNT);
    for (const tessholm::ArticleRecord& record : content.records) {
        tessholm::TopicGroup topic;
        topic.label = record.title;
        topic.article_ids = {record.record_id};
        topic.newest_published = record.published;
        topic.summary = record.summary;
        topic.categories = record.categories;
        topic.links = {record.final_url};
        content.groups.push_back(std::move(topic));
    }
    return content;
}

// The search field's text after each keystroke: typing the words, then
// deleting them again.
std::vector<QString> typed_queries() {
    const QString words = QString::fromUtf8("fähre tessholm");
    std::vector<QString> queries;
    for (qsizetype length = 1; length <= words.size(); ++length) queries.push_back(words.left(length));
    for (qsizetype length = words.size() - 1; length >= 0; --length) queries.push_back(words.left(length));
    return queries;
}

void BM_FilterTopicsPerKeystroke(benchmark::State& state) {
    const tessholm::TableContent content = generated_topics();
    tessholm::TopicFilter filter;
    filter.set_texts(tessholm::searchable_texts(content.groups, content.records));
    const std::vector<QString> queries = typed_queries();
    std::size_t keystroke = 0;
    std::size_t matches = 0;
    for (auto _ : state) {
        filter.set_query(queries[keystroke++ % queries.size()]);
        matches += filter.match_count();
    }
    benchmark::DoNotOptimize(matches);
    state.counters["topics"] = static_cast<double>(filter.topic_count());
}
BENCHMARK(BM_FilterTopicsPerKeystroke)->Unit(benchmark::kMillisecond);

// What the worker that loads and groups the store adds for the search: the
// searchable texts of all topics.
void BM_PrepareTopicsForSearch(benchmark::State& state) {
    const tessholm::TableContent content = generated_topics();
    std::size_t count = 0;
    for (auto _ : state) count += tessholm::searchable_texts(content.groups, content.records).size();
    benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_PrepareTopicsForSearch)->Unit(benchmark::kMillisecond);

// One key event as the keyboard delivers it: a letter, or Backspace.
void send_key(QLineEdit& field, const QString& before, const QString& after) {
    const bool deleting = after.size() < before.size();
    QKeyEvent press(QEvent::KeyPress, deleting ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                    deleting ? QString() : after.right(1));
    QApplication::sendEvent(&field, &press);
}

void BM_SearchFieldKeystroke(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("tessholm-search-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    auto* window = new QMainWindow;
    // An empty program folder; no update check is waited for.
    auto* alert = new tessholm::AlertApp(window, {.root = root, .resource_root = root});
    while (tessholm::AlertAppTestAccess::runs(*alert).store_reload_pending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    tessholm::AlertAppTestAccess::fill_table(*alert, generated_topics());
    QCoreApplication::processEvents();
    auto& field = *window->findChild<QLineEdit*>(QStringLiteral("search_field"));
    auto& table = *window->findChild<QTreeView*>(QStringLiteral("table"));
    field.setFocus();

    const std::vector<QString> queries = typed_queries();
    std::size_t keystroke = 0;
    for (auto _ : state) {
        const QString before = field.text();
        send_key(field, before, queries[keystroke++ % queries.size()]);
        // The table lays out its rows again and paints.
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(table.model()->rowCount());
    delete window;
    fs::remove_all(root);
}
BENCHMARK(BM_SearchFieldKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
