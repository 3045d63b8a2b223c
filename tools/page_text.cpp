// page_text FILE [CONTENT-TYPE]
//
// Prints, in UTF-8, the text the program keeps of the page in FILE (the raw
// bytes as a server sent them) under its default settings. CONTENT-TYPE is
// the header's value, for the charset it names.
#include "tessholm/files/file_reading.h"
#include "tessholm/intake/article_page.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "Aufruf: page_text DATEI [CONTENT-TYPE]\n";
        return 2;
    }
    try {
        // The name as the system hands it over, in its own encoding.
        const std::optional<std::string> bytes = tessholm::read_file_bytes(std::filesystem::path(argv[1]));
        if (!bytes) {
            std::cerr << "page_text: " << argv[1] << " kann nicht gelesen werden\n";
            return 1;
        }
        const tessholm::ArticleText article = tessholm::extract_article_text(*bytes, argc == 3 ? argv[2] : "");
        std::fwrite(article.text.data(), 1, article.text.size(), stdout);
        std::fputc('\n', stdout);
    } catch (const std::exception& failure) {
        std::cerr << "page_text: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
