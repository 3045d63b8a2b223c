// The store reader over an arbitrary data/articles.json. Whatever it takes
// from the file survives a save and a second load unchanged, whatever it
// skips is kept aside by the save, and every JSON value the reader accepts
// reads back from its own serialisation.
#include "fuzz_support.h"
#include "tessholm/json/json.h"
#include "tessholm/store/article_store.h"

#include <cstddef>
#include <cstdint>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    require_json_round_trip(text);

    const auto root = fuzz::scratch_folder() / "store";
    const auto copy = fuzz::scratch_folder() / "store-copy";
    fuzz::write_bytes(store_path(root), text);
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
