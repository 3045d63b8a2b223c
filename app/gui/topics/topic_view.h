// What the window shows of a topic: its row in the topic table, its detail
// text and the entries of its link list.
#pragma once

#include "parts/window_style.h"
#include "tessholm/record_index.h"
#include "tessholm/records.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTextDocument;

namespace tessholm {

// What a column of the topic table shows of a topic.
enum class TopicField { state, newest, new_count, article_count, relevance, category, title };

// The topic table's one list of columns: what each shows, its id in the
// saved layout, its heading, its width, its alignment, whether its tool tip
// is the cell's whole text (for cells that may be cut) and whether it shows
// before the reader chooses otherwise in the headings' menu. Sorting follows
// from the field: the newest article by its time, counts as numbers,
// relevance by rank (hoch first at the first click), the other fields as
// German text.
struct TopicColumn {
    TopicField field;
    const char* id;
    const char* heading;
    // The longest value the column usually shows: its width is made for it.
    const char* usual_value;
    bool right_aligned;
    bool text_as_tool_tip;
    bool shown_at_first;
};

// In the model's order; the headline takes the room the others leave. The
// status is a narrow mark; the counts and the categories, which the detail
// view names for the selected topic, show when the reader asks for them.
inline constexpr std::array<TopicColumn, 7> TOPIC_COLUMNS{{
    {TopicField::state, "state", "Status", "", false, false, true},
    {TopicField::newest, "newest", "Jüngster Beitrag", "00.00.0000 00:00", false, false, true},
    {TopicField::new_count, "new_count", "Neu", "999", true, false, false},
    {TopicField::article_count, "article_count", "Beiträge", "9999", true, false, false},
    {TopicField::relevance, "relevance", "Relevanz", "niedrig", false, false, true},
    {TopicField::category, "category", "Thema", "Veranstaltung", false, true, false},
    {TopicField::title, "title", "Themenüberschrift", "", false, true, true},
}};

// The order in which the columns stand on the screen: the mark, then the
// headline, which a reader reads first, then the facts about it.
inline constexpr std::array<TopicField, 7> TOPIC_COLUMN_ORDER{
    TopicField::state,         TopicField::title,     TopicField::relevance, TopicField::newest,
    TopicField::article_count, TopicField::new_count, TopicField::category,
};

// The position of the field's column in TOPIC_COLUMNS.
constexpr int topic_column(TopicField field) {
    for (std::size_t column = 0; column < TOPIC_COLUMNS.size(); ++column)
        if (TOPIC_COLUMNS[column].field == field) return static_cast<int>(column);
    return -1;
}

// Heading and cells of a column share its alignment.
inline Qt::Alignment column_alignment(const TopicColumn& column) {
    return (column.right_aligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// The instant of a stored date-time such as "2026-12-14T09:15:00+00:00" or
// "2026-12-14T09:15:00Z" (one without an offset counts as UTC); none for a
// date alone or a text the feed reader could not read.
std::optional<QDateTime> read_stored_date_time(std::string_view text);

// A readable date-time shows in the computer's local zone as
// "14.12.2026 10:15"; any other text as stored, with "T" as a blank, without
// "Z", cut to 16 characters; an empty one as "unbekannt".
QString newest_column_text(std::string_view newest_published);

// An article's date-time in the computer's local zone as "14.12.2026 10:15";
// "unbekannt" for one that is missing or cannot be read.
QString article_time_text(std::string_view published);

// The Status column's text of a topic with that many new articles.
QString topic_state_text(std::size_t new_count);

// The text of one field of a topic whose articles records holds; empty for
// Status and Neu, which the table model answers from the read state.
QString topic_field_text(const TopicGroup& topic, TopicField field, const RecordIndex& records);

// The cells of a topic's table row, in the order of TOPIC_COLUMNS.
QStringList topic_row_texts(const TopicGroup& topic, const RecordIndex& records);

struct DetailPiece {
    QString text;
    DetailStyle style;
    // A headline, or a text that may quote one: its <b> and <i> show as
    // bold and italic type (title_markup.h).
    bool markup = false;
};

// The topic's detail text: title, section heading, summary, counts (of its
// articles and of those unread), then under "Artikel" each article found
// among records with its time, source and relevance, and last the hint.
std::vector<DetailPiece> topic_detail_pieces(const TopicGroup& topic, std::size_t unread_count,
                                             const RecordIndex& records);

// Replaces the document's content with the pieces, each in its style.
void write_detail_text(QTextDocument& document, const std::vector<DetailPiece>& pieces);

// "[n] {source} - {title}", the title without its tags.
QString link_entry_text(int number, const ArticleRecord& record);

// An entry of a topic's link list and the address it opens.
struct TopicLink {
    QString entry_text;
    std::string address;
};

// The links of the topic's articles found among records, numbered from 1 in
// the topic's order; an article missing from records takes no number.
std::vector<TopicLink> topic_links(const TopicGroup& topic, const RecordIndex& records);

}  // namespace tessholm
