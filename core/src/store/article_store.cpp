// data/articles.json: every analysed article, one object per record.
#include "tessholm/store/article_store.h"
#include "tessholm/analysis/categories.h"
#include "tessholm/files/content_pieces.h"
#include "tessholm/files/file_replacement.h"
#include "tessholm/files/path_text.h"
#include "tessholm/files/unusable_file.h"
#include "tessholm/json/json_file.h"
#include "tessholm/parallel_work.h"

#include "record_fields.h"
#include "store_file_reader.h"

namespace tessholm {
namespace fs = std::filesystem;

namespace {

using store_detail::FieldKind;
using store_detail::RECORD_FIELDS;
using store_detail::RecordField;

// The store in the layout of serialize_json, written straight from the
// records in pieces: a store of thousands of records is saved without
// building a JSON value or its whole text first.
class StoreWriter {
public:
    explicit StoreWriter(const ContentPiece& write_piece) : out_(write_piece) {}

    // An empty store becomes "[]", which the reader accepts as a complete list without entries.
    void write(const std::vector<ArticleRecord>& records) {
        if (records.empty()) {
            out_ += "[]";
        } else {
            out_ += "[\n";
            for (std::size_t i = 0; i < records.size(); ++i) {
                write_record(records[i]);
                out_ += i + 1 < records.size() ? ",\n" : "\n";
            }
            out_ += "]";
        }
        out_.finish();
    }

private:
    void write_record(const ArticleRecord& record) {
        out_ += "  {";
        for (const RecordField& field : RECORD_FIELDS) {
            // Comparing addresses finds the first member, because the loop's reference is bound to
            // the table's own elements.
            begin_member(field.name, &field == &RECORD_FIELDS.front());
            switch (field.kind) {
                case FieldKind::text: json_string(record.*field.text); break;
                case FieldKind::integer: out_ += std::to_string(record.*field.integer); break;
                case FieldKind::text_list: list(record.*field.text_list); break;
                case FieldKind::boolean: out_ += record.*field.boolean ? "true" : "false"; break;
            }
        }
        // Members the program does not know follow the known ones, in the order in which the
        // reader kept them, so that saving does not lose them.
        for (const auto& [name, json_text] : record.extra_members) {
            // Never the first member: the table's fields have been written before it.
            begin_member(name, false);
            // The value's own layout, moved in by the member's indentation.
            for (char c : json_text) {
                out_ += c;
                // A raw line break in JSON text can only be layout, as strings hold it escaped.
                // Indenting after each one therefore changes no value.
                if (c == '\n') out_ += "    ";
            }
        }
        out_ += "\n  }";
    }

    // The comma is written ahead of a member, not after it, so no caller has to know whether
    // another member follows.
    void begin_member(std::string_view name, bool first) {
        out_ += first ? "\n    " : ",\n    ";
        json_string(name);
        out_ += ": ";
    }

    void list(const std::vector<std::string>& values) {
        if (values.empty()) {
            out_ += "[]";
            return;
        }
        out_ += "[\n";
        for (std::size_t i = 0; i < values.size(); ++i) {
            out_ += "      ";
            json_string(values[i]);
            out_ += i + 1 < values.size() ? ",\n" : "\n";
        }
        out_ += "    ]";
    }

    void json_string(std::string_view text) {
        // append_json_string adds to what is there, so the previous string has to go first;
        // clearing the buffer lets its memory serve again.
        quoted_.clear();
        append_json_string(quoted_, text);
        out_ += quoted_;
    }

