// The German texts of the feed reader's failures. expat's own reasons are
// English; the user sees these instead.
#pragma once

#include <string>
#include <string_view>

#include <expat.h>

namespace tessholm {

// "Feed ist kein wohlgeformtes XML (Zeile 3, Spalte 17): {reason}"; lines and
// columns count from 1.
std::string xml_failure_text(unsigned long line, unsigned long column, std::string_view reason);

// The German reason for an expat error; codes without a translation keep
// expat's English text behind their number.
std::string xml_error_text(XML_Error code);

// The reason for an entity that the document uses without declaring it.
std::string undeclared_entity_text(std::string_view name);

// The reason for a single-byte encoding that does not agree with ASCII where
// XML needs it.
std::string unusable_encoding_text(std::string_view name);

}  // namespace tessholm
