// Realistic sample data for the benchmarks: German island news.
#pragma once

#include "tessholm/records.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tessholm::bench {

// n records like those a year of fetch runs leaves in the store (about 1.3 kB
// of JSON each), newest first over one year: titles of 6 to 14 words told
// about stories of one to six articles each (so topics stay small), ~60
// publishers, summaries of three sentences, categories of title and summary.
std::vector<ArticleRecord> realistic_records(std::size_t n, unsigned seed = 42);

// The title of record index of realistic_records.
std::string realistic_title(std::size_t index, unsigned seed = 42);

// About `bytes` of German article prose.
std::string realistic_prose(std::size_t bytes, unsigned seed = 42);

// A fresh temporary folder for one benchmark, removed at its end.
struct BenchFolder {
    std::filesystem::path path;
    explicit BenchFolder(const std::string& name);
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
};

}  // namespace tessholm::bench
