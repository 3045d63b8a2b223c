// IP address literals as written in addresses.
#include "ip_address.h"

#include "tessholm/text/ascii.h"

#include <cstddef>
#include <vector>

namespace tessholm {

namespace {

// Empty pieces are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty piece.
// Both address checks refuse empty pieces, which is how they catch stray separators. The pieces
// are views into the caller's text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        const std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

bool is_ipv4_address(std::string_view text) {
    const auto numbers = split(text, '.');
    if (numbers.size() != 4) return false;
    for (auto number : numbers) {
        // At most three digits get through, so value stays at 999 or below and cannot overflow.
        if (number.empty() || number.size() > 3 || (number.size() > 1 && number.front() == '0')) return false;
        int value = 0;
        for (char c : number) {
            if (!is_ascii_digit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
    }
    return true;
}

bool is_ipv6_address(std::string_view text) {
    const std::size_t percent = text.find('%');
    if (percent != std::string_view::npos) {
        const std::string_view zone = text.substr(percent + 1);
        if (zone.empty() || zone.find('%') != std::string_view::npos) return false;
        text = text.substr(0, percent);
    }
    const std::size_t gap = text.find("::");
    // Searching from gap + 1 lets the matches overlap, so ":::" is refused as well as two separate
    // gaps.
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) return false;

    std::size_t group_count = 0;
    // Adds one side's groups to group_count. An empty side adds none, so "::" and "1::" pass.
    auto count_groups = [&](std::string_view side, bool may_end_in_ipv4) {
        if (side.empty()) return true;
        const auto groups = split(side, ':');
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const std::string_view group = groups[i];
            if (may_end_in_ipv4 && i + 1 == groups.size() && group.find('.') != std::string_view::npos) {
                if (!is_ipv4_address(group)) return false;
                group_count += 2;
                continue;
            }
            if (group.empty() || group.size() > 4) return false;
            for (char c : group) {
                if (!is_ascii_hex_digit(c)) return false;
            }
            ++group_count;
        }
        return true;
    };
    if (gap == std::string_view::npos) return count_groups(text, true) && group_count == 8;
    return count_groups(text.substr(0, gap), false) && count_groups(text.substr(gap + 2), true) && group_count < 8;
}

}  // namespace tessholm
