// One window per session and the taskbar identity, against the real Windows
// calls (on Linux machines under Wine).
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <windows.h>
// after windows.h, which it needs
#include <objbase.h>

#include <string>

namespace tessholm {
namespace {

TEST(SingleInstance, a_second_start_finds_the_first_and_a_closed_one_frees_the_name) {
    // A name of this test's own: a window test running beside it holds the real one.
    const std::wstring name = L"Local\\TessholmSingleInstanceTest" + std::to_wstring(GetCurrentProcessId());

    SingleInstanceHandle first = acquire_single_instance(name.c_str());
    ASSERT_TRUE(first.has_value());
    ASSERT_NE(*first, nullptr);

    SingleInstanceHandle second = acquire_single_instance(name.c_str());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, nullptr);

    release_single_instance(first);
    SingleInstanceGuard again(acquire_single_instance(name.c_str()));
    SingleInstanceHandle third = acquire_single_instance(name.c_str());
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(*third, nullptr) << "the guard holds the name again";

    EXPECT_EQ(std::wstring(APP_MUTEX_NAME).rfind(L"Local\\", 0), 0u) << "one window per logon session";
}

TEST(TaskbarIdentity, the_process_carries_the_programs_application_id) {
    ASSERT_TRUE(set_taskbar_identity());

    using GetAppId = HRESULT(WINAPI*)(PWSTR*);
    auto get_app_id = reinterpret_cast<GetAppId>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"shell32.dll"), "GetCurrentProcessExplicitAppUserModelID")));
    ASSERT_NE(get_app_id, nullptr);
    PWSTR app_id = nullptr;
    const HRESULT read = get_app_id(&app_id);
    // Wine takes the id but cannot give it back.
    if (read == E_NOTIMPL) GTEST_SKIP() << "this system cannot read the application id back";
    ASSERT_EQ(read, S_OK);
    EXPECT_EQ(std::wstring(app_id), std::wstring(APP_USER_MODEL_ID));
    CoTaskMemFree(app_id);
}

}  // namespace
}  // namespace tessholm
