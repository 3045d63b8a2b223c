// The store reader over an arbitrary data/articles.json. Whatever it takes
// from the file survives a save and a second load unchanged, whatever it
// skips is kept aside by the save, every JSON value the reader accepts reads
// back from its own serialisation, and the file reads the same in tiny pieces
// and two parts as in the program's quarter-mebibyte pieces.
#include "fuzz_support.h"
#include "store/store_file_reader.h"
#include "tessholm/json/json.h"
#include "tessholm/store/article_store.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

using namespace tessholm;

namespace {

void require_json_round_trip(std::string_view text) {
    const auto value = parse_json(text);
    if (!value) return;
    const std::string written = serialize_json(*value);
    const auto read_back = parse_json(written);
    fuzz::require(read_back.has_value(), "serialised JSON reads back");
    // Compared as text: NaN equals nothing, but writes the same.
    fuzz::require(serialize_json(*read_back) == written, "serialised JSON reads back to the same value");
}

// The program reads the store in quarter-mebibyte pieces, and in two parts
// only from a mebibyte on, so a fuzz input never crosses a border there.
// Pieces of 1 to 64 bytes, varying with the input (so that a failing input
// fails again), put the borders inside the byte-order mark, strings and
// escapes; a file of any size is then read in two parts.
void require_same_reading_in_small_pieces(const std::filesystem::path& path, std::string_view text) {
    using namespace store_detail;
    const StorePieceSizes small{.piece_bytes = std::hash<std::string_view>{}(text) % 64 + 1, .two_parts_from = 0};
    const StoreFileReading usual = read_store_file(path, StoreReading::records);
    const StoreFileReading pieces = read_store_file(path, StoreReading::records, small);
    fuzz::require(pieces.exists == usual.exists && pieces.file_problem == usual.file_problem,
                  "small pieces find the same fault in the file");
    fuzz::require(pieces.records == usual.records, "small pieces read the same records");
    fuzz::require(pieces.unusable_entries == usual.unusable_entries, "small pieces find the same unusable entries");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    require_json_round_trip(text);

    const auto root = fuzz::scratch_folder() / "store";
    const auto copy = fuzz::scratch_folder() / "store-copy";
    fuzz::write_bytes(store_path(root), text);
    require_same_reading_in_small_pieces(store_path(root), text);
    const std::vector<ArticleRecord> records = load_records(root);
    for (const ArticleRecord& record : records)
        fuzz::require(serialize_json(record_to_json(record)).size() > 2, "a record has members");

    save_records(copy, records);
    fuzz::require(load_records(copy) == records, "saved records load back unchanged");

    // A save over the file itself keeps it whole when the reader skipped
    // anything of it; otherwise the records alone held everything.
    if (auto damage = save_records(root, records)) {
        fuzz::require(fuzz::read_bytes(damage->kept_copy) == text, "a damaged store is kept byte for byte");
        std::filesystem::remove(damage->kept_copy);
    } else {
        fuzz::require(fuzz::read_bytes(store_path(root)) == fuzz::read_bytes(store_path(copy)),
                      "an undamaged store is replaced by its records alone");
    }
    return 0;
}
