#include "tessholm/store/config.h"
#include "temp_folder.h"
#include "tessholm/json/files.h"

#include <gtest/gtest.h>

using namespace tessholm;
using tessholm::test::read_file;
using tessholm::test::TempFolder;
using tessholm::test::write_file;

namespace {

Json default_feeds() { return Json::array({std::string(DEFAULT_FEED_URL)}); }

std::vector<std::string> key_order(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

}  // namespace

TEST(Config, NoFileGivesTheFullDefaultsAndWritesNothing) {
    TempFolder root;
    Json config = load_config(root.path());
    EXPECT_EQ(config["feed_urls"], default_feeds());
    EXPECT_EQ(config["keywords"], Json(DEFAULT_KEYWORDS));
    EXPECT_EQ(config["request_timeout_seconds"], 20);
    EXPECT_EQ(key_order(config), (std::vector<std::string>{"feed_urls", "keywords", "request_timeout_seconds"}));
    EXPECT_FALSE(std::filesystem::exists(root / "config.json"));
    EXPECT_EQ(DEFAULT_FEED_URL, "https://news.google.com/rss/search?q=Tessholm&hl=de&gl=DE&ceid=DE:de");
    EXPECT_EQ(DEFAULT_KEYWORDS.size(), 8u);
}

TEST(Config, UnusableContentGivesTheFullDefaults) {
    const char* contents[] = {"[]",   "\"feeds\"",  "42", "{\"feed_urls\": [",
                              "{} x", "\xFF\xFE{}", "",   "{\"a\": \"\xC3\x28\"}"};
    for (const char* content : contents) {
        TempFolder root;
        write_file(root / "config.json", content);
        EXPECT_EQ(load_config(root.path())["feed_urls"], default_feeds()) << content;
    }
}

TEST(Config, FolderInPlaceOfTheFileGivesTheDefaults) {
    TempFolder root;
    std::filesystem::create_directory(root / "config.json");
    EXPECT_EQ(load_config(root.path())["feed_urls"], default_feeds());
}

TEST(Config, MissingOrMistypedKeysGetTheirDefaultsInPlace) {
    struct Case {
        const char* content;
        std::vector<std::string> order;
        Json feed_urls;
    };
    const Case cases[] = {
        {"{}", {"feed_urls", "keywords", "request_timeout_seconds"}, Json::array()},
        {R"({"z": 1, "feed_urls": "http://a"})",
         {"z", "feed_urls", "keywords", "request_timeout_seconds"},
         Json::array()},
        {R"({"keywords": ["a"], "feed_urls": ["http://a", 3]})",
         {"keywords", "feed_urls", "request_timeout_seconds"},
         Json::array()},
        {R"({"request_timeout_seconds": "x", "feed_urls": ["http://a"]})",
         {"request_timeout_seconds", "feed_urls", "keywords"},
         Json::array({"http://a"})},
    };
    for (const auto& c : cases) {
        TempFolder root;
        write_file(root / "config.json", c.content);
        Json config = load_config(root.path());
        EXPECT_EQ(key_order(config), c.order) << c.content;
        EXPECT_EQ(config["feed_urls"], c.feed_urls) << c.content;
    }
}

TEST(Config, KeepsUnknownKeysAndValuesThroughLoadAndSave) {
    TempFolder root;
    write_file(
        root / "config.json",
        "\xEF\xBB\xBF{\"eigen\": {\"tief\": [1, 2.50, null, true, \"Küste\"]}, \"feed_urls\": [\"http://a\"], "
        "\"keywords\": [\"Föhr\"], \"request_timeout_seconds\": 20.0, \"groß\": 123456789012345678901234567890}");
    save_config(root.path(), load_config(root.path()));
    // Written with the platform's line ends (CR LF on Windows).
    EXPECT_EQ(read_file(root / "config.json"), to_platform_line_ends("{\n"
                                                                     "  \"eigen\": {\n"
                                                                     "    \"tief\": [\n"
                                                                     "      1,\n"
                                                                     "      2.5,\n"
                                                                     "      null,\n"
                                                                     "      true,\n"
                                                                     "      \"Küste\"\n"
                                                                     "    ]\n"
                                                                     "  },\n"
                                                                     "  \"feed_urls\": [\n"
                                                                     "    \"http://a\"\n"
                                                                     "  ],\n"
                                                                     "  \"keywords\": [\n"
                                                                     "    \"Föhr\"\n"
                                                                     "  ],\n"
                                                                     "  \"request_timeout_seconds\": 20.0,\n"
                                                                     "  \"groß\": 123456789012345678901234567890\n"
                                                                     "}"));
}

TEST(Config, SaveKeepsAnUnusableFileAside) {
    TempFolder root;
    write_file(root / "config.json", "{\"feed_urls\": [\"http://meine-feeds\"");
    Json config = load_config(root.path());
    save_config(root.path(), config);

    EXPECT_EQ(load_config(root.path()), config);
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
        auto name = entry.path().filename().string();
        if (name.starts_with("config.json.unbrauchbar-")) {
            ++kept;
            EXPECT_EQ(read_file(entry.path()), "{\"feed_urls\": [\"http://meine-feeds\"");
        }
    }
    EXPECT_EQ(kept, 1);

    // A usable file is simply replaced.
    save_config(root.path(), config);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root.path())) ++files;
    EXPECT_EQ(files, 2);
}

TEST(Config, TypedAccessorsReadTheListsAndWriteTheFeedList) {
    TempFolder root;
    write_file(root / "config.json", R"({"feed_urls": ["https://a.example/feed"], "keywords": ["Watt"]})");
    Json config = load_config(root.path());
    EXPECT_EQ(config::feed_urls(config), (std::vector<std::string>{"https://a.example/feed"}));
    EXPECT_EQ(config::keywords(config), (std::vector<std::string>{"Watt"}));

    config::set_feed_urls(config, {"https://b.example/rss", "https://c.example/atom"});
    EXPECT_EQ(config["feed_urls"], Json::array({"https://b.example/rss", "https://c.example/atom"}));

    // Anything but an object with lists of texts reads as empty lists.
    for (const Json& odd : {Json(42), Json::object({{"feed_urls", "https://a.example/"}}),
                            Json::object({{"keywords", Json::array({1, 2})}})}) {
        EXPECT_TRUE(config::feed_urls(odd).empty()) << odd.dump();
        EXPECT_TRUE(config::keywords(odd).empty()) << odd.dump();
    }
}
