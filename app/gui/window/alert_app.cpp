// Building the main window and wiring its panes to the settings, the runs
// and the topic board.
#include "window/alert_app.h"

#include "parts/elided_label.h"
#include "parts/qt_text.h"
#include "parts/window_parts.h"
#include "parts/window_style.h"
#include "platform/program_name.h"
#include "platform/tray_icon.h"
#include "runs/run_progress_panel.h"
#include "settings/automatic_fetch_row.h"
#include "settings/feed_group.h"
#include "settings/feed_list_close_question.h"
#include "settings/window_settings.h"
#include "tessholm/store/config.h"
#include "topics/detail_pane.h"
#include "topics/link_pane.h"
#include "topics/topic_board.h"
#include "topics/topic_pane.h"
#include "topics/topic_table_columns.h"
#include "topics/topic_view.h"
#include "window/splitter_weights.h"
#include "window/window_layout.h"
#include "window/window_size.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <system_error>

namespace tessholm {
namespace fs = std::filesystem;
namespace {

constexpr int OUTER_MARGIN = 14;

// The program's name and what it does, above everything else while the
// feed list is open.
QWidget* heading_block() {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("heading_block"));
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 12);
    stack->setSpacing(0);
    auto* heading = left_aligned_label(QStringLiteral("Tidenbrief"));
    heading->setFont(ui_font(18, FontStyle::bold));
    stack->addWidget(heading, 0, Qt::AlignLeft);
    stack->addSpacing(2);
    stack->addWidget(left_aligned_label(QStringLiteral(
                         "Google-Alert-RSS manuell abrufen, neue Links erkennen und automatisch einordnen")),
                     0, Qt::AlignLeft);
    return block;
}

}  // namespace

AlertApp::AlertApp(QMainWindow* window_, AlertAppOptions options)
    : QObject(window_), window(window_), root(options.root), resource_root(options.resource_root) {
    window->setWindowTitle(PROGRAM_NAME);
    _configure_window_icon();
    settings = new WindowSettings(root, this);
    runs = new RunController({.root = root,
                              .resource_root = resource_root,
                              .update_transport = std::move(options.update_transport),
                              .fetch_lock_wait_limit = options.fetch_lock_wait_limit,
                              .automatic_fetch_minute = options.automatic_fetch_minute,
                              .clock = std::move(options.clock)},
                             this);
    board = new TopicBoard(root, this);
    // The store loads while the window is built; its message is taken once
    // the event loop runs, when everything below is in place.
    runs->reload_store(true);
    _build_ui();
    _give_first_sizes();
    _set_up_automatic_fetch();
    // A saved list folds away, and the keys go to the table, not to the list.
    if (settings->feed_list_saved() && check_feed_list(feed_group->feed_text()).problems.isEmpty()) {
        feed_group->fold(settings->feed_urls());
        topic_pane->table().setFocus(Qt::OtherFocusReason);
    }
    _connect_runs();
    _connect_board();
    _install_shortcuts();
    new WindowLayoutMemory({window, main_split, right_split, &topic_pane->table(), &topic_pane->columns()}, *settings);
    // Made last of the window's watchers: a close it stops reaches none of them.
    new FeedListCloseQuestion(
        window,
        [this] {
            const FeedListCheck check = check_feed_list(feed_group->feed_text());
            return !check.problems.isEmpty() || check.urls != settings->feed_urls();
        },
        [this] { return _save_feed_list(); });
    if (!settings->problem().empty()) _set_status(to_qstring(unusable_config_message(settings->problem())));
    window->show();
    QTimer::singleShot(FIRST_UPDATE_CHECK_DELAY_MS, runs, &RunController::start_update_check);
}

// The runs go first (a run asked to stop saves what it has; every worker
// returns), then the board completes the write of the read state.
AlertApp::~AlertApp() {
    delete runs;
    delete board;
}

void AlertApp::_configure_window_icon() {
    const fs::path icon_path = resource_root / "assets" / "tessholm_alert_logo.ico";
    std::error_code error;
    if (!fs::is_regular_file(icon_path, error)) return;
    QIcon icon(path_to_qstring(icon_path));
    // A file the toolkit cannot read leaves the default icon in place.
    if (icon.availableSizes().isEmpty()) return;
    QApplication::setWindowIcon(icon);
    window->setWindowIcon(icon);
}

