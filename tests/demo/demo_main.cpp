// A fetch run on a machine without internet: serves our sample news site on
// loopback, installs the program into a fresh demo folder, points its
// configuration at the sample feeds, runs "--fetch" and says where the report is.
//
// With "--window <folder>" it installs the program into the fresh folder the
// same way and opens the window there instead, serving the site until the
// window closes. With "--serve <file>" it only serves the site: it writes a
// config.json for the sample feeds to <file> and serves until its standard
// input ends, so that other programs (the Windows build under Wine) can fetch
// from it.
#include "program_runner.h"
#include "sample_site.h"
#include "temp_folder.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;
using namespace tessholm::test;

namespace {

std::string sample_config(const LoopbackHttpServer& server) {
    std::string config = "{\n  \"feed_urls\": [";
    auto feeds = sample_feed_urls(server);
    for (std::size_t i = 0; i < feeds.size(); ++i) config += (i ? ", \"" : "\"") + feeds[i] + "\"";
    return config + "]\n}";
}

int serve(const fs::path& config_file) {
    LoopbackHttpServer server;
    serve_sample_site(server);
    // Written beside and renamed, so that a reader never sees half a file.
    fs::path partial = config_file;
    partial += ".partial";
    write_file(partial, sample_config(server));
    fs::rename(partial, config_file);
    std::cout << "Beispiel-Server läuft auf " << server.url("/") << " (bis die Eingabe endet)" << std::endl;
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    server.stop();
    return 0;
}

// A fresh program folder whose configuration names the sample feeds on the server.
fs::path prepare_folder(const fs::path& folder, const LoopbackHttpServer& server) {
    fs::remove_all(folder);
    fs::path executable = install_program(folder);
    write_file(folder / "config.json", sample_config(server));
    std::cout << "Beispiel-Server läuft auf " << server.url("/") << "\n"
              << "Programmordner: " << folder.string() << "\n\n";
    return executable;
}

int open_window_in(const fs::path& folder) {
    LoopbackHttpServer server;
    serve_sample_site(server);
    fs::path executable = prepare_folder(folder, server);
    std::cout << "Das Fenster ist offen: „Abrufen und bewerten“ liest die Beispiel-Feeds.\n"
              << "Der Beispiel-Server läuft, bis das Fenster geschlossen wird." << std::endl;
    constexpr int A_WORKING_DAY_SECONDS = 12 * 60 * 60;  // the window stays as long as the reader wants
    auto output = run_program(executable, {}, A_WORKING_DAY_SECONDS);
    std::cout << output.standard_output << output.error_output;
    server.stop();
    return output.exit_status;
}

int fetch_into(const fs::path& folder) {
    LoopbackHttpServer server;
    serve_sample_site(server);
    fs::path executable = prepare_folder(folder, server);
    auto output = run_program(executable, {"--fetch"});
    std::cout << output.standard_output << output.error_output;
    server.stop();
    if (output.exit_status != 0) {
        std::cerr << "Der Abruf endete mit Status " << output.exit_status << ".\n";
        return output.exit_status;
    }
    std::cout << "\nBericht zum Öffnen im Browser: " << (folder / "report.html").string() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string first = argc > 1 ? argv[1] : "";
        if (first == "--serve") {
            if (argc != 3) {
                std::cerr << "Aufruf: tessholm_demo --serve <config-datei>\n";
                return 2;
            }
            return serve(fs::absolute(argv[2]));
        }
        if (first == "--window") {
            return open_window_in(fs::absolute(argc > 2 ? fs::path(argv[2]) : fs::path("demo")));
        }
        return fetch_into(fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path("demo")));
    } catch (const std::exception& failure) {
        std::cerr << "Die Vorführung ist fehlgeschlagen: " << failure.what() << "\n";
        return 1;
    }
}
