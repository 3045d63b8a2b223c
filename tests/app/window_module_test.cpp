// The window action of the real executable when its window module is missing
// or unusable: a plain German message, a failure status, no file touched.
#include "program_runner.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace tessholm::test;
namespace fs = std::filesystem;

TEST(WindowModule, AMissingOrDamagedModuleIsNamedAndTheProgramFails) {
    for (const bool damaged : {false, true}) {
        TempFolder folder;
        const fs::path executable = install_program(folder.path());
        const fs::path module = folder.path() / TESSHOLM_WINDOW_MODULE_FILE;
        ASSERT_TRUE(fs::exists(module)) << "the program folder carries the module";
        fs::remove(module);
        if (damaged) write_file(module, "kein Modul");
        write_file(folder.path() / "config.json", "{\"feed_urls\": []}");

        const auto output = run_program(executable, {});

        EXPECT_EQ(output.exit_status, 1) << damaged;
        EXPECT_EQ(output.standard_output, "");
        // The folder as the program sees it: absolute, links resolved.
        const auto path = fs::canonical(folder.path()).append(TESSHOLM_WINDOW_MODULE_FILE).u8string();
        EXPECT_EQ(output.error_output,
                  "Das Fenster kann nicht geöffnet werden: " + std::string(path.begin(), path.end()) +
                      " fehlt oder lässt sich nicht laden.\n")
            << damaged;
        EXPECT_EQ(tessholm::test::read_file(folder.path() / "config.json"), "{\"feed_urls\": []}");
    }
}
