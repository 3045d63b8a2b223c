// Our own sample news site about Tessholm (samples/site/): feeds in RSS 2.0,
// RSS 1.0 and Atom and their article pages, served by a loopback server.
#pragma once

#include "loopback_http_server.h"

#include <filesystem>
#include <string>

namespace tessholm::test {

// The folder with the sample feeds and pages in the source tree.
std::filesystem::path sample_site_folder();

// Serves every file of the site under its path, with "{{BASE}}" in the files
// replaced by the server's address. /weiter/inselmuseum redirects to the
// museum article; everything else is 404.
void serve_sample_site(LoopbackHttpServer& server);

// The sample feeds, as addresses on the server: Google News style RSS 2.0,
// Atom, RSS 1.0.
std::vector<std::string> sample_feed_urls(const LoopbackHttpServer& server);

}  // namespace tessholm::test
