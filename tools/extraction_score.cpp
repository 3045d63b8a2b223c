/*
 * Measures how well an extraction finds the article of a web page, for one pair of texts or
 * averaged over a folder of pages. Each text is cut into words, the words into counted runs of
 * four, and the two counts are compared for precision and recall. The corpus run reads the
 * expected texts from ground-truth.json, hands the bytes of each page it finds to the caller's
 * extract function and averages the page scores.
 */
#include "extraction_score.h"

#include "tessholm/json/json.h"
#include "tessholm/text/utf8.h"

#include <unicode/uchar.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace tessholm {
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

std::string read_whole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The runs of word characters (letters, digits, "_") of the text.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Sequence c = decode_utf8_at(text, pos);
        // A length of 0 marks bytes that are no valid UTF-8. Stepping one byte keeps the loop
        // moving, and the bad byte ends the current word like a space.
        const std::size_t length = c.length == 0 ? 1 : c.length;
        const bool word_character =
            c.length != 0 && (u_isalnum(static_cast<UChar32>(c.code_point)) || c.code_point == U'_');
        if (word_character) {
            word.append(text.substr(pos, length));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has no specified content, so it is cleared before the next word
            // is built.
            word.clear();
        }
        pos += length;
    }
    // A word that reaches the end of the text has no separator after it to store it.
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::map<std::string, int> shingles_of(std::string_view text) {
    const std::vector<std::string> words = words_of(text);
    std::map<std::string, int> shingles;
    // Written as i + 4 because size() - 4 would wrap round for fewer than four words. Such a text
    // gives no shingles; five words give two.
    for (std::size_t i = 0; i + 4 <= words.size(); ++i)
        ++shingles[words[i] + ' ' + words[i + 1] + ' ' + words[i + 2] + ' ' + words[i + 3]];
    return shingles;
}

}  // namespace

// With "a b c d e" extracted and "a b c d x" expected, one of two shingles matches on either side,
// so precision and recall are both 0.5.
ExtractionScore score_extraction(std::string_view extracted, std::string_view article) {
    const auto found = shingles_of(extracted);
    const auto expected = shingles_of(article);
    double true_positives = 0, found_count = 0, expected_count = 0;
    for (const auto& [shingle, count] : found) {
        found_count += count;
        // The smaller count is taken: a passage extracted three times but present once in the
        // article scores one hit, and the repeats lower precision.
        if (const auto it = expected.find(shingle); it != expected.end()) true_positives += std::min(count, it->second);
    }
    for (const auto& [shingle, count] : expected) expected_count += count;
    // Nothing extracted keeps nothing wrong; nothing expected is found whole.
    return {found_count == 0 ? 1.0 : true_positives / found_count,
            expected_count == 0 ? 1.0 : true_positives / expected_count};
}

CorpusScore score_corpus(const fs::path& folder, const std::function<std::string(const std::string& page)>& extract,
                         const std::function<void(const std::string& id, const ExtractionScore&)>& each_page) {
    std::ifstream truth_file(folder / "ground-truth.json", std::ios::binary);
    if (!truth_file) throw std::runtime_error("no ground-truth.json in " + folder.string());
    std::stringstream truth_text;
    truth_text << truth_file.rdbuf();
    const std::optional<Json> truth = parse_json(truth_text.str());
    if (!truth || !truth->is_object()) throw std::runtime_error("ground-truth.json is no JSON object");

    CorpusScore score;
    for (const auto& [id, entry] : truth->items()) {
        const fs::path page = folder / "html" / (id + ".html");
        fs::path packed = page;
        // Adds to the file name where /= would start a new path component. The packed page wins
        // when both exist; an entry with neither is skipped and does not count in the means.
        packed += ".gz";
        std::string bytes;
        if (fs::exists(packed)) bytes = gunzipped(packed);
        else if (fs::exists(page)) bytes = read_whole(page);
        else continue;
        const ExtractionScore page_score = score_extraction(extract(bytes), entry.at("articleBody").get<std::string>());
        // The callback may be empty, and calling an empty std::function throws.
        if (each_page) each_page(id, page_score);
        score.precision += page_score.precision;
        score.recall += page_score.recall;
        ++score.pages;
    }
    // Up to here the score holds sums; this check also keeps the divisions below from dividing by
    // zero.
    if (score.pages == 0) throw std::runtime_error("no pages in " + folder.string());
    score.precision /= static_cast<double>(score.pages);
    score.recall /= static_cast<double>(score.pages);
    return score;
}

}  // namespace tessholm
