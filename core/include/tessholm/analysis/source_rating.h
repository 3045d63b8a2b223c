// Source rating: a first impression of an address's host, from its domain alone.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tessholm {

// Established German news media, matched as substrings of the host.
inline constexpr std::array<std::string_view, 6> MEDIA_DOMAINS = {
    "tagesschau.de", "spiegel.de", "zeit.de", "faz.net", "sueddeutsche.de", "ndr.de",
};

// Hints of a public or institutional host, matched as substrings.
inline constexpr std::array<std::string_view, 6> OFFICIAL_DOMAIN_MARKERS = {
    ".bund.de", ".de", ".gov", ".org", "gemeinde", "amt-",
};

inline constexpr std::string_view MEDIA_SOURCE_TEXT =
    "Medienquelle (Domainheuristik; Inhalt nicht automatisch verifiziert)";
inline constexpr std::string_view OFFICIAL_SOURCE_TEXT =
    "Öffentliche oder institutionelle Domain möglich; Inhalt nicht automatisch verifiziert";
inline constexpr std::string_view UNVERIFIED_SOURCE_TEXT = "Quelle nicht automatisch verifiziert";

// A rating of the address by its lower-cased host without port: media
// domains first, then official markers, else unverified.
std::string assess_source(std::string_view url);

}  // namespace tessholm
