// How much of what the page reader keeps is the article: precision, recall
// and F1 of the text it extracts from real news pages against the article
// text a careful reader marked, for both article text settings.
//
//   article_text_quality [extraction folder] [--pages]
//
// The folder (default ../shared/corpus/extraction beside the project: 121
// real news pages) holds html/<id>.html.gz and ground-truth.json (id: url,
// articleBody); tools/extraction_score.h says how the texts are scored. --pages also prints each page's figures for the
// default setting.
#include "extraction_score.h"
#include "tessholm/intake/article_page.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace tessholm;

int main(int argc, char** argv) {
    fs::path folder = fs::path(__FILE__).parent_path() / ".." / ".." / "shared" / "corpus" / "extraction";
    bool each_page = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pages") each_page = true;
        else folder = arg;
    }
    try {
        for (const auto& [name, mode] : {std::pair{"hauptinhalt", ArticleTextMode::main_content},
                                         std::pair{"ganze_seite", ArticleTextMode::whole_page}}) {
            const auto print_page = [&](const std::string& id, const ExtractionScore& score) {
                std::printf("%.3f %.3f %s\n", score.precision, score.recall, id.substr(0, 12).c_str());
            };
            const CorpusScore score = score_corpus(
                folder, [mode](const std::string& page) { return extract_article_text(page, {}, mode).text; },
                each_page && mode == ArticleTextMode::main_content
                    ? print_page
                    : std::function<void(const std::string&, const ExtractionScore&)>{});
            std::printf("%-12s pages %zu  precision %.3f  recall %.3f  F1 %.3f\n", name, score.pages, score.precision,
                        score.recall, score.f1());
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
