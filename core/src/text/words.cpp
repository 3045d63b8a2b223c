// Lower-casing and the splitting of texts into words.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>

#include "tessholm/text/ascii.h"
#include "tessholm/text/term_walk.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"

namespace tessholm {
namespace {

// ICU's name for the language-independent (root) case mappings.
constexpr const char* ROOT_LOCALE = "";

bool is_term_letter(char32_t c) { return (c >= 'a' && c <= 'z') || c == U'ä' || c == U'ö' || c == U'ü' || c == U'ß'; }

// Hands each maximal run of term letters in the lower-cased characters fed
// to it to the visitor.
class TermCollector {
public:
    explicit TermCollector(TermVisitor visit) : visit_(visit) {}

    void add(char32_t lower_case) {
        if (!is_term_letter(lower_case)) {
            finish_term();
        } else if (lower_case < 0x80) {
            current_.push_back(static_cast<char>(lower_case));
        } else {
            append_utf8(lower_case, current_);
        }
    }

    // Adds letters A-Z and a-z, lower-cased.
    void add_ascii_letters(std::string_view letters) {
        const std::size_t old_size = current_.size();
        current_.append(letters);
        std::transform(current_.begin() + static_cast<std::ptrdiff_t>(old_size), current_.end(),
                       current_.begin() + static_cast<std::ptrdiff_t>(old_size), ascii_lower);
    }

    // Adds every character of a lower-cased UTF-8 text.
    void add_all(std::string_view lower_case) {
        std::size_t pos = 0;
        while (pos < lower_case.size()) {
            const Utf8Sequence sequence = decode_utf8_at(lower_case, pos);
            add(sequence.length == 0 ? 0 : sequence.code_point);
            pos += std::max<std::size_t>(sequence.length, 1);
        }
    }

    bool empty() const { return current_.empty(); }

    // Visits a whole term of ASCII letters at once; lower-case ones need no copy.
    void visit_ascii_term(std::string_view letters) {
        if (std::none_of(letters.begin(), letters.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
            visit_(letters);
            return;
        }
        add_ascii_letters(letters);
        finish_term();
    }

    void finish_term() {
        if (!current_.empty()) {
            visit_(current_);
            current_.clear();
        }
    }

private:
    TermVisitor visit_;
    std::string current_;  // reused: its capacity outlives each term
};

// Full lower-casing of one character on its own. Only the Greek final sigma
// depends on the neighbouring characters, and neither of its forms is a term
// letter, so lower-casing character by character yields the same terms as
// lower-casing the whole text.
void add_lower_cased(std::string_view character, TermCollector& collector) {
    char buffer[32];
    icu::CheckedArrayByteSink sink(buffer, sizeof buffer);
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower(ROOT_LOCALE, 0,
                              icu::StringPiece(character.data(), static_cast<int32_t>(character.size())), sink, nullptr,
                              status);
    if (U_FAILURE(status) || sink.Overflowed()) {
        collector.finish_term();
        return;
    }
    collector.add_all(std::string_view(buffer, static_cast<std::size_t>(sink.NumberOfBytesWritten())));
}

}  // namespace

std::string to_lower(std::string_view text) {
    if (skip_ascii(text, 0) == text.size()) return to_ascii_lower(text);
    std::string lower;
    lower.reserve(text.size());
    icu::StringByteSink<std::string> sink(&lower);
    UErrorCode status = U_ZERO_ERROR;
    // Ill-formed UTF-8 is copied unchanged.
    icu::CaseMap::utf8ToLower(ROOT_LOCALE, 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                              nullptr, status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("Kleinschreibung fehlgeschlagen: ") + u_errorName(status));
    }
    return lower;
}

std::vector<std::string> _terms(std::string_view text) {
    std::vector<std::string> terms;
    // German prose averages about seven bytes per word and separator
    // (bench/terms_bench.cpp BM_TermsOfStore).
    terms.reserve(text.size() / 8);
    for_each_term(text, [&](std::string_view term) { terms.emplace_back(term); });
    return terms;
}

void for_each_term(std::string_view text, TermVisitor visit) {
    TermCollector collector(visit);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            // Fast path: a whole run of ASCII letters at once (bench/terms_bench.cpp BM_TermsOfStore).
            std::size_t end = pos;
            while (end < text.size() && is_ascii_letter(text[end])) ++end;
            if (end == pos) {
                collector.finish_term();
                ++pos;
            } else if (collector.empty() && (end == text.size() || static_cast<unsigned char>(text[end]) < 0x80)) {
                // Neither a letter before nor one after: the run is the whole term.
                collector.visit_ascii_term(text.substr(pos, end - pos));
                pos = end;
            } else {
                collector.add_ascii_letters(text.substr(pos, end - pos));
                pos = end;
            }
            continue;
        }
        const Utf8Sequence sequence = decode_utf8_at(text, pos);
        if (sequence.length == 0) {
            collector.finish_term();  // a byte that is no valid UTF-8 separates
            ++pos;
            continue;
        }
        const char32_t c = sequence.code_point;
        if (c >= 0xC0 && c <= 0xFF) {
            // Latin-1, German's umlauts among it, needs no lookup: its
            // capitals lower-case to the letter 0x20 above them.
            collector.add(c <= 0xDE && c != 0xD7 ? c + 0x20 : c);
        } else if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED)) {
            // ICU derives Changes_When_Lowercased from the character's own
            // full mapping: without it the character is its own lower case.
            add_lower_cased(text.substr(pos, sequence.length), collector);
        } else {
            collector.add(c);
        }
        pos += sequence.length;
    }
    collector.finish_term();
}

}  // namespace tessholm
