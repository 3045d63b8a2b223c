/*
 * Walks the parsed JSON-LD of each script recursively, remembers the longest articleBody string in
 * one shared result, and cleans only that winner at the end.
 */
#include "embedded_article.h"

#include "tessholm/json/json.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"

namespace tessholm {
namespace {

void find_longest_body(const Json& value, std::string& longest) {
    if (value.is_array()) {
        for (const Json& element : value) find_longest_body(element, longest);
        return;
    }
    if (!value.is_object()) return;
    for (const auto& [key, member] : value.items()) {
        if (key == "articleBody" && member.is_string()) {
            const std::string& body = member.get_ref<const std::string&>();
            // Length is counted in bytes before cleaning; on a tie the first one found stays.
            if (body.size() > longest.size()) longest = body;
        } else {
            // An articleBody that is no string also lands here and is searched for nested ones.
            find_longest_body(member, longest);
        }
    }
}

}  // namespace

std::string embedded_article_body(const std::vector<std::string>& json_ld_scripts) {
    std::string longest;
    for (const std::string& script : json_ld_scripts) {
        const std::optional<Json> data = parse_json(trim_white_space(script));
        if (data) find_longest_body(*data, longest);
    }
    return clean_text(longest);
}

}  // namespace tessholm
