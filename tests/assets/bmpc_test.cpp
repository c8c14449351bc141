// bmpc: the text picture parser, the 1-bit bitmap writer and the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap_file.h"
#include "picture_text.h"

namespace {

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// 10 x 2: a stride of 4 bytes, so each row carries two bytes of padding;
// distinct colour bytes show the blue, green, red order of the table.
const char* const TINY =
    "bitmap 10 2\n"
    "; a comment, and a blank line follow\n"
    "\n"
    "# = 0 102030\n"
    "o = 1 A0B0C0\n"
    "#o#oooooo#\n"
    "oo########\n";

TEST(BitmapEncode, TinyPictureMatchesHandBuiltFile) {
    Picture p;
    std::string error;
    ASSERT_TRUE(picture_parse(TINY, "tiny.txt", p, error)) << error;
    // clang-format off
    const std::vector<uint8_t> expected = {
        'B', 'M', 70, 0, 0, 0,  // file size 62 + 2 rows x 4
        0, 0, 0, 0,             // reserved
        62, 0, 0, 0,            // pixel data offset
        40, 0, 0, 0,            // info header size
        10, 0, 0, 0,            // width
        2, 0, 0, 0,             // height, positive: bottom row first
        1, 0,                   // planes
        1, 0,                   // bits per pixel
        0, 0, 0, 0,             // no compression
        8, 0, 0, 0,             // image size
        0x13, 0x0B, 0, 0,       // 2835 pixels per metre, across
        0x13, 0x0B, 0, 0,       // and down
        2, 0, 0, 0,             // colours used
        2, 0, 0, 0,             // colours important
        0x30, 0x20, 0x10, 0,    // entry 0: blue, green, red, reserved
        0xC0, 0xB0, 0xA0, 0,    // entry 1
        0xC0, 0x00, 0, 0,       // bottom row "oo########": 11000000 00......
        0x5F, 0x80, 0, 0,       // top row "#o#oooooo#": 01011111 10......
    };
    // clang-format on
    EXPECT_EQ(bitmap_encode(p), expected);
}

TEST(BitmapEncode, StrideRoundsRowsUpToWholeWords) {
    struct Case {
        int width;
        uint32_t stride;
    };
    const Case cases[] = {{1, 4},  {8, 4},   {32, 4},   {33, 8},
                          {64, 8}, {65, 12}, {128, 16}, {256, 32}};
    for (const Case& c : cases) EXPECT_EQ(bitmap_stride(c.width), c.stride) << c.width;
}

TEST(BitmapEncode, WideRowKeepsBitOrderAcrossBytesAndPadsWithZeros) {
    // 33 pixels: only the first and the last are index 1; the last one
    // starts the fifth byte and bytes 5..7 are padding.
    Picture p;
    p.width = 33;
    p.height = 1;
    p.palette[1] = 0xFFFFFF;
    p.indices.assign(33, 0);
    p.indices[0] = 1;
    p.indices[32] = 1;
    const std::vector<uint8_t> bytes = bitmap_encode(p);
    ASSERT_EQ(bytes.size(), 62u + 8u);
    const std::vector<uint8_t> row(bytes.begin() + 62, bytes.end());
    EXPECT_EQ(row, (std::vector<uint8_t>{0x80, 0, 0, 0, 0x80, 0, 0, 0}));
}

TEST(PictureParse, FontPlacesGlyphsAtTheirCodeCell) {
    // 2 x 2 cells make a 32 x 32 sheet; 'A' = 0x41 is cell row 4, column 1.
    const char* text =
        "font 2 2\n"
        ". = 0 000000\n"
        "# = 1 FFFFFF\n"
        "glyph 'A'\n"
        "#.\n"
        ".#\n"
        "glyph 0xFE\n"
        "##\n"
        "#.\n";
    Picture p;
    std::string error;
    ASSERT_TRUE(picture_parse(text, "f.txt", p, error)) << error;
    ASSERT_EQ(p.width, 32);
    ASSERT_EQ(p.height, 32);
    std::vector<uint8_t> expected(32 * 32, 0);
    auto at = [&](int x, int y) -> uint8_t& { return expected[size_t(y * 32 + x)]; };
    at(2, 8) = 1;  // 'A': (column 1, row 4) x 2
    at(3, 9) = 1;
    at(28, 30) = 1;  // 0xFE: (column 14, row 15) x 2
    at(29, 30) = 1;
    at(28, 31) = 1;
    EXPECT_EQ(p.indices, expected);
    EXPECT_EQ(p.palette[0], 0x000000u);
    EXPECT_EQ(p.palette[1], 0xFFFFFFu);
}

TEST(PictureParse, GlyphCodesInEveryNotation) {
    struct Case {
        const char* line;
        int cell;  // index of the set pixel in the 16 x 16 sheet of 1 x 1 cells
    };
    const Case cases[] = {{"glyph 'A'", 0x41}, {"glyph 0x41", 0x41}, {"glyph 65", 0x41},
                          {"glyph '''", 0x27}, {"glyph 0", 0},       {"glyph 0xff", 0xFF}};
    for (const Case& c : cases) {
        const std::string text =
            std::string("font 1 1\n. = 0 000000\n# = 1 FFFFFF\n") + c.line + "\n#\n";
        Picture p;
        std::string error;
        ASSERT_TRUE(picture_parse(text, "g.txt", p, error)) << c.line << ": " << error;
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(p.indices[size_t(i)], i == c.cell ? 1 : 0) << c.line << " cell " << i;
    }
}

TEST(PictureParse, CarriageReturnsAndTrailingSpacesAreIgnored) {
    Picture p;
    std::string error;
    ASSERT_TRUE(picture_parse("bitmap 2 1\r\n# = 0 000000\r\n. = 1 FFFFFF  \r\n#.  \r\n",
                              "crlf.txt", p, error))
        << error;
    EXPECT_EQ(p.indices, (std::vector<uint8_t>{0, 1}));
}

const char* const PALETTE = "# = 0 000000\n. = 1 FFFFFF\n";
const char* const FONT_HEAD = "font 2 2\n. = 0 000000\n# = 1 FFFFFF\n";

struct ErrorCase {
    const char* name;
    std::string text;
    const char* where;    // "file:line:" the message must start with
    const char* message;  // a phrase it must contain
};

TEST(PictureParse, ErrorsNameTheFileAndLine) {
    const std::string P = PALETTE;
    const std::string F = FONT_HEAD;
    const ErrorCase cases[] = {
        {"empty file", "", "e.txt:1:", "empty file"},
        {"bad header", "picture 2 2\n", "e.txt:1:", "bitmap WIDTH HEIGHT"},
        {"zero width", "bitmap 0 2\n", "e.txt:1:", "out of range"},
        // A header alone would otherwise make a 16384 x 16384 sheet.
        {"font cell past 64", "font 65 8\n", "e.txt:1:", "out of range 1..64"},
        {"font cell of 1024", "font 1024 1024\n# = 0 000000\n. = 1 FFFFFF\n",
         "e.txt:1:", "out of range 1..64"},
        {"bad palette line", "bitmap 2 1\n# = 0 00000\n", "e.txt:2:", "palette line"},
        {"colour with a prefix", "bitmap 2 1\n# = 0 0x1234\n", "e.txt:2:", "palette line"},
        {"signed index", "bitmap 2 1\n# = +0 000000\n", "e.txt:2:", "palette line"},
        {"palette index 2", "bitmap 2 1\n# = 2 000000\n", "e.txt:2:", "0 or 1"},
        {"character defined twice", "bitmap 2 1\n# = 0 000000\n# = 1 FFFFFF\n",
         "e.txt:3:", "already defined at line 2"},
        {"index with two colours", "bitmap 2 1\n# = 0 000000\no = 0 111111\n",
         "e.txt:3:", "another colour"},
        {"reserved character", "bitmap 2 1\n= = 0 000000\n", "e.txt:2:", "cannot stand"},
        {"index without colour", "bitmap 2 1\n# = 0 000000\n##\n",
         "e.txt:3:", "index 1 has no colour"},
        {"row too short", "bitmap 3 2\n" + P + "###\n##\n",
         "e.txt:5:", "row has 2 characters, expected 3"},
        {"row too long", "bitmap 3 1\n" + P + "####\n",
         "e.txt:4:", "row has 4 characters, expected 3"},
        {"unknown character", "bitmap 3 1\n" + P + "#x#\n",
         "e.txt:4:", "unknown character 'x' at column 2"},
        {"too few rows", "bitmap 2 3\n" + P + "##\n##\n", "e.txt:5:", "2 rows, expected 3"},
        {"too many rows", "bitmap 2 1\n" + P + "##\n\n##\n", "e.txt:6:", "more than the 1 rows"},
        {"palette after rows", "bitmap 2 2\n" + P + "##\n. = 1 FFFFFF\n",
         "e.txt:5:", "palette line after"},
        {"duplicate glyph", F + "glyph 'A'\n##\n##\nglyph 0x41\n##\n##\n",
         "e.txt:7:", "duplicate glyph 'A' (first at line 4)"},
        {"glyph too short", F + "glyph 'A'\n##\nglyph 'B'\n##\n##\n",
         "e.txt:6:", "glyph 'A' has 1 rows, expected 2"},
        {"last glyph too short", F + "glyph 'A'\n##\n",
         "e.txt:5:", "glyph 'A' has 1 rows, expected 2"},
        {"glyph too long", F + "glyph 'A'\n##\n##\n##\n", "e.txt:7:", "more than 2 rows"},
        {"glyph row too long", F + "glyph 'A'\n###\n##\n",
         "e.txt:5:", "row has 3 characters, expected 2"},
        {"glyph unknown character", F + "glyph 'A'\n#?\n##\n",
         "e.txt:5:", "unknown character '?' at column 2"},
        {"row before any glyph", F + "##\n", "e.txt:4:", "before the first 'glyph'"},
        {"glyph code too large", F + "glyph 256\n", "e.txt:4:", "code 0..255"},
        {"negative glyph code", F + "glyph -1\n", "e.txt:4:", "code 0..255"},
        {"unquoted glyph", F + "glyph A\n", "e.txt:4:", "code 0..255"},
    };
    for (const ErrorCase& c : cases) {
        Picture p;
        std::string error;
        EXPECT_FALSE(picture_parse(c.text, "e.txt", p, error)) << c.name;
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

// The command line: output identical to the library's, errors to stderr
// with a nonzero exit and no output file.
TEST(BmpcCommand, CompilesAndReportsErrors) {
    const std::string dir = testing::TempDir();
    const std::string good = dir + "bmpc_good.txt";
    const std::string bad = dir + "bmpc_bad.txt";
    const std::string out = dir + "bmpc_out.bmp";
    const std::string bad_out = dir + "bmpc_bad_out.bmp";
    const std::string log = dir + "bmpc_log.txt";
    write_text(good, TINY);
    write_text(bad, "bitmap 2 1\n# = 0 000000\n. = 1 FFFFFF\n#x\n");
    std::remove(out.c_str());
    std::remove(bad_out.c_str());

    ASSERT_EQ(std::system((std::string(BMPC_PATH) + " " + good + " " + out).c_str()), 0);
    Picture p;
    std::string error;
    ASSERT_TRUE(picture_parse(TINY, "tiny.txt", p, error));
    EXPECT_EQ(read_bytes(out), bitmap_encode(p));

    const int status =
        std::system((std::string(BMPC_PATH) + " " + bad + " " + bad_out + " 2>" + log).c_str());
    EXPECT_NE(status, 0);
    const std::vector<uint8_t> message = read_bytes(log);
    const std::string text(message.begin(), message.end());
    EXPECT_NE(text.find(bad + ":4: unknown character 'x'"), std::string::npos) << text;
    EXPECT_TRUE(read_bytes(bad_out).empty());

    EXPECT_NE(std::system((std::string(BMPC_PATH) + " " + good + " 2>" + log).c_str()), 0);
}

// Inputs that cannot be read and outputs that cannot be written: one line
// on stderr, exit 1, and the old output file as it was.
TEST(BmpcCommand, FailuresReportAndKeepTheTarget) {
    const std::string dir = testing::TempDir() + "bmpc_failures_" + std::to_string(::getpid());
    std::system(("rm -rf " + dir + " && mkdir -p " + dir + "/folder").c_str());
    const std::string good = dir + "/good.txt";
    write_text(good, TINY);
    const std::string kept = dir + "/kept.bmp";
    const std::string log = dir + "/log.txt";
    const struct {
        const char* name;
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"input is a folder", dir + "/folder " + kept, 1, "Is a directory"},
        {"input missing", dir + "/none.txt " + kept, 1, "No such file"},
        {"output is a folder", good + " " + dir + "/folder", 1, "Is a directory"},
        {"full disk", good + " /dev/full", 1, "No space left on device"},
        {"too many arguments", good + " " + kept + " extra", 2, "bmpc: unexpected argument extra"},
        {"one argument", good, 2, "bmpc: too few arguments"},
        {"an unknown option", "--bits 4 " + good + " " + kept, 2, "bmpc: unknown option --bits"},
        {"the output is the source", kept + " " + kept, 2, "bmpc: the output is the source"},
        // The file names in a message are shown escaped.
        {"a name with a newline", "$'" + dir + "/no\\nne.txt' " + kept, 1, "no\\x0Ane.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(kept, "old");
        const int raw = std::system(
            ("bash -c \"" + std::string(BMPC_PATH) + " " + c.args + "\" 2>" + log).c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
        const std::vector<uint8_t> err = read_bytes(log);
        const std::string text(err.begin(), err.end());
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        const std::vector<uint8_t> old = read_bytes(kept);
        EXPECT_EQ(std::string(old.begin(), old.end()), "old");
    }
    EXPECT_EQ(std::system((std::string(BMPC_PATH) + " --help > " + log).c_str()), 0);
    const std::vector<uint8_t> usage = read_bytes(log);
    EXPECT_NE(std::string(usage.begin(), usage.end()).find("usage: bmpc"), std::string::npos);
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
