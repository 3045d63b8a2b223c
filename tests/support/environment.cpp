/*
 * Sets and removes environment variables through the calls each platform has.
 */
#include "environment.h"

#include <cstdlib>
#include <ctime>

namespace tessholm::test {

void set_environment_variable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

void unset_environment_variable(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");  // an empty value removes the variable
#else
    ::unsetenv(name);
#endif
}

// The environment and the zone belong to the whole process, so no other thread should be working
// with local times meanwhile.
void set_time_zone(const char* rules) {
    if (rules != nullptr) {
        set_environment_variable("TZ", rules);
    } else {
        unset_environment_variable("TZ");
    }
#ifdef _WIN32
    _tzset();
#else
    ::tzset();
#endif
}

}  // namespace tessholm::test
