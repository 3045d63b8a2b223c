/*
 * Keeps the fonts, colours and spacing of the detail view in one place. values_of() holds the
 * numbers of a style; detail_char_format() and detail_block_format() turn them into the two Qt
 * formats a paragraph needs, so both should be asked for the same style.
 */
#include "parts/window_style.h"

#include <QColor>
#include <QStringList>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

namespace tessholm {

QFont ui_font(int point_size, FontStyle style) {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI")});
    // The hint steers Qt's choice of a substitute when the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(point_size);
    font.setBold(style == FontStyle::bold);
    font.setItalic(style == FontStyle::italic);
    return font;
}

QFont code_font(int point_size) {
    QFont font;
    font.setFamilies({QStringLiteral("Consolas")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(point_size);
    return font;
}

void set_detail_inner_space(QTextDocument& document) {
    // This must come first: setting the document margin rewrites the margins of the root frame,
    // and would undo the four set below.
    document.setDocumentMargin(0);
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    format.setLeftMargin(14);
    format.setRightMargin(14);
    format.setTopMargin(12);
    format.setBottomMargin(12);
    // frameFormat() returned a copy, so the margins take effect once it is set back.
    document.rootFrame()->setFrameFormat(format);
}

namespace {

struct DetailStyleValues {
    // With 0 no font is set at all, so font_style has no effect either.
    int point_size;  // 0: the view's font
    FontStyle font_style;
    const char* color;  // nullptr: the view's colour
    int space_above;
    int space_below;
};

DetailStyleValues values_of(DetailStyle style) {
    switch (style) {
        case DetailStyle::title: return {15, FontStyle::bold, TITLE_COLOR, 0, 10};
        case DetailStyle::section: return {10, FontStyle::bold, "#4d6574", 4, 4};
        case DetailStyle::body: return {0, FontStyle::regular, nullptr, 0, 12};
        case DetailStyle::meta: return {10, FontStyle::regular, "#526976", 0, 7};
        case DetailStyle::hint: return {10, FontStyle::italic, "#647b88", 0, 0};
    }
    // Reached just for a value outside the enum, which gets the view's own type and no extra
    // space.
    return {0, FontStyle::regular, nullptr, 0, 0};
}

}  // namespace

QTextCharFormat detail_char_format(DetailStyle style) {
    const DetailStyleValues values = values_of(style);
    QTextCharFormat format;
    // A property left unset falls back to the view: body yields an empty format, while meta sets
    // 10 points and its own colour.
    if (values.point_size > 0) format.setFont(ui_font(values.point_size, values.font_style));
    if (values.color) format.setForeground(QColor(values.color));
    return format;
}

QTextBlockFormat detail_block_format(DetailStyle style) {
    const DetailStyleValues values = values_of(style);
    QTextBlockFormat format;
    format.setTopMargin(values.space_above);
    format.setBottomMargin(values.space_below);
    return format;
}

}  // namespace tessholm
