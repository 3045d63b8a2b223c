// One new feed item becomes one analysed article record. The page is read
// once; whatever goes wrong there, the record is built from the feed's data.
#include "tessholm/analysis/item_analysis.h"
#include "tessholm/analysis/categories.h"
#include "tessholm/analysis/relevance.h"
#include "tessholm/analysis/source_rating.h"
#include "tessholm/analysis/summarizer.h"
#include "tessholm/intake/article_page.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/clock.h"
#include "tessholm/text/text.h"

#include <exception>

namespace tessholm {
namespace {

// What the page contributed; every value starts from the feed's own data.
struct PageOutcome {
    std::string article_text;
    std::string article_title;
    std::string final_url;
    std::string error;
    bool content_available = false;
};

PageOutcome read_page(const FeedItem& item, const std::string& feed_preview,
                      const std::function<ArticlePage()>& read_article, std::string_view article_url) {
    PageOutcome outcome{feed_preview, item.title, std::string(article_url.empty() ? item.url : article_url), {}, false};
    ArticlePage page;
    try {
        page = read_article();
    } catch (const std::exception& failure) {
        outcome.error = std::string(PAGE_ERROR_PREFIX) + failure.what();
        return outcome;
    } catch (...) {
        outcome.error = std::string(PAGE_ERROR_PREFIX) + "Unbekannter Fehler";
        return outcome;
    }
    if (is_useful_article_text(page.text)) {
        outcome.article_text = std::move(page.text);
        outcome.content_available = true;
    }
    // A consent or landing page still names the article in its title.
    if (!page.title.empty()) outcome.article_title = std::move(page.title);
    outcome.final_url = std::move(page.final_url);
    return outcome;
}

}  // namespace

ArticleRecord analyze_item(const FeedItem& item, const std::vector<std::string>& keywords) {
    const auto read_article = [&item] { return fetch_article(item.url); };
    return analyze_item(item, keywords, read_article, {}, wall_clock_now);
}

ArticleRecord analyze_item(const FeedItem& item, const std::vector<std::string>& keywords,
                           const std::function<ArticlePage()>& read_article, std::string_view article_url,
                           const Clock& clock) {
    const std::string feed_preview = strip_markup(item.summary);
    PageOutcome page = read_page(item, feed_preview, read_article, article_url);

    const std::string relevance_title = item.title + " " + page.article_title;
    const std::string combined_text = relevance_title + " " + page.article_text;
    RelevanceAssessment relevance = assess_relevance(relevance_title, combined_text, keywords);

    TextSummary summary;
    if (page.content_available) {
        summary = summarize_text(page.article_text);
    } else {
        // A feed can carry megabytes of text in one item: what is stored of it is bounded like any key point.
        summary.summary =
            bounded_key_point(std::string(FEED_PREVIEW_PREFIX) + (feed_preview.empty() ? item.title : feed_preview));
        summary.key_points = {summary.summary};
    }

    ArticleRecord record;
    record.record_id = record_id(item.url);
    record.title = item.title;
    record.url = item.url;
    record.final_url = page.final_url;
    record.source = item.source.empty() ? readable_host_part(page.final_url) : item.source;
    record.published = item.published;
    record.fetched_at = utc_text(clock());
    record.relevance_score = relevance.score;
    record.relevance_label = std::move(relevance.label);
    record.categories = classify_categories(combined_text);
    record.source_assessment = assess_source(page.final_url);
    record.summary = std::move(summary.summary);
    record.key_points = std::move(summary.key_points);
    record.matched_keywords = std::move(relevance.matched_keywords);
    record.content_available = page.content_available;
    record.error = std::move(page.error);
    return record;
}

}  // namespace tessholm
