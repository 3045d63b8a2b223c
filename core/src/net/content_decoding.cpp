// Content decoding over zlib: one inflate stream per coding, each feeding the next.
#include "content_decoding.h"

#include "tessholm/text/ascii.h"

#include <zlib.h>

#include <algorithm>

namespace tessholm {

namespace {

// Decoded bytes are handed on in pieces of at most this size, so that a small
// compressed body that expands enormously is stopped after the first pieces
// beyond the limit.
constexpr std::size_t DECODED_PIECE_BYTES = 16 * 1024;

bool is_gzip(std::string_view coding) { return coding == "gzip" || coding == "x-gzip"; }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The two bytes of a zlib header (RFC 1950): the deflate method, a window of
// at most 32 KiB, and a check sum that makes them a multiple of 31.
bool is_zlib_header(unsigned char first, unsigned char second) {
    return (first & 0x0F) == 8 && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
}

}  // namespace

std::vector<std::string> content_codings(const std::vector<std::pair<std::string, std::string>>& headers) {
    std::vector<std::string> codings;
    for (const auto& [name, value] : headers) {
        if (!equals_ignoring_ascii_case(name, "Content-Encoding")) continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::size_t comma = std::min(rest.find(','), rest.size());
            const std::string coding = to_ascii_lower(trim_blanks(rest.substr(0, comma)));
            rest.remove_prefix(std::min(comma + 1, rest.size()));
            if (!coding.empty() && coding != "identity") codings.push_back(coding);
        }
    }
    return codings;
}

std::optional<std::string> unknown_content_coding(const std::vector<std::string>& codings) {
    for (const std::string& coding : codings) {
        if (!is_gzip(coding) && coding != "deflate") return coding;
    }
    return std::nullopt;
}

// One coding undone by an inflate stream. "deflate" is meant to be
// zlib-wrapped, but some servers send it raw, and browsers read both: the
// first two bytes tell which it is.
class ContentDecoder::Layer {
public:
    using Output = std::function<DecodeStatus(std::string_view)>;

    explicit Layer(bool gzip) : gzip_(gzip) {}
    ~Layer() {
        if (started_) inflateEnd(&stream_);
    }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    DecodeStatus decode(std::string_view bytes, const Output& output) {
        // Bytes after the end of the compressed data are ignored, as browsers do.
        if (ended_) return DecodeStatus::ok;
        if (!started_) {
            const std::size_t needed = (gzip_ ? 1 : 2) - head_.size();
            head_.append(bytes.substr(0, needed));
            bytes.remove_prefix(std::min(needed, bytes.size()));
            if (head_.size() < (gzip_ ? 1u : 2u)) return DecodeStatus::ok;
            if (!start()) return DecodeStatus::broken;
            if (const DecodeStatus status = inflate_bytes(head_, output); status != DecodeStatus::ok) return status;
        }
        return inflate_bytes(bytes, output);
    }

    bool ended_properly() const { return head_.empty() || ended_; }

private:
    bool start() {
        const auto first = static_cast<unsigned char>(head_[0]);
        const int window_bits = gzip_                                                         ? 16 + MAX_WBITS
                                : is_zlib_header(first, static_cast<unsigned char>(head_[1])) ? MAX_WBITS
                                                                                              : -MAX_WBITS;
        started_ = inflateInit2(&stream_, window_bits) == Z_OK;
        return started_;
    }

    DecodeStatus inflate_bytes(std::string_view bytes, const Output& output) {
        // The pieces that reach us are small (a network read or one of our decoded pieces).
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream_.avail_in = static_cast<uInt>(bytes.size());
        bool output_full = false;
        while (!ended_ && (stream_.avail_in > 0 || output_full)) {
            stream_.next_out = piece_.data();
            stream_.avail_out = static_cast<uInt>(piece_.size());
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                ended_ = true;
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                return DecodeStatus::broken;
            }
            const std::size_t produced = piece_.size() - stream_.avail_out;
            output_full = stream_.avail_out == 0;
            if (produced == 0 && result == Z_BUF_ERROR) break;  // all input taken, nothing more to give
            if (produced > 0) {
                const DecodeStatus status =
                    output(std::string_view(reinterpret_cast<const char*>(piece_.data()), produced));
                if (status != DecodeStatus::ok) return status;
            }
        }
        return DecodeStatus::ok;
    }

    bool gzip_;
    bool started_ = false;
    bool ended_ = false;
    std::string head_;  // the first bytes, kept until the stream can start
    z_stream stream_{};
    std::vector<unsigned char> piece_ = std::vector<unsigned char>(DECODED_PIECE_BYTES);
};

ContentDecoder::ContentDecoder(const std::vector<std::string>& codings) {
    // The coding applied last is undone first.
    for (auto coding = codings.rbegin(); coding != codings.rend(); ++coding) {
        layers_.push_back(std::make_unique<Layer>(is_gzip(*coding)));
    }
}

ContentDecoder::~ContentDecoder() = default;

DecodeStatus ContentDecoder::decode(std::string_view bytes, const Receiver& receiver) {
    return decode_from(0, bytes, receiver);
}

DecodeStatus ContentDecoder::decode_from(std::size_t layer, std::string_view bytes, const Receiver& receiver) {
    if (layer == layers_.size()) return receiver(bytes) ? DecodeStatus::ok : DecodeStatus::stopped;
    return layers_[layer]->decode(bytes,
                                  [&](std::string_view piece) { return decode_from(layer + 1, piece, receiver); });
}

DecodeStatus ContentDecoder::finish() {
    const bool all_ended =
        std::all_of(layers_.begin(), layers_.end(), [](const auto& layer) { return layer->ended_properly(); });
    return all_ended ? DecodeStatus::ok : DecodeStatus::broken;
}

}  // namespace tessholm
