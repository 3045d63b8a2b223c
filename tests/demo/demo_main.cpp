// A fetch run on a machine without internet: serves our sample news site on
// loopback, installs the program into a fresh demo folder, points its
// configuration at the sample feeds, runs "--fetch" and says where the report is.
#include "program_runner.h"
#include "sample_site.h"
#include "temp_folder.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;
using namespace tessholm::test;

int main(int argc, char** argv) {
    fs::path folder = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path("demo"));
    try {
        fs::remove_all(folder);
        fs::path executable = install_program(folder);

        LoopbackHttpServer server;
        serve_sample_site(server);
        std::string config = "{\n  \"feed_urls\": [";
        auto feeds = sample_feed_urls(server);
        for (std::size_t i = 0; i < feeds.size(); ++i) config += (i ? ", \"" : "\"") + feeds[i] + "\"";
        config += "]\n}";
        write_file(folder / "config.json", config);

        std::cout << "Beispiel-Server läuft auf " << server.url("/") << "\n"
                  << "Programmordner: " << folder.string() << "\n\n";
        auto output = run_program(executable, {"--fetch"});
        std::cout << output.standard_output << output.error_output;
        server.stop();
        if (output.exit_status != 0) {
            std::cerr << "Der Abruf endete mit Status " << output.exit_status << ".\n";
            return output.exit_status;
        }
        std::cout << "\nBericht zum Öffnen im Browser: " << (folder / "report.html").string() << "\n";
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "Die Vorführung ist fehlgeschlagen: " << failure.what() << "\n";
        return 1;
    }
}
