// The host table (host_cases.txt) as its C++ drivers read it, and the
// letters the key cases are written in.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace host_table {

struct Step {
    std::string action;  // down, up, tap, blur, focus
    int frames;
};

struct Case {
    std::string kind;  // keys, frames, window, picture, close, pacing
    std::string name;
    std::vector<std::string> fields;                           // after the name, trimmed
    std::vector<Step> steps;                                   // keys and frames
    std::string seen;                                          // keys and frames
    std::vector<std::pair<std::string, std::string>> seen_on;  // HOST=SEEN
};

inline std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) parts.push_back(trim(part));
    return parts;
}

// Every case of the file; an empty list when it cannot be read.
inline std::vector<Case> read_cases(const std::string& path) {
    std::vector<Case> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (trim(line).empty() || trim(line)[0] == '#') continue;
        std::vector<std::string> fields = split(line, '|');
        Case c;
        std::istringstream head(fields[0]);
        head >> c.kind;
        std::getline(head, c.name);
        c.name = trim(c.name);
        c.fields.assign(fields.begin() + 1, fields.end());
        if ((c.kind == "keys" || c.kind == "frames") && c.fields.size() >= 2) {
            for (const std::string& step : split(c.fields[0], ';')) {
                std::istringstream words(step);
                Step s{"", 0};
                words >> s.action >> s.frames;
                c.steps.push_back(s);
            }
            c.seen = c.fields[1];
            for (size_t i = 2; i < c.fields.size(); ++i) {
                const size_t eq = c.fields[i].find('=');
                if (eq != std::string::npos)
                    c.seen_on.push_back({c.fields[i].substr(0, eq), c.fields[i].substr(eq + 1)});
            }
        }
        cases.push_back(c);
    }
    return cases;
}

inline std::vector<Case> cases_of(const std::vector<Case>& all, const std::string& kind) {
    std::vector<Case> some;
    for (const Case& c : all)
        if (c.kind == kind) some.push_back(c);
    return some;
}

// What the case says a host sees.
inline std::string seen_on(const Case& c, const std::string& host) {
    for (const auto& [name, seen] : c.seen_on)
        if (name == host) return seen;
    return c.seen;
}

// A key state as its letter: u up, p pressed, h held, r released.
inline char letter(int32_t state) {
    switch (state) {
        case 1:
            return 'u';
        case 6:
            return 'p';
        case 4:
            return 'h';
        case 9:
            return 'r';
        default:
            return '?';
    }
}

// Each run of one letter written once.
inline std::string collapse(const std::string& letters) {
    std::string runs;
    for (char c : letters)
        if (runs.empty() || runs.back() != c) runs += c;
    return runs;
}

}  // namespace host_table