void AlertApp::_build_ui() {
    auto* outer = new QWidget;
    auto* stack = new QVBoxLayout(outer);
    stack->setContentsMargins(OUTER_MARGIN, OUTER_MARGIN, OUTER_MARGIN, OUTER_MARGIN);
    stack->setSpacing(0);
    window->setCentralWidget(outer);

    QWidget* heading = heading_block();
    stack->addWidget(heading);
    feed_group = new FeedGroup(settings->config());
    // Folded, the feed list and the heading give the table their room.
    connect(feed_group, &FeedGroup::folded_changed, heading, [heading](bool folded) { heading->setVisible(!folded); });
    stack->addWidget(feed_group);
    stack->addSpacing(10);
    stack->addLayout(_build_action_bar());
    stack->addSpacing(8);
    topic_pane = new TopicPane;
    stack->addWidget(_build_panes(topic_pane), 1);
}

QHBoxLayout* AlertApp::_build_action_bar() {
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    // "&" marks the letter that Alt takes to the button.
    fetch_button = named_button(QStringLiteral("&Abrufen und bewerten"), "fetch_button");
    auto* report_button = named_button(QStringLiteral("&Bericht öffnen"), "report_button");
    auto* save_button = named_button(QStringLiteral("&Konfiguration speichern"), "save_button");
    update_button = named_button(QStringLiteral("Auf &Updates prüfen"), "update_button");
    auto* mark_all_read_button = named_button(QStringLiteral("Alle als &gelesen markieren"), "mark_all_read_button");
    mark_all_read_button->setToolTip(QStringLiteral("Strg+R"));
    status_label = new ElidedLabel(QStringLiteral("Bereit. Feed-URL eintragen und Abrufen starten."));
    status_label->setObjectName(QStringLiteral("status_label"));
    // Beside the status: the last run's feed failures, and taking back the
    // marking of everything read.
    feed_failures_button = link_button(QString(), "feed_failures_button");
    undo_button = link_button(QStringLiteral("Rückgängig"), "undo_button");
    undo_button->setToolTip(QStringLiteral("Strg+Z"));
    for (QPushButton* button : {fetch_button, report_button, save_button, update_button, mark_all_read_button}) {
        actions->addWidget(button);
        actions->addSpacing(7);
    }
    actions->addStretch(1);
    actions->addWidget(status_label);
    actions->addWidget(undo_button);
    actions->addWidget(feed_failures_button);
    run_progress = new RunProgressPanel;
    actions->addWidget(run_progress);
    connect(run_progress, &RunProgressPanel::stop_requested, runs, &RunController::stop_fetch);
    connect(fetch_button, &QPushButton::clicked, this, [this] { _start_fetch(); });
    connect(report_button, &QPushButton::clicked, this, [this] { _open_report(); });
    connect(save_button, &QPushButton::clicked, this, [this] { _save_feed_list(); });
    connect(update_button, &QPushButton::clicked, runs, &RunController::start_update_check);
    connect(mark_all_read_button, &QPushButton::clicked, this, &AlertApp::_mark_all_read);
    connect(undo_button, &QPushButton::clicked, this, &AlertApp::_undo_mark_all);
    connect(feed_failures_button, &QPushButton::clicked, this, [this] {
        show_message_box(window, MessageBoxKind::warning, QStringLiteral("Feed-Fehler des letzten Abrufs"),
                         last_feed_failures);
    });
    return actions;
}

QSplitter* AlertApp::_build_panes(TopicPane* topics) {
    detail_pane = new DetailPane;
    link_pane = new LinkPane;
    connect(topics, &TopicPane::topic_selected, this, &AlertApp::_show_topic);
    // A topic the search hides is no longer shown beside the table.
    connect(topics, &TopicPane::selected_topic_hidden, this, [this] {
        detail_pane->clear();
        link_pane->show_links({});
    });
    // Enter in the table opens the selected link (the first one when no link
    // is selected), as the button does.
    connect(topics, &TopicPane::open_requested, link_pane, &LinkPane::open_selected);
    connect(topics, &TopicPane::topic_menu_requested, this, &AlertApp::_show_topic_menu);
    connect(link_pane, &LinkPane::open_requested, this, &AlertApp::_open_feed_address);

    // Topic table on the left, detail view and links on the right; extra
    // width goes 3 : 5 to the two sides, extra height 3 : 2 to the right's
    // parts, wherever the user has put the dividers.
    main_split = new QSplitter(Qt::Horizontal);
    main_split->setObjectName(QStringLiteral("main_split"));
    main_split->setChildrenCollapsible(false);
    main_split->addWidget(topics);

    right_split = new QSplitter(Qt::Vertical);
    right_split->setObjectName(QStringLiteral("right_split"));
    right_split->setChildrenCollapsible(false);
    right_split->addWidget(detail_pane);
    right_split->addWidget(link_pane);
    (new SplitterWeights(right_split, 3, 2))->set_sizes({300, 200});

    main_split->addWidget(right_split);
    new SplitterWeights(main_split, 3, 5);
    return main_split;
}

