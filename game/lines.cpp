#include "game/lines.h"

#include <cstddef>
#include <cstdint>

namespace {

// A GlyphString from text: the sheet keeps each glyph in the cell of its
// character code, so the bytes are the characters followed by 0xFF.
template <size_t N>
struct Glyphs {
    uint8_t cells[N];
    constexpr Glyphs(const char (&text)[N]) : cells{} {
        for (size_t i = 0; i + 1 < N; ++i) cells[i] = static_cast<uint8_t>(text[i]);
        cells[N - 1] = GLYPH_END;
    }
};

constexpr Glyphs PROMPT_1("PRESS SPACE");
constexpr Glyphs PROMPT_2("TO RISE");
constexpr Glyphs HEADING_1("QUILLAR");
constexpr Glyphs HEADING_2("REACH HIGH");
constexpr Glyphs HEADING_3("PICK A HUE");
constexpr Glyphs MENU_GREEN("GREEN");
constexpr Glyphs MENU_BLUE("BLUE");
constexpr Glyphs MENU_YELLOW("YELLOW");
constexpr Glyphs HOUSE_1("BACK HOME");
constexpr Glyphs HOUSE_2("PRESS SPACE");
constexpr Glyphs ENDING("END");

template <size_t N>
constexpr size_t glyphs_in(const Glyphs<N>&) {
    return N - 1;
}
static_assert(glyphs_in(PROMPT_1) <= 12 && glyphs_in(PROMPT_2) <= 12);
static_assert(glyphs_in(HEADING_1) <= 12 && glyphs_in(HEADING_2) <= 12 &&
              glyphs_in(HEADING_3) <= 12);
static_assert(glyphs_in(MENU_GREEN) <= 8 && glyphs_in(MENU_BLUE) <= 8 &&
              glyphs_in(MENU_YELLOW) <= 8);
static_assert(glyphs_in(HOUSE_1) <= 12 && glyphs_in(HOUSE_2) <= 12);
static_assert(glyphs_in(ENDING) <= 3);

}  // namespace

const GlyphString LINE_PROMPT_1 = PROMPT_1.cells;
const GlyphString LINE_PROMPT_2 = PROMPT_2.cells;
const GlyphString LINE_HEADING_1 = HEADING_1.cells;
const GlyphString LINE_HEADING_2 = HEADING_2.cells;
const GlyphString LINE_HEADING_3 = HEADING_3.cells;
const GlyphString LINE_MENU[3] = {MENU_GREEN.cells, MENU_BLUE.cells, MENU_YELLOW.cells};
const GlyphString LINE_HOUSE_1 = HOUSE_1.cells;
const GlyphString LINE_HOUSE_2 = HOUSE_2.cells;
const GlyphString LINE_ENDING = ENDING.cells;
