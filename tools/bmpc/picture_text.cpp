#include "picture_text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/io/input_file.h"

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

// A content line as the parser sees it: trailing spaces, tabs and
// carriage returns cut. false for a line that carries nothing (blank, or a
// ';' comment).
bool content_of(std::string* line) {
    while (!line->empty() && (line->back() == '\r' || line->back() == ' ' || line->back() == '\t'))
        line->pop_back();
    return !line->empty() && (*line)[0] != ';';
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

// Reads a picture a line at a time, failing at the first line that is
// wrong: nothing but the picture itself is kept, and a bitmap's pixels
// grow with its rows, so a header asking for many rows costs nothing
// until they come.
class Parser {
  public:
    // size_hint: how large the source is, where known (0 if not), for
    // the pixels to be held at once instead of growing.
    Parser(const std::string& name, Picture& out, std::string& error, uint64_t size_hint)
        : name_(name), out_(out), error_(error), size_hint_(size_hint) {
        for (int i = 0; i < 256; ++i) {
            char_index_[i] = -1;
            char_line_[i] = 0;
        }
        for (int& g : glyph_line_) g = 0;
    }

    // One line of the file (without its '\n'); false once the picture is
    // found wrong (error says where and why).
    bool feed(const Line& line);
    // After the last line.
    bool finish();

  private:
    bool fail(int line, const std::string& message) {
        error_ = name_ + ":" + std::to_string(line) + ": " + message;
        return false;
    }
    bool parse_header(const Line& line);
    bool parse_palette(const Line& line);
    bool check_palette(const Line& line);
    // Decodes one row of pixels into dst.
    bool parse_row(const Line& line, int expected_width, uint8_t* dst);
    bool bitmap_row(const Line& line);
    bool font_line(const Line& line);
    bool short_glyph(int at) {
        return fail(at, "glyph " + describe_char(uint8_t(code_)) + " has " + std::to_string(rows_) +
                            " rows, expected " + std::to_string(cell_h_));
    }

    std::string name_;
    Picture& out_;
    std::string& error_;
    uint64_t size_hint_;
    enum { HEADER, PALETTE, ROWS } stage_ = HEADER;
    int last_line_ = 0;  // the last line with content
    bool font_ = false;
    int cell_w_ = 0;
    int cell_h_ = 0;
    int rows_ = 0;         // rows of the bitmap, or of the glyph being read
    int code_ = -1;        // glyph being read, -1 before the first
    int char_index_[256];  // palette index per character, -1 if none
    int char_line_[256];   // line that defined the character
    int glyph_line_[256];  // line of each glyph's header, 0 if none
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

bool Parser::parse_row(const Line& line, int expected_width, uint8_t* dst) {
    if (is_palette_line(line.text)) return fail(line.number, "palette line after the first row");
    if (int(line.text.size()) != expected_width)
        return fail(line.number, "row has " + std::to_string(line.text.size()) +
                                     " characters, expected " + std::to_string(expected_width));
    for (int x = 0; x < expected_width; ++x) {
        const unsigned char c = uint8_t(line.text[size_t(x)]);
        if (char_index_[c] < 0)
            return fail(line.number, "unknown character " + describe_char(c) + " at column " +
                                         std::to_string(x + 1));
        dst[x] = uint8_t(char_index_[c]);
    }
    return true;
}

bool Parser::bitmap_row(const Line& line) {
    if (rows_ == out_.height)
        return fail(line.number,
                    "more than the " + std::to_string(out_.height) + " rows of the picture");
    // Checked before it is kept: a wrong row costs no memory.
    const size_t at = out_.indices.size();
    out_.indices.resize(at + size_t(out_.width));
    if (!parse_row(line, out_.width, &out_.indices[at])) return false;
    ++rows_;
    return true;
}

bool Parser::font_line(const Line& line) {
    if (line.text.compare(0, 5, "glyph") == 0) {
        if (code_ >= 0 && rows_ != cell_h_) return short_glyph(line.number);
        int next = 0;
        if (!parse_glyph_code(line.text, next))
            return fail(line.number, "expected 'glyph 'C'' or 'glyph 0xNN' (code 0..255)");
        if (glyph_line_[next])
            return fail(line.number, "duplicate glyph " + describe_char(uint8_t(next)) +
                                         " (first at line " + std::to_string(glyph_line_[next]) +
                                         ")");
        glyph_line_[next] = line.number;
        code_ = next;
        rows_ = 0;
        return true;
    }
    if (code_ < 0) return fail(line.number, "row before the first 'glyph' line");
    if (rows_ == cell_h_)
        return fail(line.number, "glyph " + describe_char(uint8_t(code_)) + " has more than " +
                                     std::to_string(cell_h_) + " rows");
    const int x0 = (code_ & 15) * cell_w_;
    const int y = (code_ >> 4) * cell_h_ + rows_;
    if (!parse_row(line, cell_w_, &out_.indices[size_t(y) * size_t(out_.width) + size_t(x0)]))
        return false;
    ++rows_;
    return true;
}

bool Parser::feed(const Line& line) {
    last_line_ = line.number;
    switch (stage_) {
        case HEADER:
            stage_ = PALETTE;
            return parse_header(line);
        case PALETTE:
            if (is_palette_line(line.text)) return parse_palette(line);
            if (!check_palette(line)) return false;
            stage_ = ROWS;
            // A sheet is small whatever its glyphs: all of it at once.
            if (font_) out_.indices.assign(size_t(out_.width) * size_t(out_.height), 0);
            // A plain picture's pixels are characters of its source: never
            // more of them than the source has.
            else
                out_.indices.reserve(size_t(
                    std::min<uint64_t>(uint64_t(out_.width) * uint64_t(out_.height), size_hint_)));
            break;
        case ROWS:
            break;
    }
    return font_ ? font_line(line) : bitmap_row(line);
}

bool Parser::finish() {
    if (stage_ == HEADER) return fail(1, "empty file: expected 'bitmap' or 'font' header");
    // Missing rows are reported at the last line that has content.
    if (stage_ == PALETTE) {
        if (!check_palette(Line{last_line_, ""})) return false;
        if (font_) out_.indices.assign(size_t(out_.width) * size_t(out_.height), 0);
    }
    if (font_) return code_ < 0 || rows_ == cell_h_ || short_glyph(last_line_);
    if (rows_ != out_.height)
        return fail(last_line_, "picture has " + std::to_string(rows_) + " rows, expected " +
                                    std::to_string(out_.height));
    return true;
}

// The longest line of content a picture has: a row of the widest bitmap,
// with room for trailing spaces. A comment may be longer.
constexpr size_t MAX_LINE = size_t(MAX_SIDE) + 4096;

struct FileParse {
    Parser* parser;
    std::string* error;
    const std::string* name;
    bool ok = true;
};

bool file_line(const InputLine& in, void* context) {
    FileParse& f = *static_cast<FileParse*>(context);
    const int number = in.number > 0x7FFFFFFF ? 0x7FFFFFFF : int(in.number);
    if (in.cut) {
        if (!in.text.empty() && in.text[0] == ';') return true;
        *f.error = *f.name + ":" + std::to_string(number) + ": line longer than " +
                   std::to_string(MAX_LINE) + " bytes";
        f.ok = false;
        return false;
    }
    Line line{number, in.text};
    if (!content_of(&line.text)) return true;
    f.ok = f.parser->feed(line);
    return f.ok;
}

}  // namespace

bool picture_parse(const std::string& text, const std::string& name, Picture& out,
                   std::string& error) {
    out = Picture{};
    Parser parser(name, out, error, text.size());
    size_t start = 0;
    int number = 1;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Line line{number, text.substr(start, end - start)};
        if (content_of(&line.text) && !parser.feed(line)) return false;
        if (end == text.size()) break;
        start = end + 1;
        ++number;
    }
    return parser.finish();
}

bool picture_parse_file(const std::string& path, uint64_t limit, const std::string& name,
                        Picture& out, std::string& error, std::string* read_why) {
    out = Picture{};
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(path, ec);
    Parser parser(name, out, error, ec ? 0 : size);
    FileParse f{&parser, &error, &name};
    if (!input_lines(path.c_str(), limit, MAX_LINE, file_line, &f, read_why)) return false;
    return f.ok && parser.finish();
}
