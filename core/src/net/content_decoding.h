// Undoes the content codings of a response body (gzip and deflate) piece by
// piece as the bytes arrive: a compressed body is never held whole, and the
// receiver of the decoded bytes can stop a body that grows too large.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessholm {

// The codings that the Content-Encoding headers name, in the order in which
// the server applied them, lower-cased; "identity" is no coding and left out.
std::vector<std::string> content_codings(const std::vector<std::pair<std::string, std::string>>& headers);

// The first of the codings that we cannot undo, if any (we know gzip, x-gzip and deflate).
std::optional<std::string> unknown_content_coding(const std::vector<std::string>& codings);

enum class DecodeStatus {
    ok,
    stopped,  // the receiver of the decoded bytes wanted no more
    broken,   // the compressed data is damaged, or ends before its end mark
};

class ContentDecoder {
public:
    // Takes decoded bytes; false stops the decoding.
    using Receiver = std::function<bool(std::string_view)>;

    // The codings in the order applied; each must be one we know.
    explicit ContentDecoder(const std::vector<std::string>& codings);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes the next bytes of the body and hands on what they yield.
    DecodeStatus decode(std::string_view bytes, const Receiver& receiver);
    // At the end of the body: broken unless every coding's data ended properly
    // (a body without any bytes is an empty body).
    DecodeStatus finish();

    class Layer;

private:
    DecodeStatus decode_from(std::size_t layer, std::string_view bytes, const Receiver& receiver);

    std::vector<std::unique_ptr<Layer>> layers_;  // the coding applied last first
};

}  // namespace tessholm
