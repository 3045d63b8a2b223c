// What the window shows of a topic: its row in the topic table, its detail
// text and the entries of its link list.
#pragma once

#include "tessholm/records.h"
#include "window_style.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

class QTextDocument;

namespace tessholm {

struct TopicColumn {
    const char* id;
    const char* heading;
    // The longest value the column usually shows: its width is made for it.
    const char* usual_value;
    bool right_aligned;
};

// The last column, the headline, takes the room the others leave.
inline constexpr std::array<TopicColumn, 6> TOPIC_COLUMNS{{
    {"state", "Status", "BEREITS BEKANNT", false},
    {"newest", "Jüngster Beitrag", "00.00.0000 00:00", false},
    {"new_count", "Neu", "999", true},
    {"article_count", "Beiträge", "9999", true},
    {"category", "Thema", "Veranstaltung", false},
    {"title", "Themenüberschrift", "", false},
}};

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

// The six cells of a topic's table row, in column order.
QStringList topic_row_texts(const TopicGroup& topic);

struct DetailPiece {
    QString text;
    DetailStyle style;
};

// The topic's detail text: title, section heading, summary, counts, hint.
std::vector<DetailPiece> topic_detail_pieces(const TopicGroup& topic);

// Replaces the document's content with the pieces, each in its style.
void write_detail_text(QTextDocument& document, const std::vector<DetailPiece>& pieces);

// "[n] {source} - {title}".
QString link_entry_text(int number, const ArticleRecord& record);

}  // namespace tessholm
