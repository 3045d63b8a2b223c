// The main window's widgets and their arrangement.
#include "alert_app.h"

#include "run_progress_panel.h"

#include "link_list_delegate.h"
#include "qt_text.h"
#include "splitter_weights.h"
#include "tessholm/store/config.h"
#include "topic_search.h"
#include "topic_table_columns.h"
#include "topic_table_sort.h"
#include "topic_view.h"
#include "window_style.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tessholm {
namespace {

constexpr int OUTER_MARGIN = 14;
// Also counted twice in the topic pane's width in _build_panes, so the groups' margins and that
// sum change together.
constexpr int GROUP_MARGIN = 8;

QLabel* left_aligned_label(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A captioned group whose content stands 8 pixels inside its frame.
QGroupBox* group_box(const QString& caption, QVBoxLayout*& content) {
    auto* group = new QGroupBox(caption);
    // The layout belongs to the group from here on, and widgets added through content become the
    // group's children, so callers do not delete them.
    content = new QVBoxLayout(group);
    content->setContentsMargins(GROUP_MARGIN, GROUP_MARGIN, GROUP_MARGIN, GROUP_MARGIN);
    content->setSpacing(0);
    return group;
}

// A button that tests and tools find by its object name.
QPushButton* named_button(const QString& text, const char* object_name) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(object_name));
    return button;
}

// One address per line in the order config gives them, as the label above the field asks; no
// addresses give an empty field.
QString feed_field_text(const Json& config) {
    QStringList lines;
    for (const std::string& url : config::feed_urls(config)) lines << to_qstring(url);
    return lines.join(QLatin1Char('\n'));
}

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

// Runs once from the constructor, after config is read and the window has its size, because the
// feed field is filled from config and the panes are measured from the window's width. The
// shortcuts, the layout memory and the first status text must come after it, as they use the
// widgets and object names made here.
void AlertApp::_build_ui() {
    auto* outer = new QWidget;
    auto* stack = new QVBoxLayout(outer);
    stack->setContentsMargins(OUTER_MARGIN, OUTER_MARGIN, OUTER_MARGIN, OUTER_MARGIN);
    stack->setSpacing(0);
    window->setCentralWidget(outer);

    add_heading(*stack);
    stack->addSpacing(12);
    stack->addWidget(_build_feed_group());
    stack->addSpacing(10);
    stack->addLayout(_build_action_bar());
    stack->addSpacing(8);
    // The only stretch in this stack, so extra height goes to the panes and the rows above keep
    // theirs.
    stack->addWidget(_build_panes(), 1);
}

QGroupBox* AlertApp::_build_feed_group() {
    QVBoxLayout* feed_content = nullptr;
    auto* feed_group = group_box(QStringLiteral("Google-News-RSS-Suche"), feed_content);
    feed_content->addWidget(
        left_aligned_label(QStringLiteral("Eine Feed-URL je Zeile (standardmäßig ist Tessholm bereits eingetragen):")),
        0, Qt::AlignLeft);
    feed_text = new QPlainTextEdit;
    feed_text->setObjectName(QStringLiteral("feed_text"));
    feed_text->setFont(code_font(10));
    feed_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    feed_text->setWordWrapMode(QTextOption::WordWrap);
    feed_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    feed_text->setTabChangesFocus(true);  // addresses hold no tabs
    // Measured after setFont, since the height follows the code font. Three lines are visible:
    // with a line spacing of 16, a document margin of 4 and a frame of 1, the height is 48 + 8 + 2
    // = 58 pixels.
    const int line_height = QFontMetrics(feed_text->font()).lineSpacing();
    feed_text->setFixedHeight(3 * line_height + 2 * static_cast<int>(feed_text->document()->documentMargin()) +
                              2 * feed_text->frameWidth());
    feed_text->setPlainText(feed_field_text(config));
    feed_content->addSpacing(5);
    feed_content->addWidget(feed_text);
    feed_content->addSpacing(5);
    auto* feed_note = left_aligned_label(
        QStringLiteral("Der Standardfeed kommt aus Google News. Die Anwendung meldet sich nicht bei Google an."));
    feed_note->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(HEADING_COLOR_HINT)));
    feed_content->addWidget(feed_note, 0, Qt::AlignLeft);
    return feed_group;
}