void AlertApp::_give_first_sizes() {
    QTreeView& table = topic_pane->table();
    const int group_frame = 2 * GROUP_MARGIN + 4;  // the topic group's margins, frame lines and the room they leave
    const auto topic_width_for = [&](int headline_width) {
        return table_width_for_headline(table, headline_width) + group_frame;
    };
    const auto whole_headlines = [&] { return topic_width_for(whole_headline_width(table)); };
    const int readable_detail = detail_pane->readable_width();
    const int handle = main_split->handleWidth();
    const QSize available = available_size(*window);
    const QSize wanted =
        available.isEmpty()
            ? FIRST_WINDOW_SIZE
            : first_window_size(2 * OUTER_MARGIN + whole_headlines() + handle + readable_detail, available);
    resize_within_screen(*window, wanted);
    // The desktop's own place for a new window may leave part of a large
    // window, or of one made smaller, off the screen.
    centre_on_screen(*window);

    // Whole headlines beside readable detail lines: where the screen is too
    // narrow for both, the relevance and then the time give way (the detail
    // view names both, and the headings' menu brings them back).
    const int both_panes = window->width() - 2 * OUTER_MARGIN - handle;
    for (const TopicField field : {TopicField::relevance, TopicField::newest})
        if (whole_headlines() + readable_detail > both_panes)
            topic_pane->columns().set_shown(topic_column(field), false);
    // Room beyond both goes to the panes by their weights, a shortage to the
    // headline, down to a few pixels over the narrowest headline (frames the
    // estimate does not know).
    const int extra = both_panes - whole_headlines() - readable_detail;
    const int topic_width = extra >= 0
                                ? whole_headlines() + extra * 3 / 8
                                : std::max(topic_width_for(MIN_HEADLINE_WIDTH + 10), both_panes - readable_detail);
    set_splitter_sizes(*main_split, {topic_width, std::max(1, both_panes - topic_width)});
}

void AlertApp::_install_shortcuts() {
    // F5 works wherever the focus is in the window, like the button (which a
    // running fetch disables; _start_fetch then does nothing).
    connect(new QShortcut(QKeySequence(Qt::Key_F5), window), &QShortcut::activated, this, [this] { _start_fetch(); });
    connect(new QShortcut(QKeySequence::Find, window), &QShortcut::activated, topic_pane, &TopicPane::focus_search);
    // Ctrl+R, as the button "Alle als gelesen markieren".
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), window), &QShortcut::activated, this,
            &AlertApp::_mark_all_read);
    // Ctrl+Z takes back the last marking of everything read; in a text
    // field it stays the field's own undo.
    auto* undo = new QShortcut(QKeySequence::Undo, window);
    connect(undo, &QShortcut::activated, this, &AlertApp::_undo_mark_all);
    // Esc empties the search field it is typed in; otherwise it stops a run in progress.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated, this, [this] {
        if (!topic_pane->clear_focused_search()) run_progress->stop_run();
    });
}

