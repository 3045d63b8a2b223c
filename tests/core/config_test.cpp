/*
 * Checks how config.json is read, completed with defaults and written back. read_config gives the
 * configuration together with the reason why the file is unusable, empty if there is none;
 * load_config gives the configuration alone, and save_config sets an unusable file aside before
 * replacing it. The rule behind many cases is that the built-in feed is used only when there is no
 * file: a file that is damaged or names no feeds gives an empty list, while missing keywords still
 * get their defaults. The accessors in the config namespace are tested on Json values directly as
 * well.
 */
#include "tessholm/store/config.h"
#include "temp_folder.h"
#include "tessholm/files/line_ends.h"

#include <gtest/gtest.h>

using namespace tessholm;
using tessholm::test::read_file;
using tessholm::test::TempFolder;
using tessholm::test::write_file;

namespace {

Json default_feeds() { return Json::array({std::string(DEFAULT_FEED_URL)}); }

// Lists the keys in the order the object holds them, which looking them up by name would not show.
// That order is also the order in which they are written to the file.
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
    // The checks above compare the configuration with the constants and would follow any change to
    // them. Here the address and the number of keywords are spelled out, so a changed default is
    // noticed.
    EXPECT_EQ(DEFAULT_FEED_URL, "https://news.google.com/rss/search?q=Tessholm&hl=de&gl=DE&ceid=DE:de");
    EXPECT_EQ(DEFAULT_KEYWORDS.size(), 8u);
}

// An unusable file is named with its reason and stands for no feed at all:
// only what could be read of it is in the configuration.
TEST(Config, UnusableContentIsNamedAndGivesNoFeed) {
    struct Case {
        const char* content;
        const char* problem;
        Json feed_urls;
        Json keywords;
    };
    const Json defaults = DEFAULT_KEYWORDS;
    const Case cases[] = {
        {"[]", "kein JSON-Objekt", Json::array(), defaults},
        {"\"feeds\"", "kein JSON-Objekt", Json::array(), defaults},
        {"42", "kein JSON-Objekt", Json::array(), defaults},
        {"", "die Datei ist leer", Json::array(), defaults},
        {" \r\n", "die Datei ist leer", Json::array(), defaults},
        {"{\"feed_urls\": [", "kein gültiges JSON in Zeile 1", Json::array(), defaults},
        {"{} x", "kein gültiges JSON in Zeile 1", Json::array(), defaults},
        {"{\n  \"feed_urls\": [\"http://a\"],\n  \"keywords\": [\"Watt\"]\n  \"x\": 1\n}",
         "kein gültiges JSON in Zeile 4", Json::array(), defaults},
        {"{\n  \"feed_urls\": [\n    \"http://a\",\n", "kein gültiges JSON in Zeile 4", Json::array(), defaults},
        {"\xFF\xFE{}", "kein gültiges UTF-8 in Zeile 1", Json::array(), defaults},
        {"{\"a\":\n \"\xC3\x28\"}", "kein gültiges UTF-8 in Zeile 2", Json::array(), defaults},
        {R"({"feed_urls": "http://a"})", "feed_urls ist keine Liste von Texten", Json::array(), defaults},
        {R"({"feed_urls": ["http://a", 3], "keywords": 7})", "feed_urls ist keine Liste von Texten", Json::array(),
         defaults},
        {R"({"feed_urls": ["http://a"], "keywords": "Watt"})", "keywords ist keine Liste von Texten",
         Json::array({"http://a"}), defaults},
        {R"({"keywords": [null]})", "keywords ist keine Liste von Texten", Json::array(), defaults},
    };
    for (const Case& c : cases) {
        TempFolder root;
        write_file(root / "config.json", c.content);
        const ConfigReading reading = read_config(root.path());
        EXPECT_EQ(reading.problem, c.problem) << c.content;
        EXPECT_EQ(reading.config["feed_urls"], c.feed_urls) << c.content;
        EXPECT_EQ(reading.config["keywords"], c.keywords) << c.content;
        // Reading must leave even an unusable file as it is; only saving sets it aside.
        EXPECT_EQ(read_file(root / "config.json"), c.content);
    }
    EXPECT_EQ(unusable_config_message("kein JSON-Objekt"),
              "config.json ist unbrauchbar (kein JSON-Objekt); die Datei bleibt unverändert.");
}

// What is accepted without guessing: missing keys have their documented
// defaults, keys the program does not read are not examined, update keys are
// read as text by their own rules.
TEST(Config, UsableContentHasNoProblem) {
    // A byte order mark, a key given twice and a mistyped timeout are all accepted. The timeout
    // differs in this from the two lists, where a wrong type makes the file unusable.
    const char* contents[] = {
        "{}",
        "\xEF\xBB\xBF{\"feed_urls\": []}",
        R"({"request_timeout_seconds": "x", "feed_urls": ["http://a"]})",
        R"({"keywords": [], "update_first_seen": 5, "update_target_version": null, "eigen": [1, {}]})",
        R"({"feed_urls": ["a"], "feed_urls": ["b"]})",
    };
    for (const char* content : contents) {
        TempFolder root;
        write_file(root / "config.json", content);
        EXPECT_EQ(read_config(root.path()).problem, "") << content;
    }
    // A missing file is no problem either, so an empty reason does not tell whether there is a
    // file.
    TempFolder root;
    EXPECT_EQ(read_config(root.path()).problem, "");
}

TEST(Config, FolderInPlaceOfTheFileIsUnusable) {
    TempFolder root;
    // Something does exist under this name, so it must not pass for a missing file, which would
    // bring in the default feed.
    std::filesystem::create_directory(root / "config.json");
    const ConfigReading reading = read_config(root.path());
    EXPECT_EQ(reading.problem, "ein Ordner statt einer Datei");
    EXPECT_EQ(reading.config["feed_urls"], Json::array());
}

TEST(Config, MissingOrMistypedKeysGetTheirDefaultsInPlace) {
    struct Case {
        const char* content;
        std::vector<std::string> order;
        Json feed_urls;
    };
    // A mistyped key keeps its place and only its value is replaced; missing keys are appended in
    // the order of the defaults. So z and a mistyped feed_urls stay in front, and keywords and the
    // timeout follow. The first case shows the difference from a missing file: an empty object
    // gets an empty feed list, not the default feed.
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
    // The values are ones that careless reading would change: a number of 30 digits fits neither a
    // 64-bit integer nor a double exactly, and 20.0 must not turn into 20. Only the spelling 2.50
    // may become 2.5. The byte order mark is accepted here and not written again.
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
    // The first text is cut short and is no JSON at all; the second is valid JSON with a mistyped
    // list. Both count as unusable, since the replacement written by save_config would lose what
    // the user had entered.
    for (const char* content : {"{\"feed_urls\": [\"http://meine-feeds\"", R"({"keywords": "Watt"})"}) {
        SCOPED_TRACE(content);
        TempFolder root;
        write_file(root / "config.json", content);
        Json config = load_config(root.path());
        // The result is the path of the copy, and an empty path when there was nothing to keep.
        const std::filesystem::path kept = save_config(root.path(), config);

        // What load_config filled in is now in the file, so reading it again changes nothing more
        // and finds no problem.
        EXPECT_EQ(load_config(root.path()), config);
        EXPECT_EQ(read_config(root.path()).problem, "");
        int copies = 0;
        for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
            auto name = entry.path().filename().string();
            if (name.starts_with("config.json.unbrauchbar-")) {
                ++copies;
                EXPECT_EQ(entry.path(), kept);
                EXPECT_EQ(read_file(entry.path()), content);
            }
        }
        // Also guards the loop above, whose checks would not run at all if no copy were found.
        EXPECT_EQ(copies, 1);

        // A usable file is simply replaced.
        EXPECT_TRUE(save_config(root.path(), config).empty());
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root.path())) ++files;
        // These are config.json and the copy from the first save. The second save has added no
        // copy and left no temporary file.
        EXPECT_EQ(files, 2);
    }
}

