/*
 * Carries out one fetch run for the console. Configuration, stored update state and feed list are
 * checked in that order, and each check can end the call before any fetching starts. What passes
 * is gathered into one request for process_feeds, which reports progress and learns of a stop
 * through RunControl. Its result becomes the printed summary and the exit status.
 */
#include "headless.h"

#include "console_output.h"
#include "console_stop.h"

#include "tessholm/run/fetch_run.h"
#include "tessholm/store/config.h"
#include "tessholm/update/app_version.h"
#include "tessholm/update/update_policy.h"

#include <string>

namespace tessholm {

ExitStatus run_cli(const std::filesystem::path& root, const std::filesystem::path& resource_root,
                   std::chrono::milliseconds lock_wait_limit) {
    ConfigReading reading = read_config(root);
    // An unusable file is neither guessed around nor replaced.
    if (!reading.problem.empty()) {
        print_output(unusable_config_message(reading.problem) + "\n");
        return ExitStatus::unusable_setup;
    }
    const Json& config = reading.config;

    // Only the stored state decides here; headless mode never goes online.
    UpdateState state = known_update_state(config, APP_VERSION);
    if (state.required) {
        print_output("Update " + state.available_version + " erforderlich: " + state.download_url + "\n");
        return ExitStatus::update_required;
    }

    auto feed_urls = config::feed_urls(config);
    if (feed_urls.empty()) {
        print_output("Keine Feed-URL konfiguriert. Starte die GUI und trage eine Google-News-RSS-URL ein.\n");
        return ExitStatus::unusable_setup;
    }

    auto keywords = config::keywords(config);
    FolderLockWait lock_wait;
    lock_wait.limit = lock_wait_limit;
    lock_wait.on_waiting = [](bool waiting) {
        if (waiting) print_output(std::string(WAITING_FOR_OTHER_RUN) + "\n");
    };
    // Only a terminal shows the progress, as one line rewritten in place.
    const bool terminal = output_is_terminal();
    // The progress callback captures this by reference, so it has to outlive process_feeds. It
    // also tells afterwards whether a progress line is left to clear: it stays 0 without a
    // terminal or without any progress.
    std::size_t progress_width = 0;
    StopSignal stop;
    RunControl control;
    // The run gets only the address, so stop must live until process_feeds returns.
    control.stop = &stop;
    if (terminal) {
        control.on_progress = [&progress_width](const RunProgress& progress) {
            const std::string text = progress_text(progress);
            // Spaces cover the rest of a longer predecessor: after a text of 30 bytes, one of 24
            // is followed by 6 spaces.
            print_output("\r" + text +
                         std::string(progress_width > text.size() ? progress_width - text.size() : 0, ' '));
            progress_width = text.size();
        };
    }
    FetchResult result;
    {
        // The block ends console_stop's life before the summary is printed; result is declared
        // outside so that it outlasts the block.
        ConsoleStop console_stop(stop);
        PageReading pages;
        pages.google.news_service_url = config::google_news_service_url(config);
        pages.text_mode = config::article_text_mode(config);
        try {
            // The feeds, keywords, lock wait, page settings and control are moved into the request
            // and must not be read after this call.
            result = process_feeds({.root = root,
                                    .feeds = std::move(feed_urls),
                                    .keywords = std::move(keywords),
                                    .resource_root = resource_root,
                                    .lock_wait = std::move(lock_wait),
                                    .pages = std::move(pages),
                                    .control = std::move(control)});
        } catch (const FolderLockWaitStopped& stopped) {
            // Only a stop during the wait for the folder is handled here. Other exceptions,
            // FolderLockTimeout among them, pass on to the caller.
            print_output(std::string(stopped.what()) + "\n");
            return ExitStatus::stopped;
        }
    }
    if (progress_width > 0) {
        // For a width of 24 this makes 26 characters: a carriage return, 24 spaces and another
        // carriage return, so the summary starts at the left edge of a cleared line.
        std::string blank_line(progress_width + 2, ' ');
        blank_line.front() = blank_line.back() = '\r';
        print_output(blank_line);
    }
    std::string summary = "Neue Artikel: " + std::to_string(result.new_count) +
                          "; insgesamt: " + std::to_string(result.total_count) + "\n" +
                          "Bericht: " + result.report_path + "\n";
    for (const auto& error : result.feed_errors) summary += "Feed-Fehler: " + error + "\n";
    if (!result.store_notice.empty()) summary += result.store_notice + "\n";
    // A stopped run still prints the counts and the report path; this line comes last.
    if (result.stopped) summary += "Abgebrochen: " + std::to_string(result.new_count) + " neue Artikel gespeichert.\n";
    print_output(summary);
    return result.stopped ? ExitStatus::stopped : ExitStatus::success;
}

}  // namespace tessholm
