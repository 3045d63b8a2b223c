// Text handed over in pieces.
#include "tessholm/files/content_pieces.h"
#include "tessholm/files/line_ends.h"

#include <utility>

namespace tessholm {

void PieceBuffer::flush() {
    if (text_.empty()) return;
    // The buffer's memory is used again for the next piece.
    std::string piece = with_platform_line_ends(std::move(text_));
    write_piece_(piece);
    text_ = std::move(piece);
    text_.clear();
    if (text_.capacity() > PIECE_SIZE) text_.shrink_to_fit();  // after a single long text
    text_.reserve(PIECE_SIZE);
}

}  // namespace tessholm
