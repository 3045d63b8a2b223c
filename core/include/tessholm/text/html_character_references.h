// HTML character references: the named table of the HTML standard and the
// decoder that the text cleaning and the HTML tokenizer share.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tessholm {

struct NamedCharacterReference {
    std::string_view name;        // without "&"; ends in ";" unless it is a legacy name
    std::string_view characters;  // UTF-8
};

// The standard's table, sorted by name (generated file).
std::span<const NamedCharacterReference> named_character_references();

// Length of the longest legacy name (one that is valid without ";").
extern const std::size_t LONGEST_NAME_WITHOUT_SEMICOLON;

// The characters of the name exactly as written (with or without ";"), or
// nullptr when the table has no such name.
const std::string_view* find_named_character_reference(std::string_view name);

// Appends the text with its character references decoded the way the HTML
// tokenizer decodes them in text content (not in attribute values).
// References to controls (other than tab, line feed, form feed and carriage
// return) and to noncharacters are dropped. Bytes that are no valid UTF-8
// pass through unchanged.
void append_decoded_character_references(std::string_view text, std::string& out);

std::string decode_character_references(std::string_view text);

}  // namespace tessholm
