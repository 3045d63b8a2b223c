// The once-a-day online check. config.json is shared with the window thread,
// so the check owns only the six update keys: it reads the file under the
// configuration lock, makes its request without the lock, and writes by
// re-reading the file under the lock and copying in only its own keys.
#include "tessholm/update/update_check.h"

#include "tessholm/store/config.h"
#include "tessholm/store/config_lock.h"
#include "tessholm/text/utf8.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace tessholm {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

ConfigReading read_config_locked(const std::filesystem::path& root) {
    const std::lock_guard lock(config_lock());
    return read_config(root);
}

// Writes the update keys that `settings` holds into the current file content;
// keys it does not hold, and every other key, stay as the file has them now.
void write_update_keys(const std::filesystem::path& root, const Json& settings) {
    try {
        const std::lock_guard lock(config_lock());
        ConfigReading reading = read_config(root);
        // A file the user has to repair is not replaced behind the window's back.
        if (!reading.problem.empty()) throw UpdateCheckError(WRITE_FAILURE, unusable_config_message(reading.problem));
        Json& current = reading.config;
        // In the copy's order, so that keys new to the file follow the order of their first setting.
        for (const auto& [key, value] : settings.items())
            if (std::find(config::UPDATE_KEYS.begin(), config::UPDATE_KEYS.end(), key) != config::UPDATE_KEYS.end())
                current[key] = value;
        save_config(root, current);
    } catch (const std::exception& error) {
        throw UpdateCheckError(WRITE_FAILURE, error.what());
    }
}

// The version file as a JSON object: strict UTF-8 without a byte-order mark.
Json parse_manifest(std::string_view body) {
    if (!is_valid_utf8(body))
        throw UpdateCheckError(INVALID_UTF8_FAILURE, "Die Online-Versionsdatei ist kein gültiges UTF-8.");
    if (body.starts_with(BYTE_ORDER_MARK))
        throw UpdateCheckError(INVALID_JSON_FAILURE,
                               "Die Online-Versionsdatei beginnt mit einer Byte-Order-Markierung.");
    std::optional<Json> payload = parse_json(body);
    if (!payload) throw UpdateCheckError(INVALID_JSON_FAILURE, "Die Online-Versionsdatei ist kein gültiges JSON.");
    if (!payload->is_object())
        throw UpdateCheckError(INVALID_VALUE_FAILURE, "Die Online-Versionsdatei besitzt ein ungültiges Format.");
    return std::move(*payload);
}

// Request, taking in the version file and the write of the outcome. On a
// failure `settings` is left as it was, so the keys of apply_manifest and the
// success date are not changed by a failed check.
UpdateState check_online(const std::filesystem::path& root, const Json& settings, std::string_view current_version,
                         Date today, double timeout_seconds, const ManifestTransport& transport) {
    const std::string body = transport(ManifestRequest{std::string(UPDATE_MANIFEST_URL),
                                                       "Tidenbrief/" + std::string(current_version), timeout_seconds});
    const Json payload = parse_manifest(body);

    Json updated = settings;
    UpdateState state;
    try {
        state = apply_manifest(updated, payload, current_version, today);
    } catch (const ManifestError& error) {
        throw UpdateCheckError(INVALID_VALUE_FAILURE, error.what());
    }
    updated[config::UPDATE_LAST_SUCCESS_DATE] = format_date(today);
    updated[config::UPDATE_LAST_ERROR] = "";
    write_update_keys(root, updated);
    state.checked_online = true;
    return state;
}

std::string error_text_of(const std::exception& error) {
    if (const auto* check_error = dynamic_cast<const UpdateCheckError*>(&error)) return check_error->error_text();
    return std::string(UNEXPECTED_FAILURE) + ": " + error.what();
}

// Error texts go into config.json, which holds UTF-8 only.
std::string stored_text(std::string text) {
    if (is_valid_utf8(text)) return text;
    for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return text;
}

}  // namespace

UpdateState check_for_updates(const std::filesystem::path& root, std::string_view current_version,
                              std::optional<Date> today_given, double timeout_seconds,
                              const ManifestTransport& transport) {
    try {
        const Date today = today_given ? *today_given : today_local();
        ConfigReading reading = read_config_locked(root);
        Json& settings = reading.config;
        // While config.json is unusable, no outcome could be recorded without
        // replacing it, so the check is not made; the stored state still counts.
        if (!reading.problem.empty()) return known_update_state(settings, current_version, today);
        if (setting_text(settings, config::UPDATE_LAST_ATTEMPT_DATE) == format_date(today))
            return known_update_state(settings, current_version, today);
        // A failed attempt counts as the day's attempt too.
        settings[config::UPDATE_LAST_ATTEMPT_DATE] = format_date(today);

        std::string error_text;
        try {
            return check_online(root, settings, current_version, today, timeout_seconds, transport);
        } catch (const std::exception& error) {
            error_text = stored_text(error_text_of(error));
        } catch (...) {
            error_text = std::string(UNEXPECTED_FAILURE) + ": Unbekannter Fehler";
        }

        settings[config::UPDATE_LAST_ERROR] = error_text;
        try {
            write_update_keys(root, settings);
        } catch (const std::exception&) {
            // Nothing more can be recorded; the caller still learns of the failure.
        }
        UpdateState state = known_update_state(settings, current_version, today);
        state.check_error = error_text;
        return state;
    } catch (const std::exception& error) {
        UpdateState state;
        state.check_error = stored_text(std::string(UNEXPECTED_FAILURE) + ": " + error.what());
        return state;
    } catch (...) {
        UpdateState state;
        state.check_error = std::string(UNEXPECTED_FAILURE) + ": Unbekannter Fehler";
        return state;
    }
}

}  // namespace tessholm
