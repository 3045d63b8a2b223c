#include "headless.h"

#include "program_folder.h"
#include "tessholm/app_version.h"
#include "tessholm/store.h"
#include "tessholm/update_policy.h"

#include <iostream>

namespace tessholm {

int run_cli() {
    Json config = load_config(ROOT);

    // Only the stored state decides here; headless mode never goes online.
    UpdateState state = known_update_state(config, APP_VERSION);
    if (state.required) {
        std::cout << "Update " << state.available_version << " erforderlich: " << state.download_url << "\n";
        return 3;
    }

    auto feed_urls = config["feed_urls"].get<std::vector<std::string>>();
    if (feed_urls.empty()) {
        std::cout << "Keine Feed-URL konfiguriert. Starte die GUI und trage eine Google-News-RSS-URL ein.\n";
        return 2;
    }

    std::cerr << "Der Abruf der Feeds ist in dieser Version noch nicht enthalten.\n";
    return 1;
}

}  // namespace tessholm
