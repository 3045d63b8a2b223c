// Why a file operation failed, in German words for messages the user sees.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace tessholm {

// A file could not be written; what() is a German description naming the path.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A German description of a system error code (an errno value).
std::string describe_system_error(int error_code);
// The same for an error of the file system library: the platform's code is
// described by its portable errno value where it has one.
std::string describe_system_error(const std::error_code& error);

}  // namespace tessholm
