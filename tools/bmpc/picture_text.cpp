#include "picture_text.h"

#include <cstdio>

namespace {

constexpr int MAX_SIDE = 16384;
constexpr int SHEET_CELLS = 16;  // a font sheet is 16 x 16 cells
// A glyph cell's largest side: a sheet's cells without a glyph are filled
// in, so its header alone sets its size, and this keeps any sheet within
// 1024 x 1024 pixels (a 128 KiB bitmap).
constexpr int MAX_CELL = 64;

struct Line {
    int number;  // 1-based line in the file
    std::string text;
};

// The lines that carry content: blank lines and ';' comments dropped,
// trailing spaces, tabs and carriage returns cut.
std::vector<Line> content_lines(const std::string& text) {
    std::vector<Line> lines;
    size_t start = 0;
    int number = 1;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty() && line[0] != ';') lines.push_back({number, line});
        if (end == text.size()) break;
        start = end + 1;
        ++number;
    }
    return lines;
}

std::string describe_char(unsigned char c) {
    char buf[16];
    if (c >= 33 && c <= 126)
        std::snprintf(buf, sizeof buf, "'%c'", c);
    else
        std::snprintf(buf, sizeof buf, "0x%02X", c);
    return buf;
}

// Splits a keyword line into its words.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// A whole word of decimal or hexadecimal digits (no sign, no prefix), up to 0xFFFFFF.
bool parse_int(const std::string& word, int base, int& value) {
    if (word.empty() || word.size() > 8) return false;
    long v = 0;
    for (char ch : word) {
        int digit = -1;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        if (digit < 0) return false;
        v = v * base + digit;
    }
    if (v > 0xFFFFFF) return false;
    value = int(v);
    return true;
}

bool is_palette_line(const std::string& line) { return line.size() >= 2 && line[1] == ' '; }

bool valid_pixel_char(unsigned char c) { return c >= 33 && c <= 126 && c != ';' && c != '='; }

// "glyph 'A'", "glyph 0x41" or "glyph 65".
bool parse_glyph_code(const std::string& line, int& code) {
    const std::string prefix = "glyph ";
    if (line.compare(0, prefix.size(), prefix) != 0) return false;
    std::string arg = line.substr(prefix.size());
    while (!arg.empty() && arg[0] == ' ') arg.erase(0, 1);
    if (arg.size() == 3 && arg[0] == '\'' && arg[2] == '\'') {
        code = uint8_t(arg[1]);
        return true;
    }
    if (arg.size() > 2 && arg[0] == '0' && (arg[1] == 'x' || arg[1] == 'X'))
        return parse_int(arg.substr(2), 16, code) && code <= 255;
    return parse_int(arg, 10, code) && code <= 255;
}

class Parser {
   public:
    Parser(const std::string& name, Picture& out, std::string& error)
        : name_(name), out_(out), error_(error) {}

    bool run(const std::string& text);

   private:
    bool fail(int line, const std::string& message) {
        error_ = name_ + ":" + std::to_string(line) + ": " + message;
        return false;
    }
    bool parse_header(const Line& line);
    bool parse_palette(const Line& line);
    bool check_palette(const Line& line);
    // Decodes one row of pixels into the picture at (x0, y).
    bool parse_row(const Line& line, int expected_width, int x0, int y);
    bool run_bitmap(const std::vector<Line>& lines, size_t first, int last_line);
    bool run_font(const std::vector<Line>& lines, size_t first, int last_line);

    std::string name_;
    Picture& out_;
    std::string& error_;
    bool font_ = false;
    int cell_w_ = 0;
    int cell_h_ = 0;
    int char_index_[256];  // palette index per character, -1 if none
    int char_line_[256];   // line that defined the character
    bool index_has_color_[2] = {false, false};
};

bool Parser::parse_header(const Line& line) {
    std::vector<std::string> w = words_of(line.text);
    int a = 0, b = 0;
    if (w.size() != 3 || (w[0] != "bitmap" && w[0] != "font") || !parse_int(w[1], 10, a) ||
        !parse_int(w[2], 10, b))
        return fail(line.number, "expected 'bitmap WIDTH HEIGHT' or 'font CELLW CELLH'");
    font_ = w[0] == "font";
    const int limit = font_ ? MAX_CELL : MAX_SIDE;
    if (a < 1 || b < 1 || a > limit || b > limit)
        return fail(line.number, "size out of range 1.." + std::to_string(limit));
    if (font_) {
        cell_w_ = a;
        cell_h_ = b;
        out_.width = a * SHEET_CELLS;
        out_.height = b * SHEET_CELLS;
    } else {
        out_.width = a;
        out_.height = b;
    }
    return true;
}

