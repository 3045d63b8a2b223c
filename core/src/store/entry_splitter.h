// Cutting the text of the store's JSON list, given in pieces, into the texts
// of its entries.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tessholm::store_detail {

// Finds where each entry ends by its brackets and strings, and leaves
// checking it to the reader of the entry. Gives up at the first thing that a
// plain list does not hold there.
class EntrySplitter {
public:
    enum class Start {
        before_list,  // at the start of the text
        after_comma,  // within the list, after the comma that follows an entry
    };

    EntrySplitter(std::function<bool(std::string_view entry)> read_entry, Start start);

    void add(std::string_view piece);

    // The list was read to its end, with nothing but white space after it.
    bool complete() const { return !failed_ && place_ == Place::after_list; }
    // What was added so far ends with the comma after an entry, or with white space after that comma.
    bool stands_after_comma() const { return !failed_ && place_ == Place::before_entry && entries_ > 0; }

private:
    enum class Place { before_list, before_entry, in_entry, after_list };

    void add(char c);
    std::size_t end_of_plain_run(std::string_view piece, std::size_t pos) const;
    void end_entry(Place next);

    std::function<bool(std::string_view)> read_entry_;
    Place place_;
    std::string entry_;  // the entry read so far
    std::size_t entries_;
    int depth_ = 0;
    bool in_string_ = false;
    bool escaped_ = false;
    bool failed_ = false;
};

}  // namespace tessholm::store_detail
