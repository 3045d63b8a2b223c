// How much of what the page reader keeps is the article: precision, recall
// and F1 of the text it extracts from real news pages against the article
// text a careful reader marked, scored by 4-word shingles as the public
// article-extraction benchmark scores them.
//
//   article_text_quality [extraction folder] [--pages]
//
// The folder (default ../shared/corpus/extraction beside the project) holds
// html/<id>.html.gz and ground-truth.json (id: url, articleBody). Each text is
// split into runs of word characters; the multisets of 4-word shingles of
// the extracted text and of the article are compared page by page; precision
// and recall are the means over pages, F1 their harmonic mean. --pages also
// prints each page's figures.
#include "tessholm/intake/article_page.h"
#include "tessholm/json/json.h"
#include "tessholm/text/utf8.h"

#include <unicode/uchar.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tessholm;

namespace {

std::string gunzipped(const fs::path& path) {
    gzFile file = gzopen(path.string().c_str(), "rb");
    if (file == nullptr) throw std::runtime_error("cannot read " + path.string());
    std::string bytes;
    char buffer[1 << 16];
    for (int read; (read = gzread(file, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(read));
    gzclose(file);
    return bytes;
}

// The runs of word characters (letters, digits, "_") of the text.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Sequence c = decode_utf8_at(text, pos);
        const std::size_t length = c.length == 0 ? 1 : c.length;
        const bool word_character =
            c.length != 0 && (u_isalnum(static_cast<UChar32>(c.code_point)) || c.code_point == U'_');
        if (word_character) {
            word.append(text.substr(pos, length));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
        pos += length;
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::map<std::string, int> shingles_of(std::string_view text) {
    const std::vector<std::string> words = words_of(text);
    std::map<std::string, int> shingles;
    for (std::size_t i = 0; i + 4 <= words.size(); ++i)
        ++shingles[words[i] + ' ' + words[i + 1] + ' ' + words[i + 2] + ' ' + words[i + 3]];
    return shingles;
}

struct PageScore {
    double precision = 0;
    double recall = 0;
};

PageScore score(std::string_view extracted, std::string_view article) {
    const auto found = shingles_of(extracted);
    const auto expected = shingles_of(article);
    double true_positives = 0, found_count = 0, expected_count = 0;
    for (const auto& [shingle, count] : found) {
        found_count += count;
        if (const auto it = expected.find(shingle); it != expected.end()) true_positives += std::min(count, it->second);
    }
    for (const auto& [shingle, count] : expected) expected_count += count;
    // Nothing extracted keeps nothing wrong; nothing expected is found whole.
    return {found_count == 0 ? 1.0 : true_positives / found_count,
            expected_count == 0 ? 1.0 : true_positives / expected_count};
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder = fs::path(__FILE__).parent_path() / ".." / ".." / "shared" / "corpus" / "extraction";
    bool each_page = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pages") each_page = true;
        else folder = arg;
    }
    std::ifstream truth_file(folder / "ground-truth.json");
    if (!truth_file) {
        std::cerr << "no ground-truth.json in " << folder << "\n";
        return 1;
    }
    std::stringstream truth_text;
    truth_text << truth_file.rdbuf();
    const std::optional<Json> truth = parse_json(truth_text.str());
    if (!truth || !truth->is_object()) {
        std::cerr << "ground-truth.json is no JSON object\n";
        return 1;
    }

    double precision = 0, recall = 0;
    std::size_t pages = 0;
    for (const auto& [id, entry] : truth->items()) {
        const fs::path page = folder / "html" / (id + ".html.gz");
        if (!fs::exists(page)) continue;
        const ArticleText extracted = extract_article_text(gunzipped(page));
        const PageScore page_score = score(extracted.text, entry.at("articleBody").get<std::string>());
        if (each_page) std::printf("%.3f %.3f %s\n", page_score.precision, page_score.recall, id.substr(0, 12).c_str());
        precision += page_score.precision;
        recall += page_score.recall;
        ++pages;
    }
    precision /= static_cast<double>(pages);
    recall /= static_cast<double>(pages);
    std::printf("pages %zu  precision %.3f  recall %.3f  F1 %.3f\n", pages, precision, recall,
                2 * precision * recall / (precision + recall));
    return 0;
}
