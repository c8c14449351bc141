// Text pictures: the readable source form of the game's 1-bit bitmaps.
//
// Two kinds of file, both one character per pixel:
//
//   bitmap WIDTH HEIGHT          a plain picture: HEIGHT rows of WIDTH
//   C = INDEX RRGGBB             characters follow, top row first
//   ...
//
//   font CELLW CELLH             a glyph sheet of 16 x 16 cells: blocks of
//   C = INDEX RRGGBB             "glyph 'A'" (or "glyph 0x41") followed by
//   glyph 'A'                    CELLH rows of CELLW characters; the glyph of
//   ...                          code c goes to cell row c >> 4, column c & 15;
//                                cells without a glyph hold index 0
//
// A bitmap's sides are 1 to 16384 and every pixel is a character of the
// file, so the bitmap (1 bit a pixel) is never much larger than its source;
// a glyph sheet's cells are 1 to 64 pixels a side, so a sheet is at most
// 1024 x 1024 pixels however short its source.
//
// Blank lines and lines starting with ';' are ignored everywhere. A palette
// line maps one printable character (not ';', '=' or a space) to a palette
// index (0 or 1) and its colour; every index needs a colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: one palette index per pixel, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    uint32_t palette[2] = {0, 0};  // 0x00RRGGBB
    std::vector<uint8_t> indices;  // width * height, row-major, top row first
};

// Parses the text of a picture file. On failure returns false and sets error
// to "NAME:LINE: message" (NAME is the file name given, used only for it).
bool picture_parse(const std::string& text, const std::string& name, Picture& out,
                   std::string& error);

// The same for a file read a line at a time (at most limit bytes), so that
// a wrong header fails at once and memory stays near the picture's own
// size. A line of content longer than any row is refused as it comes.
// false with *read_why set (error left empty) when the file cannot be read.
bool picture_parse_file(const std::string& path, uint64_t limit, const std::string& name,
                        Picture& out, std::string& error, std::string* read_why);