    PieceBuffer out_;
    std::string quoted_;  // reused for every string
};

}  // namespace

fs::path store_path(const fs::path& root) { return root / "data" / "articles.json"; }

// Depends on title and summary alone; whatever categories the record already holds play no part.
std::vector<std::string> loaded_categories(const ArticleRecord& record) {
    return classify_categories(record.title, record.summary);
}

Json record_to_json(const ArticleRecord& record) {
    Json object = Json::object();
    for (const auto& field : RECORD_FIELDS) {
        Json& value = object[field.name];
        switch (field.kind) {
            case FieldKind::text: value = record.*field.text; break;
            case FieldKind::integer: value = record.*field.integer; break;
            case FieldKind::text_list: value = record.*field.text_list; break;
            case FieldKind::boolean: value = record.*field.boolean; break;
        }
    }
    // A kept text that does not parse is left out here without notice, whereas StoreWriter copies
    // such texts unparsed.
    for (const auto& [name, json_text] : record.extra_members)
        if (auto value = parse_json(json_text)) object[name] = std::move(*value);
    return object;
}

namespace {

// What a reading found unusable in the file, when anything.
std::optional<DamagedStore> damage_of(store_detail::StoreFileReading& file) {
    // A missing file is no damage. An existing one is damaged when it has a problem as a whole or
    // when at least one of its entries was unusable.
    if (!file.exists || (file.file_problem.empty() && file.unusable_entries == 0)) return std::nullopt;
    DamagedStore damage;
    // Moves the text out of the reading, so damage_of can be asked only once for each reading.
    damage.file_problem = std::move(file.file_problem);
    damage.unusable_entries = file.unusable_entries;
    return damage;
}

// Keeps the damaged file aside; its copy is named in what is returned.
std::optional<DamagedStore> keep_aside(const fs::path& root, std::optional<DamagedStore> damage) {
    // Without damage nothing is copied and none is returned. This is where kept_copy gets its
    // value; the damage reported by load_store does not have one yet.
    if (damage) damage->kept_copy = keep_unusable_file_aside(store_path(root));
    return damage;
}

}  // namespace

LoadedStore load_store(const fs::path& root) {
    auto file = store_detail::read_store_file(store_path(root), store_detail::StoreReading::records);
    // Stored categories are not trusted: they follow the current category table.
    std::vector<ArticleRecord>& records = file.records;
    // The reader checks stored categories without keeping them, so the records would have none but
    // for this step. Each part writes only the records from begin up to, but not including, end.
    in_parts(records.size(), [&records](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) records[i].categories = loaded_categories(records[i]);
    });
    LoadedStore store;
    store.records = std::move(file.records);
    // The records have already been moved out of file; damage_of looks only at the existence, the
    // problem and the count, which that move leaves alone.
    store.damage = damage_of(file);
    return store;
}

// Drops the damage report: a caller that has to tell the user about unusable entries, or pass the
// damage on to stage_records, needs load_store.
std::vector<ArticleRecord> load_records(const fs::path& root) { return load_store(root).records; }

// Expects damage that has been through keep_aside, since the text names the kept copy. A problem
// of the whole file takes precedence over the count of entries.
std::string damaged_store_notice(const DamagedStore& damage) {
    const std::string name = path_to_utf8(damage.kept_copy.filename());
    if (!damage.file_problem.empty())
        return "Der Artikelspeicher war unbrauchbar (" + damage.file_problem + "); die alte Datei liegt als " + name +
               " bereit.";
    if (damage.unusable_entries == 1)
        return "1 Eintrag des Artikelspeichers war unbrauchbar; die alte Datei liegt als " + name + " bereit.";
    return std::to_string(damage.unusable_entries) +
           " Einträge des Artikelspeichers waren unbrauchbar; die alte Datei liegt als " + name + " bereit.";
}

std::optional<DamagedStore> keep_damaged_store_aside(const fs::path& root) {
    // The check goes through the same tests as a load but builds no records, so both agree on what
    // counts as damage.
    auto file = store_detail::read_store_file(store_path(root), store_detail::StoreReading::check);
    return keep_aside(root, damage_of(file));
}

std::optional<DamagedStore> save_records(const fs::path& root, const std::vector<ArticleRecord>& records) {
    // Has to come before the write: records need not contain the entries that could not be read,
    // and replacing the file would lose them for good.
    std::optional<DamagedStore> damage = keep_damaged_store_aside(root);
    write_file_atomically(store_path(root),
                          [&](const ContentPiece& write_piece) { StoreWriter(write_piece).write(records); });
    return damage;
}

// Unlike save_records, this does not read the store again but relies on the damage found at load.
// The caller must pass that result on unchanged; passing none for a damaged store would let it be
// replaced without a kept copy.
std::optional<DamagedStore> stage_records(FileReplacement& replacement, const fs::path& root,
                                          const std::vector<ArticleRecord>& records,
                                          const std::optional<DamagedStore>& damage_at_load) {
    std::optional<DamagedStore> damage = keep_aside(root, damage_at_load);
    replacement.stage_pieces(store_path(root),
                             [&](const ContentPiece& write_piece) { StoreWriter(write_piece).write(records); });
    // The copy's name is only in this returned value, as damage_at_load itself stays unchanged.
    return damage;
}

}  // namespace tessholm