bool Parser::parse_palette(const Line& line) {
    const unsigned char c = uint8_t(line.text[0]);
    std::vector<std::string> w = words_of(line.text.substr(1));
    int index = 0, color = 0;
    if (w.size() != 3 || w[0] != "=" || !parse_int(w[1], 10, index) || w[2].size() != 6 ||
        !parse_int(w[2], 16, color))
        return fail(line.number, "expected palette line 'C = INDEX RRGGBB'");
    if (!valid_pixel_char(c))
        return fail(line.number, "character " + describe_char(c) + " cannot stand for a pixel");
    if (index > 1) return fail(line.number, "palette index must be 0 or 1 in a 1-bit picture");
    if (char_index_[c] >= 0)
        return fail(line.number, "character " + describe_char(c) + " already defined at line " +
                                     std::to_string(char_line_[c]));
    if (index_has_color_[index] && out_.palette[index] != uint32_t(color))
        return fail(line.number,
                    "palette index " + std::to_string(index) + " already has another colour");
    char_index_[c] = index;
    char_line_[c] = line.number;
    index_has_color_[index] = true;
    out_.palette[index] = uint32_t(color);
    return true;
}

bool Parser::check_palette(const Line& line) {
    for (int i = 0; i < 2; ++i)
        if (!index_has_color_[i])
            return fail(line.number, "palette index " + std::to_string(i) + " has no colour");
    return true;
}

bool Parser::parse_row(const Line& line, int expected_width, int x0, int y) {
    if (is_palette_line(line.text)) return fail(line.number, "palette line after the first row");
    if (int(line.text.size()) != expected_width)
        return fail(line.number, "row has " + std::to_string(line.text.size()) +
                                     " characters, expected " + std::to_string(expected_width));
    uint8_t* dst = &out_.indices[size_t(y) * size_t(out_.width) + size_t(x0)];
    for (int x = 0; x < expected_width; ++x) {
        const unsigned char c = uint8_t(line.text[size_t(x)]);
        if (char_index_[c] < 0)
            return fail(line.number, "unknown character " + describe_char(c) + " at column " +
                                         std::to_string(x + 1));
        dst[x] = uint8_t(char_index_[c]);
    }
    return true;
}

bool Parser::run_bitmap(const std::vector<Line>& lines, size_t first, int last_line) {
    int rows = 0;
    for (size_t i = first; i < lines.size(); ++i) {
        if (rows == out_.height)
            return fail(lines[i].number,
                        "more than the " + std::to_string(out_.height) + " rows of the picture");
        if (!parse_row(lines[i], out_.width, 0, rows)) return false;
        ++rows;
    }
    if (rows != out_.height)
        return fail(last_line, "picture has " + std::to_string(rows) + " rows, expected " +
                                   std::to_string(out_.height));
    return true;
}

bool Parser::run_font(const std::vector<Line>& lines, size_t first, int last_line) {
    int glyph_line[256];
    for (int& g : glyph_line) g = 0;
    int code = -1;  // glyph being read, -1 before the first
    int rows = 0;
    auto short_glyph = [&](int at) {
        return fail(at, "glyph " + describe_char(uint8_t(code)) + " has " + std::to_string(rows) +
                            " rows, expected " + std::to_string(cell_h_));
    };
    for (size_t i = first; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.text.compare(0, 5, "glyph") == 0) {
            if (code >= 0 && rows != cell_h_) return short_glyph(line.number);
            int next = 0;
            if (!parse_glyph_code(line.text, next))
                return fail(line.number, "expected 'glyph 'C'' or 'glyph 0xNN' (code 0..255)");
            if (glyph_line[next])
                return fail(line.number, "duplicate glyph " + describe_char(uint8_t(next)) +
                                             " (first at line " + std::to_string(glyph_line[next]) +
                                             ")");
            glyph_line[next] = line.number;
            code = next;
            rows = 0;
            continue;
        }
        if (code < 0) return fail(line.number, "row before the first 'glyph' line");
        if (rows == cell_h_)
            return fail(line.number, "glyph " + describe_char(uint8_t(code)) + " has more than " +
                                         std::to_string(cell_h_) + " rows");
        const int x0 = (code & 15) * cell_w_;
        const int y = (code >> 4) * cell_h_ + rows;
        if (!parse_row(line, cell_w_, x0, y)) return false;
        ++rows;
    }
    if (code >= 0 && rows != cell_h_) return short_glyph(last_line);
    return true;
}

bool Parser::run(const std::string& text) {
    for (int i = 0; i < 256; ++i) {
        char_index_[i] = -1;
        char_line_[i] = 0;
    }
    const std::vector<Line> lines = content_lines(text);
    if (lines.empty()) return fail(1, "empty file: expected 'bitmap' or 'font' header");
    // Missing rows are reported at the last line that has content.
    const int last_line = lines.back().number;
    if (!parse_header(lines[0])) return false;
    size_t i = 1;
    while (i < lines.size() && is_palette_line(lines[i].text))
        if (!parse_palette(lines[i++])) return false;
    if (!check_palette(i < lines.size() ? lines[i] : lines.back())) return false;
    // A bitmap short of rows is refused before its pixels are allocated (a
    // header alone may ask for 16384 x 16384 of them).
    const size_t rows = lines.size() - i;
    if (!font_ && rows < size_t(out_.height))
        return fail(last_line, "picture has " + std::to_string(rows) + " rows, expected " +
                                   std::to_string(out_.height));
    out_.indices.assign(size_t(out_.width) * size_t(out_.height), 0);
    return font_ ? run_font(lines, i, last_line) : run_bitmap(lines, i, last_line);
}

}  // namespace

bool picture_parse(const std::string& text, const std::string& name, Picture& out,
                   std::string& error) {
    out = Picture{};
    Parser parser(name, out, error);
    return parser.run(text);
}