QHBoxLayout* AlertApp::_build_action_bar() {
    // The bar has no parent until _build_ui adds it to its stack; only then do the widgets in it
    // become children of the central widget.
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    // "&" marks the letter that Alt takes to the button.
    fetch_button = named_button(QStringLiteral("&Abrufen und bewerten"), "fetch_button");
    auto* report_button = named_button(QStringLiteral("&Bericht öffnen"), "report_button");
    auto* save_button = named_button(QStringLiteral("&Konfiguration speichern"), "save_button");
    update_button = named_button(QStringLiteral("Auf &Updates prüfen"), "update_button");
    // Shown until the first _set_status, which the constructor may already call for an unusable
    // config file.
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
    // Takes up the spare width, so the buttons stay at the left while the status and the progress
    // stand at the right edge.
    actions->addStretch(1);
    actions->addWidget(status_label);
    run_progress = new RunProgressPanel;
    actions->addWidget(run_progress);
    // Progress that arrives when no fetch is running is dropped here, so it cannot overwrite a
    // later status.
    connect(run_progress, &RunProgressPanel::progress_changed, this, [this](const QString& text) {
        if (fetch_running) _set_status(text);
    });
    // Passing this as the context ends these connections together with the AlertApp; the lambdas
    // drop the checked flag that clicked carries.
    connect(fetch_button, &QPushButton::clicked, this, [this] { _start_fetch(); });
    connect(report_button, &QPushButton::clicked, this, [this] { _open_report(); });
    connect(save_button, &QPushButton::clicked, this, [this] { _save_current_config(); });
    connect(update_button, &QPushButton::clicked, this, [this] { _start_update_check(); });
    return actions;
}

QSplitter* AlertApp::_build_panes() {
    // Topic table on the left, detail view and links on the right; extra
    // width goes 3 : 5 to the two sides, extra height 3 : 2 to the right's
    // parts, wherever the user has put the dividers.
    auto* main_split = new QSplitter(Qt::Horizontal);
    main_split->setObjectName(QStringLiteral("main_split"));
    // A divider dragged to the end stops at a pane's minimum size instead of hiding the pane.
    main_split->setChildrenCollapsible(false);
    // Comes first because it creates table, which the width computation below reads.
    main_split->addWidget(_build_topic_pane());

    auto* right_split = new QSplitter(Qt::Vertical);
    right_split->setObjectName(QStringLiteral("right_split"));
    right_split->setChildrenCollapsible(false);
    right_split->addWidget(_build_detail_pane());
    right_split->addWidget(_build_link_pane());
    new SplitterWeights(right_split, 3, 2);
    // These act as proportions: the splitter scales them to the height it gets, so the parts start
    // at 3 : 2.
    right_split->setSizes({300, 200});

    main_split->addWidget(right_split);
    new SplitterWeights(main_split, 3, 5);
    // At the first size the table shows a readable headline beside its
    // narrow columns, and the detail view takes the rest of the width.
    const int group_frame = 4;  // the topic group's frame lines and the room they leave
    const int topic_pane = table_width_for_headline(*table, INITIAL_HEADLINE_WIDTH) + 2 * GROUP_MARGIN + group_frame;
    // Computed from the window because the splitter has not been laid out yet. At 1120 pixels with
    // a handle of 5, 1120 - 28 - 5 leaves 1087; a topic pane of 450 then leaves 637 for the right
    // side. The max below keeps that share above zero when the table asks for more than there is.
    const int both_panes = window->width() - 2 * OUTER_MARGIN - main_split->handleWidth();
    main_split->setSizes({topic_pane, std::max(1, both_panes - topic_pane)});
    return main_split;
}

QGroupBox* AlertApp::_build_topic_pane() {
    QVBoxLayout* table_content = nullptr;
    auto* table_group = group_box(QStringLiteral("Beiträge und Themen"), table_content);
    // Must run before TopicSearch is created, which takes the search_field and topic_count_label
    // made in it.
    table_content->addLayout(_build_search_row());
    table_content->addSpacing(6);
    table = new QTreeWidget;
    table->setObjectName(QStringLiteral("table"));
    table->setColumnCount(static_cast<int>(TOPIC_COLUMNS.size()));
    // The tree widget serves as a flat table: one top-level row per topic, with nothing to expand.
    table->setRootIsDecorated(false);
    table->setItemsExpandable(false);
    // Lets the view take one row's height for the others instead of measuring each, so rows must
    // not differ in height.
    table->setUniformRowHeights(true);
    table->setAllColumnsShowFocus(true);
    // _show_selected reads only the first selected row, so more than one must not be possible.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Always shown, so the width left for the columns does not change with the number of rows.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Keeps the columns on screen in the order of TOPIC_COLUMNS.
    table->header()->setSectionsMovable(false);
    auto* header_item = table->headerItem();
    for (int column = 0; column < static_cast<int>(TOPIC_COLUMNS.size()); ++column) {
        const TopicColumn& definition = TOPIC_COLUMNS[static_cast<std::size_t>(column)];
        header_item->setText(column, QString::fromUtf8(definition.heading));
        // Keeps the column's id beside its visible heading. On the topic rows the same role in
        // column 0 holds something else: the topic's position in groups.
        header_item->setData(column, Qt::UserRole, QString::fromUtf8(definition.id));
        header_item->setTextAlignment(column, column_alignment(definition));
    }
    new HeadlineColumnFit(table);
    topic_sort = new TopicTableSort(table);
    topic_search = new TopicSearch(search_field, topic_count_label, table);
    table_content->addWidget(table);
    // Fires for selection by mouse and by keyboard. _show_selected uses the detail and link
    // widgets, which are built after this pane; that works because rows are added only after
    // _build_ui is done.
    connect(table, &QTreeWidget::itemSelectionChanged, this, [this] { _show_selected(); });
    return table_group;
}

