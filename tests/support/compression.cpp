/*
 * Compresses test bodies with zlib as one stream, drawing the input piece by piece from a callback
 * so that a huge body never has to be in memory. An empty piece ends the input: compress() hands
 * over its data once, gzip_of_zeros() hands out slices of one block again and again.
 */
#include "compression.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace tessholm::test {

namespace {

// zlib takes the wrapping from the window size: 16 added to it asks for gzip, a negative size for
// bare data.
int window_bits(Wrapping wrapping) {
    switch (wrapping) {
        case Wrapping::gzip: return 16 + MAX_WBITS;
        case Wrapping::zlib: return MAX_WBITS;
        case Wrapping::raw: return -MAX_WBITS;
    }
    return MAX_WBITS;
}

// Compresses what next_input hands out (empty when there is no more) in one stream.
template <typename NextInput>
std::string deflate_all(Wrapping wrapping, NextInput next_input) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits(wrapping), 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string compressed;
    std::vector<unsigned char> out(1 << 16);
    for (;;) {
        const std::string_view input = next_input();
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream.avail_in = static_cast<uInt>(input.size());
        const int flush = input.empty() ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // A full buffer may mean that more output waits, so deflate() runs again; when finishing
        // it must go on until Z_STREAM_END, or the end of the stream would be lost.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&stream);
    return compressed;
}

}  // namespace

std::string compress(std::string_view data, Wrapping wrapping) {
    bool given = false;
    return deflate_all(wrapping, [&]() -> std::string_view {
        if (given) return {};
        given = true;
        return data;
    });
}

std::string gzip_of_zeros(std::size_t decoded_bytes) {
    const std::string zeros(std::size_t{1} << 20, '\0');
    std::size_t left = decoded_bytes;
    return deflate_all(Wrapping::gzip, [&]() -> std::string_view {
        // 2.5 MiB gives pieces of 1, 1 and 0.5 MiB, then an empty one that ends the stream.
        const std::size_t piece = std::min(left, zeros.size());
        left -= piece;
        return std::string_view(zeros).substr(0, piece);
    });
}

}  // namespace tessholm::test
