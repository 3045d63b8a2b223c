// Fonts and colours of the main window. The named fonts are the Windows
// ones; where they are not installed the toolkit falls back to the
// platform's sans-serif and monospace fonts.
#pragma once

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>

class QTextDocument;

namespace tessholm {

// The teal of topic titles and of the unread mark.
inline constexpr const char* TITLE_COLOR = "#087e8b";
inline constexpr const char* HEADING_COLOR_HINT = "#5d7184";
inline constexpr const char* DETAIL_BACKGROUND = "#f7fbfd";
inline constexpr const char* DETAIL_TEXT_COLOR = "#20313d";

enum class FontStyle { regular, bold, italic };

// "Segoe UI" in the given size, or the platform's sans-serif font.
QFont ui_font(int point_size, FontStyle style = FontStyle::regular);
// "Consolas" in the given size, or the platform's monospace font.
QFont code_font(int point_size);

// The detail view's inner space: 14 left and right, 12 top and bottom, inside
// its background. Clearing the document resets it.
void set_detail_inner_space(QTextDocument& document);

// The five text styles of the detail view.
enum class DetailStyle { title, section, body, meta, hint };

// Character format of a style; body keeps the view's own font and colour.
QTextCharFormat detail_char_format(DetailStyle style);
// Space above the first and below the last line of a paragraph in the style.
QTextBlockFormat detail_block_format(DetailStyle style);

}  // namespace tessholm
