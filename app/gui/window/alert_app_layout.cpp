// The main window's panes and their arrangement, and how they are wired.
#include "window/alert_app.h"

#include "parts/window_parts.h"
#include "parts/window_style.h"
#include "runs/run_progress_panel.h"
#include "settings/feed_group.h"
#include "topics/detail_pane.h"
#include "topics/link_pane.h"
#include "topics/topic_board.h"
#include "topics/topic_pane.h"
#include "topics/topic_table_columns.h"
#include "window/splitter_weights.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace tessholm {
namespace {

constexpr int OUTER_MARGIN = 14;

// The program's name and what it does, above everything else.
void add_heading(QVBoxLayout& stack) {
    auto* heading = left_aligned_label(QStringLiteral("Tidenbrief"));
    heading->setFont(ui_font(18, FontStyle::bold));
    stack.addWidget(heading, 0, Qt::AlignLeft);
    stack.addSpacing(2);
    stack.addWidget(left_aligned_label(QStringLiteral(
                        "Google-Alert-RSS manuell abrufen, neue Links erkennen und automatisch einordnen")),
                    0, Qt::AlignLeft);
}

}  // namespace

void AlertApp::_build_ui() {
    auto* outer = new QWidget;
    auto* stack = new QVBoxLayout(outer);
    stack->setContentsMargins(OUTER_MARGIN, OUTER_MARGIN, OUTER_MARGIN, OUTER_MARGIN);
    stack->setSpacing(0);
    window->setCentralWidget(outer);

    add_heading(*stack);
    stack->addSpacing(12);
    feed_group = new FeedGroup(config);
    stack->addWidget(feed_group);
    stack->addSpacing(10);
    stack->addLayout(_build_action_bar());
    stack->addSpacing(8);
    stack->addWidget(_build_panes(), 1);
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
    status_label = new QLabel(QStringLiteral("Bereit. Feed-URL eintragen und Abrufen starten."));
    status_label->setObjectName(QStringLiteral("status_label"));
    status_label->setMinimumWidth(1);  // a long status is cut rather than widening the window
    actions->addWidget(fetch_button);
    actions->addSpacing(7);
    actions->addWidget(report_button);
    actions->addSpacing(7);
    actions->addWidget(save_button);
    actions->addSpacing(7);
    actions->addWidget(update_button);
    actions->addSpacing(7);
    actions->addWidget(mark_all_read_button);
    actions->addSpacing(7);
    actions->addStretch(1);
    actions->addWidget(status_label);
    run_progress = new RunProgressPanel;
    actions->addWidget(run_progress);
    connect(run_progress, &RunProgressPanel::progress_changed, this, [this](const QString& text) {
        if (fetch_running) _set_status(text);
    });
    connect(fetch_button, &QPushButton::clicked, this, [this] { _start_fetch(); });
    connect(report_button, &QPushButton::clicked, this, [this] { _open_report(); });
    connect(save_button, &QPushButton::clicked, this, [this] { _save_current_config(); });
    connect(update_button, &QPushButton::clicked, this, [this] { _start_update_check(); });
    connect(mark_all_read_button, &QPushButton::clicked, board, &TopicBoard::mark_all_read);
    return actions;
}

QSplitter* AlertApp::_build_panes() {
    topic_pane = new TopicPane;
    detail_pane = new DetailPane;
    link_pane = new LinkPane;
    connect(topic_pane, &TopicPane::topic_selected, this, &AlertApp::_show_topic);
    // A topic the search hides is no longer shown beside the table.
    connect(topic_pane, &TopicPane::selected_topic_hidden, this, [this] {
        detail_pane->clear();
        link_pane->show_links({});
    });
    // Enter in the table opens the selected link (the first one when no link
    // is selected), as the button does.
    connect(topic_pane, &TopicPane::open_requested, link_pane, &LinkPane::open_selected);
    connect(topic_pane, &TopicPane::topic_menu_requested, this, &AlertApp::_show_topic_menu);
    connect(link_pane, &LinkPane::open_requested, this, &AlertApp::_open_feed_address);

    // Topic table on the left, detail view and links on the right; extra
    // width goes 3 : 5 to the two sides, extra height 3 : 2 to the right's
    // parts, wherever the user has put the dividers.
    auto* main_split = new QSplitter(Qt::Horizontal);
    main_split->setObjectName(QStringLiteral("main_split"));
    main_split->setChildrenCollapsible(false);
    main_split->addWidget(topic_pane);

    auto* right_split = new QSplitter(Qt::Vertical);
    right_split->setObjectName(QStringLiteral("right_split"));
    right_split->setChildrenCollapsible(false);
    right_split->addWidget(detail_pane);
    right_split->addWidget(link_pane);
    (new SplitterWeights(right_split, 3, 2))->set_sizes({300, 200});

    main_split->addWidget(right_split);
    auto* main_weights = new SplitterWeights(main_split, 3, 5);
    // At the first size the table shows a readable headline beside its
    // narrow columns, and the detail view takes the rest of the width, but
    // no less than a readable share of it while the headline can give way.
    const int group_frame = 4;  // the topic group's frame lines and the room they leave
    const auto topic_width_for = [&](int headline_width) {
        return table_width_for_headline(topic_pane->table(), headline_width) + 2 * GROUP_MARGIN + group_frame;
    };
    const int both_panes = window->width() - 2 * OUTER_MARGIN - main_split->handleWidth();
    // A few pixels over the narrowest headline: frames the estimate does not know.
    const int topic_width = std::max(topic_width_for(MIN_HEADLINE_WIDTH + 10),
                                     std::min(topic_width_for(INITIAL_HEADLINE_WIDTH), both_panes * 7 / 10));
    main_weights->set_sizes({topic_width, std::max(1, both_panes - topic_width)});
    return main_split;
}

}  // namespace tessholm
