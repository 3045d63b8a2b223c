// The program's version and product addresses.
#pragma once

#include <string_view>

namespace tessholm {

inline constexpr std::string_view APP_VERSION = "2026.08.22.2";
// The two addresses below repeat this host in full, so all three must change together.
inline constexpr std::string_view PRODUCT_HOST = "www.tessholm-software.de";
inline constexpr std::string_view PRODUCT_URL = "https://www.tessholm-software.de/tessholm-software/Tidenbrief/";
inline constexpr std::string_view UPDATE_MANIFEST_URL =
    "https://www.tessholm-software.de/tessholm-software/Tidenbrief/version.json";
// Counted from the first sighting: 2026-09-01 gives a deadline of 2026-11-30.
inline constexpr int UPDATE_RULE_DAYS = 90;

}  // namespace tessholm
