// Changing the process's environment in tests, on POSIX and on Windows.
#pragma once

namespace tessholm::test {

void set_environment_variable(const char* name, const char* value);
void unset_environment_variable(const char* name);

// Sets TZ (nullptr: removes it) and makes the C runtime read it again.
void set_time_zone(const char* rules);

}  // namespace tessholm::test