TEST(Config, TypedAccessorsReadTheListsAndWriteTheFeedList) {
    TempFolder root;
    write_file(root / "config.json", R"({"feed_urls": ["https://a.example/feed"], "keywords": ["Watt"]})");
    Json config = load_config(root.path());
    // The variable config does not hide the namespace here, because a name before :: is looked up
    // among namespaces and types only.
    EXPECT_EQ(config::feed_urls(config), (std::vector<std::string>{"https://a.example/feed"}));
    EXPECT_EQ(config::keywords(config), (std::vector<std::string>{"Watt"}));

    config::set_feed_urls(config, {"https://b.example/rss", "https://c.example/atom"});
    // The new list replaces the old one as a whole; the feed from the file is gone.
    EXPECT_EQ(config["feed_urls"], Json::array({"https://b.example/rss", "https://c.example/atom"}));

    // Anything but an object with lists of texts reads as empty lists.
    for (const Json& odd : {Json(42), Json::object({{"feed_urls", "https://a.example/"}}),
                            Json::object({{"keywords", Json::array({1, 2})}})}) {
        // The accessors do not fill in defaults as load_config does: a list that is missing and
        // one that is mistyped both read as empty, so callers need not check the type first.
        EXPECT_TRUE(config::feed_urls(odd).empty()) << odd.dump();
        EXPECT_TRUE(config::keywords(odd).empty()) << odd.dump();
    }
}

TEST(Config, ArticleTextIsTheArticleUnlessTheWholePageIsAskedFor) {
    // article_text is not among the keys that load_config fills in, so the accessor has to supply
    // the default itself when the key is absent.
    const std::pair<Json, ArticleTextMode> cases[] = {
        {Json::object(), ArticleTextMode::main_content},
        {Json{{"article_text", "hauptinhalt"}}, ArticleTextMode::main_content},
        {Json{{"article_text", "ganze_seite"}}, ArticleTextMode::whole_page},
        // Anything else, also in other spellings, keeps the default.
        {Json{{"article_text", "Ganze_Seite"}}, ArticleTextMode::main_content},
        {Json{{"article_text", true}}, ArticleTextMode::main_content},
    };
    for (const auto& [config, mode] : cases) EXPECT_EQ(config::article_text_mode(config), mode) << config.dump();
}
