// The configuration as the window knows it: read once when the window opens,
// and the keys the window writes (feed_urls, automatic_fetch, window_layout),
// each written under the configuration lock on a fresh read of the file, so
// that keys other writers own (the update check's) are kept. The window
// holds no other copy of the configuration.
#pragma once

#include "settings/automatic_fetch_settings.h"
#include "tessholm/json/json.h"

#include <QObject>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

class WindowSettings : public QObject {
    Q_OBJECT

public:
    // Reads root's config.json.
    WindowSettings(std::filesystem::path root, QObject* parent);

    // The configuration as last read or written; of an unusable file what
    // could be read.
    const Json& config() const { return config_; }
    // Why the file was unusable when the window opened; empty when it was usable.
    const std::string& problem() const { return problem_; }
    std::vector<std::string> feed_urls() const;
    // The file holds a usable, non-empty feed list: one the user has saved
    // (or kept), not the default of a first start.
    bool feed_list_saved() const { return feed_list_saved_; }
    AutomaticFetchSettings automatic_fetch() const;

    // The file as it is now, for a run that uses the saved feed list.
    Json read_saved() const;

    // Writes the feed list into a fresh read of the file; an unusable file is
    // kept aside and its new path returned (else empty). Throws FileError.
    std::filesystem::path save_feed_urls(const std::vector<std::string>& urls);
    // These keep an unusable file as it is. Throw FileError.
    void save_automatic_fetch(const AutomaticFetchSettings& settings);
    void save_window_layout(const Json& layout);

signals:
    // A key was written.
    void changed(std::string_view key);

private:
    void _save_key(std::string_view key, const Json& value);

    std::filesystem::path root_;
    Json config_;
    std::string problem_;
    bool feed_list_saved_ = false;
};

}  // namespace tessholm
