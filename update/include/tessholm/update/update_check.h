// The online update check: at most once per local calendar day it reads the
// published version file, folds it into the update keys of config.json and
// records the outcome there. It blocks for the length of the request, so the
// window runs it on a worker thread; it never throws.
#pragma once

#include "tessholm/update/manifest_transport.h"
#include "tessholm/update/update_policy.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace tessholm {

inline constexpr double UPDATE_CHECK_TIMEOUT_SECONDS = 4.0;

// The request goes to UPDATE_MANIFEST_URL through `transport`. Every failure
// is recorded as update_last_error and returned as the state's check_error;
// checked_online is set when the version file was read and taken in.
// config.json is read and written under config_lock(), which is not held
// during the request. While config.json is unusable no check is made and
// nothing is written: the stored state is returned as on a second call that day.
UpdateState check_for_updates(const std::filesystem::path& root, std::string_view current_version,
                              std::optional<Date> today = {}, double timeout_seconds = UPDATE_CHECK_TIMEOUT_SECONDS,
                              const ManifestTransport& transport = default_manifest_transport());

}  // namespace tessholm