QHBoxLayout* AlertApp::_build_search_row() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* label = left_aligned_label(QStringLiteral("&Suchen:"));
    search_field = new QLineEdit;
    search_field->setObjectName(QStringLiteral("search_field"));
    search_field->setPlaceholderText(QStringLiteral("Überschrift, Thema, Quelle oder Zusammenfassung"));
    search_field->setClearButtonEnabled(true);
    // A label takes no focus itself: the buddy is what makes Alt+S lead to the field. The letters
    // marked in this window (A, B, K, U, S, L) must stay distinct, or Alt no longer leads straight
    // to one widget.
    label->setBuddy(search_field);
    topic_count_label = new QLabel;
    topic_count_label->setObjectName(QStringLiteral("topic_count_label"));
    row->addWidget(label);
    row->addWidget(search_field, 1);
    row->addWidget(topic_count_label);
    return row;
}

QGroupBox* AlertApp::_build_detail_pane() {
    QVBoxLayout* detail_content = nullptr;
    auto* detail_group = group_box(QStringLiteral("Inhalt des ausgewählten Themas"), detail_content);
    detail = new QTextEdit;
    detail->setObjectName(QStringLiteral("detail"));
    detail->setReadOnly(true);
    detail->setAcceptRichText(false);
    detail->setLineWrapMode(QTextEdit::WidgetWidth);
    detail->setWordWrapMode(QTextOption::WordWrap);
    detail->setFont(ui_font(11));
    detail->setFrameShape(QFrame::NoFrame);
    detail->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The selector relies on the object name set above, so renaming the widget would lose these
    // colours. It also keeps the style from spreading to child widgets such as the scroll bar.
    detail->setStyleSheet(QStringLiteral("QTextEdit#detail { background-color: %1; color: %2; border: none; }")
                              .arg(QLatin1String(DETAIL_BACKGROUND), QLatin1String(DETAIL_TEXT_COLOR)));
    set_detail_inner_space(*detail->document());
    // Set on the viewport, the widget the mouse is actually over, which would otherwise show a
    // text cursor above this read-only text.
    detail->viewport()->setCursor(Qt::ArrowCursor);
    detail_content->addWidget(detail);
    return detail_group;
}

QGroupBox* AlertApp::_build_link_pane() {
    QVBoxLayout* links_content = nullptr;
    auto* links_group = group_box(QStringLiteral("Links zur Mitteilung"), links_content);
    links_content->addWidget(left_aligned_label(QStringLiteral("Doppelklick oder Auswahl + Öffnen:")), 0,
                             Qt::AlignLeft);
    links_content->addSpacing(4);
    link_list = new QListWidget;
    link_list->setObjectName(QStringLiteral("link_list"));
    link_list->setSelectionMode(QAbstractItemView::SingleSelection);
    link_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A view does not take ownership of its delegate, so link_list is passed as the parent that
    // deletes it.
    link_list->setItemDelegate(new LinkListDelegate(link_list));
    link_list->viewport()->setCursor(Qt::PointingHandCursor);
    // Mouse events of an item view arrive at its viewport, not at the list itself; eventFilter
    // compares against this same viewport to catch the double click.
    link_list->viewport()->installEventFilter(this);
    links_content->addWidget(link_list, 1);
    links_content->addSpacing(5);
    open_link_button = named_button(QStringLiteral("Ausgewählten &Link öffnen"), "open_link_button");
    // Stays disabled until _show_selected has shown a topic with at least one link.
    open_link_button->setEnabled(false);
    links_content->addWidget(open_link_button, 0, Qt::AlignRight);
    // With no link selected, _open_selected_link selects and opens the topic's first one.
    connect(open_link_button, &QPushButton::clicked, this, [this] { _open_selected_link(); });
    return links_group;
}

}  // namespace tessholm
