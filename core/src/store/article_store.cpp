// data/articles.json: every analysed article, one object per record.
#include "tessholm/store/article_store.h"
#include "tessholm/analysis/categories.h"
#include "tessholm/json/files.h"
#include "tessholm/json/json_file.h"

#include "record_fields.h"
#include "store_file_reader.h"

namespace tessholm {
namespace fs = std::filesystem;

namespace {

using store_detail::FieldKind;
using store_detail::RECORD_FIELDS;
using store_detail::RecordField;

// The store in the layout of serialize_json, written straight from the
// records: a store of thousands of records is saved without building a
// JSON value first.
class StoreWriter {
public:
    // Gives the store to write_piece in pieces of about a mebibyte, in the
    // platform's line ends: the whole text of a large store is never held.
    void write(const std::vector<ArticleRecord>& records, const ContentPiece& write_piece) {
        if (records.empty()) {
            write_piece("[]");
            return;
        }
        out_.reserve(PIECE_SIZE + PIECE_SIZE / 4);
        out_ += "[\n";
        for (std::size_t i = 0; i < records.size(); ++i) {
            write_record(records[i]);
            out_ += i + 1 < records.size() ? ",\n" : "\n";
            if (out_.size() >= PIECE_SIZE) flush(write_piece);
        }
        out_ += "]";
        flush(write_piece);
    }

private:
    void write_record(const ArticleRecord& record) {
        out_ += "  {";
        for (const RecordField& field : RECORD_FIELDS) {
            begin_member(field.name, &field == &RECORD_FIELDS.front());
            switch (field.kind) {
                case FieldKind::text: append_json_string(out_, record.*field.text); break;
                case FieldKind::integer: out_ += std::to_string(record.*field.integer); break;
                case FieldKind::text_list: list(record.*field.text_list); break;
                case FieldKind::boolean: out_ += record.*field.boolean ? "true" : "false"; break;
            }
        }
        for (const auto& [name, json_text] : record.extra_members) {
            begin_member(name, false);
            // The value's own layout, moved in by the member's indentation.
            for (char c : json_text) {
                out_ += c;
                if (c == '\n') out_ += "    ";
            }
        }
        out_ += "\n  }";
    }

    void begin_member(std::string_view name, bool first) {
        out_ += first ? "\n    " : ",\n    ";
        append_json_string(out_, name);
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
            append_json_string(out_, values[i]);
            out_ += i + 1 < values.size() ? ",\n" : "\n";
        }
        out_ += "    ]";
    }

    void flush(const ContentPiece& write_piece) {
        std::string piece = with_platform_line_ends(std::move(out_));
        write_piece(piece);
        out_ = std::move(piece);
        out_.clear();
    }

    static constexpr std::size_t PIECE_SIZE = std::size_t{1} << 20;
    std::string out_;
};

}  // namespace

fs::path store_path(const fs::path& root) { return root / "data" / "articles.json"; }

std::vector<std::string> loaded_categories(const ArticleRecord& record) {
    return classify_categories(record.title + " " + record.summary);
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
    for (const auto& [name, json_text] : record.extra_members)
        if (auto value = parse_json(json_text)) object[name] = std::move(*value);
    return object;
}

std::vector<ArticleRecord> load_records(const fs::path& root) {
    auto file = store_detail::read_store_file(store_path(root), store_detail::StoreReading::records);
    // Stored categories are not trusted: they follow the current category table.
    for (ArticleRecord& record : file.records) record.categories = loaded_categories(record);
    return std::move(file.records);
}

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
    const fs::path path = store_path(root);
    auto file = store_detail::read_store_file(path, store_detail::StoreReading::check);
    if (!file.exists) return std::nullopt;
    DamagedStore damage;
    damage.file_problem = std::move(file.file_problem);
    damage.unusable_entries = file.unusable_entries;
    if (damage.file_problem.empty() && damage.unusable_entries == 0) return std::nullopt;
    damage.kept_copy = keep_unusable_file_aside(path);
    return damage;
}

std::optional<DamagedStore> save_records(const fs::path& root, const std::vector<ArticleRecord>& records) {
    std::optional<DamagedStore> damage = keep_damaged_store_aside(root);
    write_file_atomically(store_path(root),
                          [&](const ContentPiece& write_piece) { StoreWriter().write(records, write_piece); });
    return damage;
}

std::optional<DamagedStore> stage_records(FileReplacement& replacement, const fs::path& root,
                                          const std::vector<ArticleRecord>& records) {
    std::optional<DamagedStore> damage = keep_damaged_store_aside(root);
    replacement.stage_pieces(store_path(root),
                             [&](const ContentPiece& write_piece) { StoreWriter().write(records, write_piece); });
    return damage;
}

}  // namespace tessholm
