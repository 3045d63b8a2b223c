#include "settings/window_settings.h"

#include "settings/window_config_key.h"
#include "tessholm/store/config.h"
#include "tessholm/store/config_lock.h"

#include <mutex>
#include <system_error>
#include <utility>

namespace tessholm {

WindowSettings::WindowSettings(std::filesystem::path root, QObject* parent) : QObject(parent), root_(std::move(root)) {
    ConfigReading reading;
    {
        std::lock_guard lock(config_lock());
        reading = read_config(root_);
    }
    // An unusable file shows only what could be read of it and stays as it
    // is until the user saves.
    config_ = std::move(reading.config);
    problem_ = std::move(reading.problem);
    std::error_code error;
    feed_list_saved_ =
        problem_.empty() && std::filesystem::exists(config_path(root_), error) && !config::feed_urls(config_).empty();
}

std::vector<std::string> WindowSettings::feed_urls() const { return config::feed_urls(config_); }

AutomaticFetchSettings WindowSettings::automatic_fetch() const { return automatic_fetch_settings(config_); }

Json WindowSettings::read_saved() const {
    std::lock_guard lock(config_lock());
    return read_config(root_).config;
}

std::filesystem::path WindowSettings::save_feed_urls(const std::vector<std::string>& urls) {
    std::filesystem::path kept;
    {
        // Read afresh under the lock so that the update keys the update check
        // may have written meanwhile are kept. Of an unusable file only what
        // could be read is kept; the file itself is kept aside.
        std::lock_guard lock(config_lock());
        Json fresh = load_config(root_);
        config::set_feed_urls(fresh, urls);
        kept = save_config(root_, fresh);
        config_ = std::move(fresh);
    }
    feed_list_saved_ = !urls.empty();
    emit changed(config::FEED_URLS);
    return kept;
}

void WindowSettings::save_automatic_fetch(const AutomaticFetchSettings& settings) {
    _save_key(config::AUTOMATIC_FETCH, to_json(settings));
}

void WindowSettings::save_window_layout(const Json& layout) { _save_key(config::WINDOW_LAYOUT, layout); }

void WindowSettings::_save_key(std::string_view key, const Json& value) {
    save_window_config_key(root_, key, value);
    config_[key] = value;
    emit changed(key);
}

}  // namespace tessholm
