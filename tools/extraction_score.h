// How much of an extracted text is the article, scored as the public
// article-extraction benchmark scores it: both texts split into runs of word
// characters, the multisets of their 4-word shingles compared.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tessholm {

struct ExtractionScore {
    double precision = 0;  // of what was extracted, the share that is article
    double recall = 0;     // of the article, the share that was extracted
};

ExtractionScore score_extraction(std::string_view extracted, std::string_view article);

struct CorpusScore {
    std::size_t pages = 0;
    double precision = 0;  // the mean over pages
    double recall = 0;     // the mean over pages
    double f1() const { return precision + recall == 0 ? 0 : 2 * precision * recall / (precision + recall); }
};

// Scores extract(page bytes) for every page of a corpus folder:
// html/<id>.html.gz or html/<id>.html and ground-truth.json (id: url, articleBody). each_page, when given, hears
// each page's id and score. Throws std::runtime_error when the folder holds
// no such corpus.
CorpusScore score_corpus(const std::filesystem::path& folder,
                         const std::function<std::string(const std::string& page)>& extract,
                         const std::function<void(const std::string& id, const ExtractionScore&)>& each_page = {});

}  // namespace tessholm
