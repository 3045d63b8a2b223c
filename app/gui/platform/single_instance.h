// One window per logon session, and the process's own taskbar identity.
// Both rest on Windows calls; elsewhere the window runs without them.
#pragma once

#include <optional>

namespace tessholm {

// "Local\" puts the mutex into the namespace of the current logon session.
inline constexpr wchar_t APP_MUTEX_NAME[] = L"Local\\TessholmAlertManualReader";
inline constexpr wchar_t APP_USER_MODEL_ID[] = L"TessholmSoftware.Meldeboje";

// The outcome of acquire_single_instance: the open mutex handle (not null)
// while this process holds the only window; a null handle when another
// instance runs already; empty when there is no protection (no Windows calls,
// or the mutex could not be created).
using SingleInstanceHandle = std::optional<void*>;

SingleInstanceHandle acquire_single_instance(const wchar_t* mutex_name = APP_MUTEX_NAME);

// Closes a held handle; does nothing for the other two outcomes.
void release_single_instance(SingleInstanceHandle handle);

// Sets the explicit taskbar application id on Windows. True when the system
// took it; the window carries on either way.
bool set_taskbar_identity();

// Releases the handle when it goes out of scope, also when a failure unwinds.
class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(SingleInstanceHandle handle) : handle_(handle) {}
    ~SingleInstanceGuard() { release_single_instance(handle_); }
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

private:
    SingleInstanceHandle handle_;
};

}  // namespace tessholm