void AlertApp::_connect_runs() {
    connect(runs, &RunController::fetch_started, this, [this](const QString& status) {
        fetch_button->setEnabled(false);
        feed_failures_button->hide();  // they belong to the run before
        _set_status(status);
        run_progress->begin();
    });
    // "Feed 2 von 3 · Artikel 14 von 40"
    connect(runs, &RunController::fetch_progress, this, [this](const RunProgress& progress) {
        run_progress->show_progress(progress);
        if (progress.feeds > 0) _set_status(to_qstring(progress_text(progress)));
    });
    connect(runs, &RunController::fetch_status, this, &AlertApp::_set_status);
    // However a run ended: the fetch button back, the progress gone.
    connect(runs, &RunController::fetch_ended, this, [this] {
        fetch_button->setEnabled(true);
        run_progress->end();
    });
    connect(runs, &RunController::fetch_finished, this, &AlertApp::_tell_fetch_finished);
    connect(runs, &RunController::fetch_failed, this, [this](const QString& failure, bool automatic) {
        // Without a box the status line names the failure itself.
        _set_status(automatic ? QStringLiteral("Fehler beim automatischen Abruf: %1").arg(failure)
                              : QStringLiteral("Fehler beim Abruf."));
        _tell_run_failure(automatic, MessageBoxKind::error, QStringLiteral("Abruf fehlgeschlagen"), failure);
    });
    // The user asked for it and the table still shows the store as it is: no box.
    connect(runs, &RunController::fetch_stopped_before_start, this, &AlertApp::_set_status);
    connect(runs, &RunController::update_check_started, this, [this] { update_button->setEnabled(false); });
    connect(runs, &RunController::update_checked, this, [this](const UpdateState& state) {
        update_button->setEnabled(true);
        _tell_update_state(state);
    });
    connect(runs, &RunController::store_loaded, this, &AlertApp::_fill_table);
    // A run's store is shown already; the read state still counts.
    connect(runs, &RunController::read_state_loaded, this, [this](ReadStateLoad& load) {
        if (!board->read_state_loaded()) board->take_read_state(load);
    });
    connect(runs, &RunController::automatic_run_due, this, &AlertApp::_start_automatic_fetch);
}

void AlertApp::_connect_board() {
    connect(board, &TopicBoard::unread_count_changed, topic_pane, &TopicPane::set_unread_count);
    connect(board, &TopicBoard::unread_counts_changed, this,
            [this] { topic_pane->set_unread_counts(board->unread_counts()); });
    connect(board, &TopicBoard::unread_total_changed, this, [this](int total) {
        tray->set_unread_count(total);
        emit unread_count_changed(total);
    });
    connect(board, &TopicBoard::read_state_notice, this, &AlertApp::_set_status);
}

void AlertApp::_set_up_automatic_fetch() {
    const AutomaticFetchSettings automatic = settings->automatic_fetch();
    automatic_fetch_row = new AutomaticFetchRow(automatic);
    feed_group->add_setting_row(automatic_fetch_row);
    runs->apply_schedule(automatic, automatic.at_start);
    connect(
        automatic_fetch_row, &AutomaticFetchRow::settings_changed, this, [this](const AutomaticFetchSettings& changed) {
            runs->apply_schedule(changed);
            try {
                settings->save_automatic_fetch(changed);
            } catch (const std::exception&) {
                _set_status(QStringLiteral("Die Einstellung zum automatischen Abruf konnte nicht gespeichert werden."));
            }
        });
    tray = new TrayIcon(window->windowIcon(), this);
    connect(tray, &TrayIcon::notice_clicked, this, &AlertApp::_bring_notice_topic_to_front);
}

void AlertApp::_show_topic(std::size_t position) {
    if (position >= board->topics().size()) return;
    const TopicGroup& topic = board->topics()[position];
    link_pane->show_links(topic_links(topic, board->record_index()));
    detail_pane->show_topic(topic, board->unread_counts()[position], board->record_index());
    board->mark_read(position);
}

void AlertApp::_show_topic_menu(std::size_t position, const QPoint& global_point) {
    if (position >= board->topics().size()) return;
    const std::size_t unread_count = board->unread_counts()[position];
    auto* menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("topic_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* read = menu->addAction(QStringLiteral("Als &gelesen markieren"), this, [this, position] {
        board->mark_read(position);
        _set_status(QStringLiteral("Thema als gelesen markiert."));
    });
    read->setObjectName(QStringLiteral("mark_read_action"));
    read->setEnabled(unread_count > 0);
    QAction* unread = menu->addAction(QStringLiteral("Als &ungelesen markieren"), this, [this, position] {
        board->mark_unread(position);
        _set_status(QStringLiteral("Thema als ungelesen markiert."));
    });
    unread->setObjectName(QStringLiteral("mark_unread_action"));
    unread->setEnabled(unread_count < board->topics()[position].article_ids.size());
    menu->addSeparator();
    QAction* report = menu->addAction(QStringLiteral("&Bericht öffnen"), this, [this] { _open_report(); });
    report->setObjectName(QStringLiteral("open_report_action"));
    // Its position names another topic once the table is refilled.
    connect(topic_pane, &TopicPane::topics_replaced, menu, &QMenu::close);
    connect(menu, &QMenu::aboutToHide, topic_pane, &TopicPane::end_menu_highlight);
    menu->popup(global_point);
}

}  // namespace tessholm
