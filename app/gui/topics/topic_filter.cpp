#include "topics/topic_filter.h"

#include "parts/qt_text.h"
#include "parts/title_markup.h"
#include "tessholm/record_index.h"

#include <utility>

namespace tessholm {
namespace {

// One form for comparing: composed characters (an umlaut typed and an umlaut
// from a page that stored it as two code points meet), no case, and umlauts
// and ß written out as German keyboards without them type them (ä as ae,
// ß as ss), so that "faehre" finds "Fähre" and "Fähre" finds "Faehre".
QString folded(const QString& text) {
    const QString composed = text.normalized(QString::NormalizationForm_C);
    // One pass, each character folded on its own (as the whole string
    // folds), the umlauts written out as they come: the texts of ten
    // thousand topics are folded while the window waits for its table.
    QString form(composed.size() * 2, Qt::Uninitialized);
    QChar* out = form.data();
    const QChar* const end = composed.constData() + composed.size();
    for (const QChar* unit = composed.constData(); unit != end; ++unit) {
        const char16_t ascii = unit->unicode();
        if (ascii < 0x80) {
            *out++ = QChar(ascii >= u'A' && ascii <= u'Z' ? ascii + (u'a' - u'A') : ascii);
            continue;
        }
        char32_t code = ascii;
        if (unit->isHighSurrogate() && unit + 1 != end && unit[1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(*unit, unit[1]);
            ++unit;
        }
        const char32_t fold = QChar::toCaseFolded(code);
        const auto put = [&out](const char* latin) {
            for (; *latin; ++latin) *out++ = QLatin1Char(*latin);
        };
        switch (fold) {
            case 0x00E4: put("ae"); break;
            case 0x00F6: put("oe"); break;
            case 0x00FC: put("ue"); break;
            case 0x00DF: put("ss"); break;
            default:
                if (QChar::requiresSurrogates(fold)) {
                    *out++ = QChar(QChar::highSurrogate(fold));
                    *out++ = QChar(QChar::lowSurrogate(fold));
                } else {
                    *out++ = QChar(static_cast<char16_t>(fold));
                }
        }
    }
    form.truncate(out - form.constData());
    return form;
}

QString searchable_text(const TopicGroup& topic, const RecordIndex& by_id) {
    QStringList parts{plain_title(to_qstring(topic.label))};
    for (const std::string& id : topic.article_ids) {
        const ArticleRecord* found = by_id.find(id);
        if (found == nullptr) continue;
        parts << plain_title(to_qstring(found->title)) << to_qstring(found->source);
    }
    for (const std::string& category : topic.categories) parts << to_qstring(category);
    parts << to_qstring(topic.summary);
    // A line break between the parts: no word runs from one into the next.
    return folded(parts.join(QLatin1Char('\n')));
}

}  // namespace

std::vector<QString> searchable_texts(const std::vector<TopicGroup>& groups,
                                      const std::vector<ArticleRecord>& records) {
    const RecordIndex by_id(records);
    std::vector<QString> texts;
    texts.reserve(groups.size());
    for (const TopicGroup& topic : groups) texts.push_back(searchable_text(topic, by_id));
    return texts;
}

void TopicFilter::set_texts(std::vector<QString> texts) {
    texts_ = std::move(texts);
    _match();
}

void TopicFilter::set_query(const QString& query) {
    words_ = folded(query).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    _match();
}

void TopicFilter::_match() {
    matches_.assign(texts_.size(), 0);
    match_count_ = 0;
    for (std::size_t position = 0; position < texts_.size(); ++position) {
        bool all_found = true;
        for (const QString& word : words_) {
            if (!texts_[position].contains(word)) {
                all_found = false;
                break;
            }
        }
        matches_[position] = all_found ? 1 : 0;
        if (all_found) ++match_count_;
    }
}

}  // namespace tessholm
