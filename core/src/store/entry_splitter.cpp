#include "entry_splitter.h"

#include "tessholm/json/json.h"

#include <algorithm>

namespace tessholm::store_detail {

namespace {

bool is_json_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_structural(char c) { return c == '"' || c == '{' || c == '}' || c == '[' || c == ']' || c == ','; }

}  // namespace

EntrySplitter::EntrySplitter(std::function<bool(std::string_view entry)> read_entry, Start start)
    : read_entry_(std::move(read_entry)),
      place_(start == Start::before_list ? Place::before_list : Place::before_entry),
      entries_(start == Start::before_list ? 0 : 1) {}

void EntrySplitter::add(std::string_view piece) {
    std::size_t pos = 0;
    while (pos < piece.size() && !failed_) {
        // Within an entry, a run of characters that only go into it is copied
        // at once (bench/store_bench.cpp BM_LoadRecords).
        const std::size_t run_end = place_ == Place::in_entry ? end_of_plain_run(piece, pos) : pos;
        entry_.append(piece.substr(pos, run_end - pos));
        pos = run_end;
        if (pos < piece.size()) add(piece[pos++]);
    }
}

void EntrySplitter::add(char c) {
    switch (place_) {
        case Place::before_list:
            if (c == '[') place_ = Place::before_entry;
            else failed_ = !is_json_white_space(c);
            return;
        case Place::before_entry:
            if (is_json_white_space(c)) return;
            if (c == ']' && entries_ == 0) {
                place_ = Place::after_list;
                return;
            }
            place_ = Place::in_entry;
            break;
        case Place::in_entry: break;
        case Place::after_list: failed_ = !is_json_white_space(c); return;
    }
    if (in_string_) {
        if (escaped_) escaped_ = false;
        else if (c == '\\') escaped_ = true;
        else if (c == '"') in_string_ = false;
    } else if (c == '"') {
        in_string_ = true;
    } else if (c == '{' || c == '[') {
        // The list itself is one level more than the entry.
        failed_ = ++depth_ >= JSON_MAX_DEPTH;
    } else if ((c == '}' || c == ']') && depth_ > 0) {
        --depth_;
    } else if (c == ',' || c == ']') {
        if (depth_ == 0) {
            end_entry(c == ']' ? Place::after_list : Place::before_entry);
            return;
        }
    } else if (c == '}') {
        failed_ = true;
        return;
    }
    entry_ += c;
}

// Where, from pos in an entry, the characters that add(char) would only append end.
std::size_t EntrySplitter::end_of_plain_run(std::string_view piece, std::size_t pos) const {
    if (escaped_) return pos;
    if (in_string_) {
        // Texts are most of the file: searched for their end, then for an escape before it.
        const std::string_view rest = piece.substr(pos);
        const std::string_view text = rest.substr(0, rest.find('"'));
        return pos + std::min(text.size(), text.find('\\'));
    }
    while (pos < piece.size() && !is_structural(piece[pos])) ++pos;
    return pos;
}

void EntrySplitter::end_entry(Place next) {
    ++entries_;
    failed_ = !read_entry_(entry_);
    entry_.clear();
    place_ = next;
}

}  // namespace tessholm::store_detail
