// What the window shows of a topic: its row in the topic table, its detail
// text and the entries of its link list.
#pragma once

#include "tessholm/records.h"
#include "window_style.h"

#include <QString>
#include <QStringList>

#include <array>
#include <string_view>
#include <vector>

class QTextDocument;

namespace tessholm {

struct TopicColumn {
    const char* id;
    const char* heading;
    int width;
    bool right_aligned;
};

inline constexpr std::array<TopicColumn, 6> TOPIC_COLUMNS{{
    {"state", "Status", 125, false},
    {"newest", "Jüngster Beitrag", 145, false},
    {"new_count", "Neu", 55, true},
    {"article_count", "Beiträge", 65, true},
    {"category", "Thema", 180, false},
    {"title", "Themenüberschrift", 500, false},
}};

// Heading and cells of a column share its alignment.
inline Qt::Alignment column_alignment(const TopicColumn& column) {
    return (column.right_aligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// "2026-03-01T08:15:00+00:00" and "2026-03-01T08:15:00Z" both show as
// "2026-03-01 08:15"; an empty time shows as "unbekannt".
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
