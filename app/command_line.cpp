/*
 * Turns the program's arguments into a single Command, resolving long options through a small
 * table and reporting bad input as a usage_error with a German message rather than as an
 * exception. Help, version, an ambiguous prefix and a value after "=" end the parse at once, while
 * unknown arguments are gathered and reported together after the last one. So "x --help" still
 * gives the help, but "x --fetch" gives the error.
 */
#include "command_line.h"

#include <array>

namespace tessholm {

namespace {

struct LongOption {
    std::string_view name;
    CommandAction action;
};

constexpr std::array<LongOption, 3> LONG_OPTIONS = {{
    {"help", CommandAction::help},
    {"fetch", CommandAction::fetch},
    {"version", CommandAction::version},
}};

// The options whose name begins with the prefix; an exact name alone wins.
std::vector<LongOption> matching_options(std::string_view prefix) {
    std::vector<LongOption> matches;
    for (const auto& option : LONG_OPTIONS) {
        // Drops the partial matches gathered so far, so a name that also begins a longer one stays
        // reachable.
        if (option.name == prefix) return {option};
        if (option.name.starts_with(prefix)) matches.push_back(option);
    }
    return matches;
}

}  // namespace

Command parse_command_line(const std::vector<std::string>& arguments) {
    bool fetch = false;
    bool options_ended = false;
    std::vector<std::string> unknown;
    for (const auto& argument : arguments) {
        // No positional arguments exist, so a lone "-" and whatever follows "--" count as unknown.
        if (options_ended || argument == "-" || !argument.starts_with("-")) {
            unknown.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        if (argument == "-h") return {CommandAction::help, {}};
        if (!argument.starts_with("--")) {
            unknown.push_back(argument);
            continue;
        }
        std::string_view name = std::string_view(argument).substr(2);
        std::string_view value;
        bool has_value = false;
        // Splits at the first "=": "--fetch=a=b" gives the name fetch and the value a=b. has_value
        // is kept apart from value because "--fetch=" has an empty value and is still refused.
        if (auto equals = name.find('='); equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            has_value = true;
        }
        auto matches = matching_options(name);
        if (matches.empty()) {
            unknown.push_back(argument);
            continue;
        }
        // The three names start with different letters, so only an empty name gets here: "--=x"
        // matches all of them.
        if (matches.size() > 1) {
            std::string names;
            for (const auto& option : matches) names += (names.empty() ? "--" : ", --") + std::string(option.name);
            return {CommandAction::usage_error, "mehrdeutige Option: " + argument + " (möglich: " + names + ")"};
        }
        if (has_value)
            return {CommandAction::usage_error, "die Option --" + std::string(matches.front().name) +
                                                    " nimmt keinen Wert an: " + std::string(value)};
        switch (matches.front().action) {
            case CommandAction::help:
            case CommandAction::version: return {matches.front().action, {}};
            // A new action in LONG_OPTIONS needs its own case, or it counts as fetch.
            default: fetch = true;
        }
    }
    if (!unknown.empty()) {
        std::string list;
        for (const auto& argument : unknown) list += (list.empty() ? "" : " ") + argument;
        return {CommandAction::usage_error, "unbekannte Argumente: " + list};
    }
    return {fetch ? CommandAction::fetch : CommandAction::window, {}};
}

std::string usage_line(const std::string& program_name) {
    return "Aufruf: " + program_name + " [-h] [--fetch] [--version]";
}

std::string help_text(const std::string& program_name) {
    return usage_line(program_name) +
           "\n"
           "\n"
           "Google-News-RSS fuer Tidenbrief\n"
           "\n"
           "Optionen:\n"
           "  -h, --help  Diese Hilfe anzeigen und beenden\n"
           "  --fetch     Feeds ohne GUI abrufen und Bericht erzeugen\n"
           "  --version   Versionsnummer anzeigen und beenden\n";
}

}  // namespace tessholm
