#include "headless.h"

#include "console_output.h"

#include "tessholm/run/fetch_run.h"
#include "tessholm/store/config.h"
#include "tessholm/update/app_version.h"
#include "tessholm/update/update_policy.h"

#include <string>

namespace tessholm {

int run_cli(const std::filesystem::path& root, const std::filesystem::path& resource_root,
            std::chrono::milliseconds lock_wait_limit) {
    ConfigReading reading = read_config(root);
    // An unusable file is neither guessed around nor replaced.
    if (!reading.problem.empty()) {
        print_output(unusable_config_message(reading.problem) + "\n");
        return 2;
    }
    const Json& config = reading.config;

    // Only the stored state decides here; headless mode never goes online.
    UpdateState state = known_update_state(config, APP_VERSION);
    if (state.required) {
        print_output("Update " + state.available_version + " erforderlich: " + state.download_url + "\n");
        return 3;
    }

    auto feed_urls = config::feed_urls(config);
    if (feed_urls.empty()) {
        print_output("Keine Feed-URL konfiguriert. Starte die GUI und trage eine Google-News-RSS-URL ein.\n");
        return 2;
    }

    auto keywords = config::keywords(config);
    FolderLockWait lock_wait;
    lock_wait.limit = lock_wait_limit;
    lock_wait.on_waiting = [](bool waiting) {
        if (waiting) print_output(std::string(WAITING_FOR_OTHER_RUN) + "\n");
    };
    FetchResult result = process_feeds(root, feed_urls, keywords, resource_root, lock_wait);
    std::string summary = "Neue Artikel: " + std::to_string(result.new_count) +
                          "; insgesamt: " + std::to_string(result.total_count) + "\n" +
                          "Bericht: " + result.report_path + "\n";
    for (const auto& error : result.feed_errors) summary += "Feed-Fehler: " + error + "\n";
    if (!result.store_notice.empty()) summary += result.store_notice + "\n";
    print_output(summary);
    return 0;
}

}  // namespace tessholm
