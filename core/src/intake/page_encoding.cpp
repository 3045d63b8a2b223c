/*
 * Turns the raw bytes of a page into UTF-8 text, with U+FFFD standing where bytes make no
 * character. One entry point cuts a charset label out of a content type. Another takes a label and
 * picks the route: ICU converts the bytes to UTF-16, which is then re-encoded, while UTF-8 and
 * labels that open no converter go through a repair pass without ICU. No state outlives a call:
 * the converter is opened, used and closed within one decoding.
 */
#include "tessholm/intake/page_encoding.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include "tessholm/text/ascii.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"

namespace tessholm {
namespace {

// Only `text` is folded, so `lower_case` must come without capitals or it cannot match. A `from`
// past the end finds nothing.
std::size_t find_ignoring_ascii_case(std::string_view text, std::string_view lower_case, std::size_t from) {
    for (std::size_t pos = from; pos + lower_case.size() <= text.size(); ++pos) {
        std::size_t i = 0;
        while (i < lower_case.size() && ascii_lower(text[pos + i]) == lower_case[i]) ++i;
        if (i == lower_case.size()) return pos;
    }
    return std::string_view::npos;
}

// Where the run of label characters starting at `pos` ends: at ";", at
// white space or at the end.
std::size_t label_run_end(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] != ';') {
        const Utf8Sequence sequence = decode_utf8_at(text, pos);
        if (sequence.length == 0) {
            ++pos;  // a stray byte is no white space
            continue;
        }
        if (is_white_space(sequence.code_point)) break;
        pos += sequence.length;
    }
    return pos;
}

bool is_quotation_mark(char c) { return c == '"' || c == '\''; }

// Every unmappable or malformed sequence becomes U+FFFD (ICU's own
// substitution writes U+001A for some single-byte encodings).
void write_replacement_character(const void*, UConverterToUnicodeArgs* arguments, const char*, int32_t,
                                 UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
    // ICU calls in with the failure still set in `error`. Unless it is cleared before the write,
    // nothing is written and the conversion stops at this sequence.
    static const UChar replacement = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(arguments, &replacement, 1, 0, error);
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// The converter the label names, or none.
Converter open_converter(std::string_view label) {
    // c_str() ends at the first NUL, so a label with one inside would be opened under its
    // shortened name.
    if (label.empty() || label.find('\0') != std::string_view::npos) return nullptr;
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(std::string(label).c_str(), &error));
    // ICU's warnings do not count as failures, so a converter opened with one is kept.
    if (U_FAILURE(error)) return nullptr;
    return converter;
}

bool is_utf8_converter(UConverter* converter) {
    UErrorCode error = U_ZERO_ERROR;
    // ICU answers with its canonical name, so an alias such as "utf8" is recognised too.
    const char* name = ucnv_getName(converter, &error);
    return U_SUCCESS(error) && std::strcmp(name, "UTF-8") == 0;
}

std::string decode_with(UConverter* converter, std::string_view bytes) {
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, write_replacement_character, nullptr, nullptr, nullptr, &error);
    std::u16string utf16;
    utf16.reserve(bytes.size());
    const char* source = bytes.data();
    const char* const source_end = bytes.data() + bytes.size();
    UChar buffer[16384];
    // All bytes are handed over at once with flush set, so a sequence cut off at the end reaches
    // the callback as well. `source` moves on with each round: a full buffer reports an overflow
    // and the next round resumes there. Another failure ends the loop and keeps what was converted
    // so far.
    do {
        // The overflow of the round before must be cleared, as ICU does nothing when called with a
        // failure set.
        error = U_ZERO_ERROR;
        UChar* target = buffer;
        ucnv_toUnicode(converter, &target, buffer + std::size(buffer), &source, source_end, nullptr, true, &error);
        utf16.append(buffer, target);
    } while (error == U_BUFFER_OVERFLOW_ERROR);

    std::string utf8;
    utf8.reserve(utf16.size() + utf16.size() / 2);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = utf16[i];
        // Two units make one code point: D83D DE00 becomes U+1F600, and the extra step keeps the
        // low half from being read again as a lone surrogate.
        if (is_high_surrogate(unit) && i + 1 < utf16.size() && is_low_surrogate(utf16[i + 1])) {
            append_utf8(code_point_of_surrogates(unit, utf16[i + 1]), utf8);
            ++i;
        } else if (is_surrogate(unit)) {
            utf8.append(REPLACEMENT_CHARACTER_UTF8);  // a lone surrogate, as a UTF-16 label can yield
        } else {
            append_utf8(unit, utf8);
        }
    }
    return utf8;
}

}  // namespace

std::string charset_label(std::string_view content_type) {
    std::size_t search = 0;
    while (true) {
        const std::size_t found = find_ignoring_ascii_case(content_type, "charset=", search);
        if (found == std::string_view::npos) return {};
        const std::size_t start = found + std::string_view("charset=").size();
        const std::size_t end = label_run_end(content_type, start);
        // An empty run does not end the search. In "text/html; charset=; charset=utf-8" the first
        // match is at 11, start and end are both 19, and the search goes on from 12 to the second.
        if (end > start) {
            std::string_view label = content_type.substr(start, end - start);
            while (!label.empty() && is_quotation_mark(label.front())) label.remove_prefix(1);
            while (!label.empty() && is_quotation_mark(label.back())) label.remove_suffix(1);
            return std::string(label);
        }
        search = found + 1;
    }
}

std::string decode_page_bytes(std::string_view bytes, std::string_view label) {
    const Converter converter = open_converter(label);
    // An unknown or missing label is no error: the bytes are then read as UTF-8.
    if (!converter || is_utf8_converter(converter.get())) return decode_utf8_replacing_malformed(bytes);
    return decode_with(converter.get(), bytes);
}

std::string decode_utf8_replacing_malformed(std::string_view bytes) {
    std::string repaired;  // stays empty while the bytes are well-formed
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (true) {
        pos = skip_ascii(bytes, pos);
        if (pos >= bytes.size()) break;
        const Utf8Sequence sequence = decode_utf8_at(bytes, pos);
        if (sequence.length != 0) {
            pos += sequence.length;
            continue;
        }
        // `copied` is 0 only until the first replacement, so it also tells whether `repaired` is
        // in use. Well-formed input is thus copied once, at the end.
        if (copied == 0) repaired.reserve(bytes.size() + 64);
        repaired.append(bytes.substr(copied, pos - copied));
        repaired.append(REPLACEMENT_CHARACTER_UTF8);
        pos += sequence.malformed_length;
        // Everything before `copied` is now in `repaired`, and the malformed bytes are left out.
        // The next append starts here.
        copied = pos;
    }
    if (copied == 0) return std::string(bytes);
    repaired.append(bytes.substr(copied));
    return repaired;
}

}  // namespace tessholm
