// The command line, through the real executable in a program folder of its own.
#include "program_runner.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessholm::test;
namespace fs = std::filesystem;

namespace {

// The folder is declared before the executable because members are initialised in that order and
// install_program needs the folder's path.
struct ProgramFolder {
    TempFolder folder;
    fs::path executable = install_program(folder.path());

    ProgramOutput run(const std::vector<std::string>& arguments) { return run_program(executable, arguments); }

    // Names of all files and folders below the program folder, relative and with forward slashes.
    // They are sorted because the iterator promises no order, so two lists are equal exactly when
    // the same names exist; a changed content does not show.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
            names.push_back(fs::relative(entry.path(), folder.path()).generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST(CommandLine, VersionPrintsTheVersionAndTouchesNoFile) {
    ProgramFolder program;
    // An unusable configuration would be read (and be harmless) if anything read it.
    fs::create_directory(program.folder / "config.json");
    // Taken after config.json was created as a folder, so the comparison at the end sees only what
    // the program adds or removes.
    auto before = program.files();
    // Options may be shortened, and a version request wins over a --fetch beside it: the third
    // case prints the version and fetches nothing.
    for (auto arguments : std::vector<std::vector<std::string>>{{"--version"}, {"--v"}, {"--vers", "--fetch"}}) {
        auto output = program.run(arguments);
        EXPECT_EQ(output.exit_status, 0);
        EXPECT_EQ(output.standard_output, std::string(TESSHOLM_VERSION) + "\n");
        EXPECT_EQ(output.error_output, "");
    }
    EXPECT_EQ(program.files(), before);
}

TEST(CommandLine, HelpNamesTheDescriptionAndTheThreeOptions) {
    ProgramFolder program;
    // As with --version, a shortened form such as --he has to work.
    for (const char* flag : {"-h", "--help", "--he"}) {
        auto output = program.run({flag});
        EXPECT_EQ(output.exit_status, 0) << flag;
        EXPECT_NE(output.standard_output.find("Google-News-RSS fuer Tidenbrief"), std::string::npos);
        EXPECT_NE(output.standard_output.find("Feeds ohne GUI abrufen und Bericht erzeugen"), std::string::npos);
        EXPECT_NE(output.standard_output.find("--version"), std::string::npos);
        EXPECT_NE(output.standard_output.find("-h, --help"), std::string::npos);
    }
}

TEST(CommandLine, UnknownArgumentsAreUsageErrorsNamingTheArgument) {
    ProgramFolder program;
    auto before = program.files();
    // Covers unknown options, stray words, a value given to an option that takes none, and a
    // --fetch after "--", which no longer counts as an option there.
    for (auto arguments : std::vector<std::vector<std::string>>{
             {"--fetchx"}, {"datei.txt"}, {"--fetch", "extra"}, {"-x"}, {"--fetch=ja"}, {"-"}, {"--", "--fetch"}}) {
        auto output = program.run(arguments);
        EXPECT_EQ(output.exit_status, 2) << arguments.back();
        EXPECT_EQ(output.standard_output, "");
        EXPECT_TRUE(output.error_output.starts_with("Aufruf: tessholm_alert [-h] [--fetch] [--version]\n"))
            << output.error_output;
        // For --fetch=ja the message has to name at least the value, not the whole argument.
        EXPECT_NE(output.error_output.find(arguments.back() == "--fetch=ja" ? "ja" : arguments.back()),
                  std::string::npos)
            << output.error_output;
    }
    EXPECT_EQ(program.files(), before);
}

TEST(CommandLine, FetchWithoutFeedsEndsWithStatusTwo) {
    ProgramFolder program;
    tessholm::test::write_file(program.folder / "config.json", "{\"feed_urls\": []}");
    // Repeating the option, shortened or not, is no usage error; the run gets as far as the
    // missing feeds.
    for (auto arguments : std::vector<std::vector<std::string>>{{"--fetch"}, {"--fe", "--fetch"}}) {
        auto output = program.run(arguments);
        EXPECT_EQ(output.exit_status, 2);
        EXPECT_EQ(output.standard_output,
                  "Keine Feed-URL konfiguriert. Starte die GUI und trage eine Google-News-RSS-URL ein.\n");
    }
    // A configuration without feed_urls counts as one without feeds, whereas a missing config.json
    // makes the program try its default feed.
    tessholm::test::write_file(program.folder / "config.json", "{}");
    EXPECT_EQ(program.run({"--fetch"}).exit_status, 2);
}

TEST(CommandLine, FetchStopsWhenAStoredUpdateIsOverdue) {
    ProgramFolder program;
    tessholm::test::write_file(program.folder / "config.json", R"({
  "feed_urls": ["http://127.0.0.1:9/feed"],
  "update_target_version": "2027.01.01.1",
  "update_first_seen": "2020-01-01",
  "update_download_url": "https://example.org/neu"
})");
    auto before = program.files();
    auto output = program.run({"--fetch"});
    EXPECT_EQ(output.exit_status, 3);
    // The whole output is compared, so a feed that was tried would show here as an additional
    // line, and the file list below shows that neither store nor reports were written.
    EXPECT_EQ(output.standard_output, "Update 2027.01.01.1 erforderlich: https://example.org/neu\n");
    EXPECT_EQ(program.files(), before);
}

TEST(CommandLine, OutputIntoAPipeIsUtf8WithLineFeeds) {
    ProgramFolder program;
    // The argument is unknown on purpose, so that the program echoes its umlauts. The expected
    // bytes below are split after each escape because the following "f" and "b" are hex digits and
    // would be read as part of it.
    auto output = program.run({"Prüfung Übersicht.txt"});
    EXPECT_EQ(output.exit_status, 2);
    // Neither converted into a code page nor given CR LF line ends.
    EXPECT_NE(output.error_output.find("Pr\xC3\xBC"
                                       "fung \xC3\x9C"
                                       "bersicht.txt"),
              std::string::npos)
        << output.error_output;
    EXPECT_EQ(output.error_output.find('\r'), std::string::npos) << output.error_output;
    EXPECT_TRUE(output.error_output.ends_with("\n")) << output.error_output;
}
