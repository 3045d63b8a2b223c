// Compressed bodies as servers send them with Content-Encoding gzip or deflate.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessholm::test {

enum class Wrapping {
    gzip,  // RFC 1952, for "gzip"
    zlib,  // RFC 1950, "deflate" as meant
    raw,   // bare RFC 1951 data, "deflate" as some servers send it
};

std::string compress(std::string_view data, Wrapping wrapping);

// A gzip stream that decodes to the given number of zero bytes (about a
// thousandth as long), made without holding them: a decompression bomb.
std::string gzip_of_zeros(std::size_t decoded_bytes);

}  // namespace tessholm::test
