/*
 * Uses the existence of a named Windows mutex as the sign that an instance is running, and sets
 * the taskbar identity. On other systems the same functions report that neither is available.
 */
#include "platform/single_instance.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace tessholm {

#ifdef _WIN32

SingleInstanceHandle acquire_single_instance(const wchar_t* mutex_name) {
    // Created without taking ownership: the name's existence is what counts, so nobody waits on
    // the mutex or releases it.
    HANDLE handle = CreateMutexW(nullptr, FALSE, mutex_name);
    if (handle == nullptr) return std::nullopt;
    // The last error must be read before any other Windows call can change it.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        // An optional that holds null, which is not the same as std::nullopt: another instance
        // runs, as opposed to no protection.
        return SingleInstanceHandle(nullptr);
    }
    return SingleInstanceHandle(handle);
}

void release_single_instance(SingleInstanceHandle handle) {
    if (handle && *handle) CloseHandle(static_cast<HANDLE>(*handle));
}

bool set_taskbar_identity() {
    // Looked up at run time: a system without the entry point simply keeps
    // the default identity.
    using SetAppId = HRESULT(WINAPI*)(PCWSTR);
    HMODULE shell32 = LoadLibraryW(L"shell32.dll");
    if (shell32 == nullptr) return false;
    auto set_app_id = reinterpret_cast<SetAppId>(
        reinterpret_cast<void*>(GetProcAddress(shell32, "SetCurrentProcessExplicitAppUserModelID")));
    return set_app_id != nullptr && SUCCEEDED(set_app_id(APP_USER_MODEL_ID));
}

#else

SingleInstanceHandle acquire_single_instance(const wchar_t*) { return std::nullopt; }

void release_single_instance(SingleInstanceHandle) {}

bool set_taskbar_identity() { return false; }

#endif

}  // namespace tessholm
