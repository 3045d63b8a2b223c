/*
 * Turns the "automatic_fetch" object of the configuration into settings and back. Reading starts
 * from the defaults and overwrites a member only when its stored value passes the checks, so one
 * bad value costs no other.
 */
#include "settings/automatic_fetch_settings.h"

#include "tessholm/store/config.h"

namespace tessholm {
namespace {

bool flag(const Json& settings, const char* key, bool fallback) {
    auto found = settings.find(key);
    return found != settings.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

}  // namespace

// A number outside the range is not moved to the nearest end: {"enabled": true, "every_minutes":
// 5} reads as enabled, every 60 minutes, not at start.
AutomaticFetchSettings automatic_fetch_settings(const Json& config) {
    AutomaticFetchSettings settings;
    if (!config.is_object()) return settings;
    auto stored = config.find(config::AUTOMATIC_FETCH);
    if (stored == config.end() || !stored->is_object()) return settings;
    settings.enabled = flag(*stored, "enabled", settings.enabled);
    settings.at_start = flag(*stored, "at_start", settings.at_start);
    // Json compares numbers by value, so a huge unsigned one is no wrapped small one.
    if (auto minutes = stored->find("every_minutes"); minutes != stored->end() && minutes->is_number_integer() &&
                                                      *minutes >= MIN_FETCH_INTERVAL_MINUTES &&
                                                      *minutes <= MAX_FETCH_INTERVAL_MINUTES)
        settings.every_minutes = minutes->get<int>();
    return settings;
}

// The keys must match those read above. The minutes are written unchecked; the range is applied on
// reading.
Json to_json(const AutomaticFetchSettings& settings) {
    Json json = Json::object();
    json["enabled"] = settings.enabled;
    json["every_minutes"] = settings.every_minutes;
    json["at_start"] = settings.at_start;
    return json;
}

}  // namespace tessholm
