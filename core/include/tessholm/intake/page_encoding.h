// Turning the bytes of a web page into UTF-8 text. Decoding never fails:
// every malformed sequence becomes one U+FFFD (one per maximal invalid
// subsequence), and a label that names no known encoding means UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tessholm {

// The encoding label of a Content-Type value: the first "charset=" (any case)
// followed by a run of characters other than ";" and white space, that run
// without the quotation marks at its ends. Empty when there is none.
std::string charset_label(std::string_view content_type);

// The bytes decoded with the encoding the label names (compared without
// regard to case), or as UTF-8 when the label is empty or unknown. A UTF-8
// byte-order mark stays as the first character.
std::string decode_page_bytes(std::string_view bytes, std::string_view label);

// The bytes as UTF-8, each maximal invalid subsequence replaced by U+FFFD.
std::string decode_utf8_replacing_malformed(std::string_view bytes);

}  // namespace tessholm
