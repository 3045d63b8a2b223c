// What an HTTP status code says, for the web fetcher and the update check alike.
#pragma once

namespace tessholm {

// 200-299: the request succeeded and the body is the answer.
constexpr bool is_success(long status) { return status >= 200 && status <= 299; }

}  // namespace tessholm
