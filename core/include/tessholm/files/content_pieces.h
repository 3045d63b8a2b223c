// A content too large to hold whole is given to a writer in pieces: the
// producer calls the piece writer once per piece, in order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tessholm {

using ContentPiece = std::function<void(std::string_view piece)>;
using ContentProducer = std::function<void(const ContentPiece& write)>;

// Text handed to a piece writer in pieces of at most a quarter mebibyte (a
// longer single text makes a piece of its own), in the platform's line ends:
// the content of a large file is never held whole, and the buffer's memory
// is taken once and never grows.
class PieceBuffer {
public:
    explicit PieceBuffer(const ContentPiece& write_piece) : write_piece_(write_piece) { text_.reserve(PIECE_SIZE); }

    PieceBuffer& operator+=(std::string_view text) {
        if (text_.size() + text.size() > PIECE_SIZE) flush();
        text_ += text;
        return *this;
    }
    PieceBuffer& operator+=(char c) {
        if (text_.size() == PIECE_SIZE) flush();
        text_ += c;
        return *this;
    }
    // Writes what is left; the last call.
    void finish() { flush(); }

private:
    void flush();

    static constexpr std::size_t PIECE_SIZE = std::size_t{1} << 18;
    const ContentPiece& write_piece_;
    std::string text_;
};

}  // namespace tessholm
