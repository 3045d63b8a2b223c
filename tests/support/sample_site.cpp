/*
 * Publishes the files below the sample folder as routes on a loopback server. Each file is read
 * while the routes are set up, so later edits on disk do not show. The server's address has to be
 * known by then, because it is written into the text in place of the placeholder.
 */
#include "sample_site.h"

#include "temp_folder.h"

namespace tessholm::test {
namespace fs = std::filesystem;

namespace {

std::string content_type_of(const fs::path& file) {
    auto extension = file.extension().string();
    if (extension == ".xml") return "application/rss+xml";
    if (extension == ".rdf") return "application/rdf+xml";
    if (extension == ".atom") return "application/atom+xml";
    return "text/html; charset=utf-8";
}

std::string replace_all(std::string text, std::string_view placeholder, std::string_view value) {
    // The search resumes behind the inserted value, so a value that contains the placeholder is
    // not expanded again. The placeholder must not be empty, since an empty one matches at any
    // position.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

}  // namespace

fs::path sample_site_folder() { return fs::path(TESSHOLM_SOURCE_DIR) / "samples" / "site"; }

void serve_sample_site(LoopbackHttpServer& server) {
    std::string base = server.url("/");
    base.pop_back();
    const fs::path folder = sample_site_folder();
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // generic_string() separates with "/" on Windows too, so feeds/hallig.rdf becomes the
        // route "/feeds/hallig.rdf".
        std::string path = std::string("/").append(fs::relative(entry.path(), folder).generic_string());
        server.route(path, HttpResponse::ok(replace_all(read_file(entry.path()), "{{BASE}}", base),
                                            content_type_of(entry.path())));
    }
    server.route("/weiter/inselmuseum", HttpResponse::redirect(302, "/artikel/inselmuseum.html"));
}

std::vector<std::string> sample_feed_urls(const LoopbackHttpServer& server) {
    return {server.url("/feeds/google-news.xml"), server.url("/feeds/inselbote.atom"), server.url("/feeds/hallig.rdf")};
}

}  // namespace tessholm::test
