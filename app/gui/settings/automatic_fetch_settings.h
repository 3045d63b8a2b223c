// Whether the window fetches by itself, how often, and whether once at start,
// as config.json holds them under "automatic_fetch": {"enabled": false,
// "every_minutes": 60, "at_start": false}. The window alone writes the key.
#pragma once

#include "tessholm/json/json.h"

namespace tessholm {

inline constexpr int MIN_FETCH_INTERVAL_MINUTES = 15;
inline constexpr int MAX_FETCH_INTERVAL_MINUTES = 1440;

struct AutomaticFetchSettings {
    // Off unless the user asks: the program stays a manual reader.
    bool enabled = false;
    // Once an hour: fresh enough for local news without troubling the feeds' hosts.
    int every_minutes = 60;
    bool at_start = false;

    bool operator==(const AutomaticFetchSettings&) const = default;
};

// The settings config holds; each member that is missing, of another type or
// out of range reads as its default.
AutomaticFetchSettings automatic_fetch_settings(const Json& config);

Json to_json(const AutomaticFetchSettings& settings);

}  // namespace tessholm
