// The built-in bitmap font. Each glyph is drawn below as rows of five
// columns, '#' for ink, rows separated by '|'; the first row drawn is cell
// row 1 and rows left out at the end are blank.
#include "model/KelFont.h"

#include <array>
#include <cstddef>

namespace kel {
namespace {

// Turns glyph drawings written as strings into bitmap rows while compiling, and looks the finished
// glyphs up by character code. The drawings pass a compile-time check first, then a parser turns
// each into row bits plus the range of rows that hold ink. The parser relies on that check and
// tests nothing itself. At run time only the lookup is left: it indexes the finished table, or
// falls back to the box glyph for codes outside the table.
constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
// Both ends count, so this is 126 - 32 + 1 = 95 entries.
constexpr int kGlyphCount = kLastPrintable - kFirstPrintable + 1;
// Five columns use bits 0..4 of a row, which leaves column 5 of the six-pixel cell blank as the
// gap to the next character.
constexpr int kArtColumns = 5;
// One less than the cell height because parsing starts at cell row 1: nine drawn rows fill cell
// rows 1..9.
constexpr int kArtRows = kFontCellHeight - 1;

// Order matters: the entry for a character sits at its code minus 32, so 'A' (65) is entry 33.
// Entries swapped by mistake would still pass the check below. A missing one would leave a null
// pointer at the end, which the check cannot read while compiling, so the build stops.
constexpr const char* kArt[kGlyphCount] = {
    "",                                                       // ' '
    "  #  |  #  |  #  |  #  |  #  |     |  #  ",              // '!'
    " # # | # # ",                                            // '"'
    " # # | # # |#####| # # |#####| # # | # # ",              // '#'
    "  #  | ####|# #  | ### |  # #|#### |  #  ",              // '$'
    "##   |##  #|   # |  #  | #   |#  ##|   ##",              // '%'
    " ##  |#  # |# #  | #   |# # #|#  # | ## #",              // '&'
    "  #  |  #  | #   ",                                      // '\''
    "   # |  #  | #   | #   | #   |  #  |   # ",              // '('
    " #   |  #  |   # |   # |   # |  #  | #   ",              // ')'
    "     |  #  |# # #| ### |# # #|  #  ",                    // '*'
    "     |  #  |  #  |#####|  #  |  #  ",                    // '+'
    "     |     |     |     |     |  ## |  ## |   # |  #  ",  // ','
    "     |     |     |#####",                                // '-'
    "     |     |     |     |     | ##  | ##  ",              // '.'
    "     |    #|   # |  #  | #   |#    ",                    // '/'
    " ### |#   #|#  ##|# # #|##  #|#   #| ### ",              // '0'
    "  #  | ##  |  #  |  #  |  #  |  #  | ### ",              // '1'
    " ### |#   #|    #|   # |  #  | #   |#####",              // '2'
    "#####|   # |  #  |   # |    #|#   #| ### ",              // '3'
    "   # |  ## | # # |#  # |#####|   # |   # ",              // '4'
    "#####|#    |#### |    #|    #|#   #| ### ",              // '5'
    "  ## | #   |#    |#### |#   #|#   #| ### ",              // '6'
    "#####|    #|   # |  #  | #   | #   | #   ",              // '7'
    " ### |#   #|#   #| ### |#   #|#   #| ### ",              // '8'
    " ### |#   #|#   #| ####|    #|   # | ##  ",              // '9'
    "     |     | ##  | ##  |     | ##  | ##  ",              // ':'
    "     |     | ##  | ##  |     | ##  | ##  |  #  | #   ",  // ';'
    "   # |  #  | #   |#    | #   |  #  |   # ",              // '<'
    "     |     |#####|     |#####",                          // '='
    " #   |  #  |   # |    #|   # |  #  | #   ",              // '>'
    " ### |#   #|    #|   # |  #  |     |  #  ",              // '?'
    " ### |#   #|    #| ## #|# # #|# # #| ### ",              // '@'
    " ### |#   #|#   #|#####|#   #|#   #|#   #",              // 'A'
    "#### |#   #|#   #|#### |#   #|#   #|#### ",              // 'B'
    " ### |#   #|#    |#    |#    |#   #| ### ",              // 'C'
    "###  |#  # |#   #|#   #|#   #|#  # |###  ",              // 'D'
    "#####|#    |#    |#### |#    |#    |#####",              // 'E'
    "#####|#    |#    |#### |#    |#    |#    ",              // 'F'
    " ### |#   #|#    |# ###|#   #|#   #| ####",              // 'G'
    "#   #|#   #|#   #|#####|#   #|#   #|#   #",              // 'H'
    " ### |  #  |  #  |  #  |  #  |  #  | ### ",              // 'I'
    "  ###|   # |   # |   # |   # |#  # | ##  ",              // 'J'
    "#   #|#  # |# #  |##   |# #  |#  # |#   #",              // 'K'
    "#    |#    |#    |#    |#    |#    |#####",              // 'L'
    "#   #|## ##|# # #|# # #|#   #|#   #|#   #",              // 'M'
    "#   #|#   #|##  #|# # #|#  ##|#   #|#   #",              // 'N'
    " ### |#   #|#   #|#   #|#   #|#   #| ### ",              // 'O'
    "#### |#   #|#   #|#### |#    |#    |#    ",              // 'P'
    " ### |#   #|#   #|#   #|# # #|#  # | ## #",              // 'Q'
    "#### |#   #|#   #|#### |# #  |#  # |#   #",              // 'R'
    " ####|#    |#    | ### |    #|    #|#### ",              // 'S'
    "#####|  #  |  #  |  #  |  #  |  #  |  #  ",              // 'T'
    "#   #|#   #|#   #|#   #|#   #|#   #| ### ",              // 'U'
    "#   #|#   #|#   #|#   #|#   #| # # |  #  ",              // 'V'
    "#   #|#   #|#   #|# # #|# # #|# # #| # # ",              // 'W'
    "#   #|#   #| # # |  #  | # # |#   #|#   #",              // 'X'
    "#   #|#   #| # # |  #  |  #  |  #  |  #  ",              // 'Y'
    "#####|    #|   # |  #  | #   |#    |#####",              // 'Z'
    " ### | #   | #   | #   | #   | #   | ### ",              // '['
    "     |#    | #   |  #  |   # |    #",                    // '\\'
    " ### |   # |   # |   # |   # |   # | ### ",              // ']'
    "  #  | # # |#   #",                                      // '^'
    "     |     |     |     |     |     |     |     |#####",  // '_'
    " #   |  #  |   # ",                                      // '`'
    "     |     | ### |    #| ####|#   #| ####",              // 'a'
    "#    |#    |# ## |##  #|#   #|#   #|#### ",              // 'b'
    "     |     | ### |#    |#    |#   #| ### ",              // 'c'
    "    #|    #| ## #|#  ##|#   #|#   #| ####",              // 'd'
    "     |     | ### |#   #|#####|#    | ### ",              // 'e'
    "  ## | #  #| #   |###  | #   | #   | #   ",              // 'f'
    "     |     | ####|#   #|#   #|#   #| ####|    #| ### ",  // 'g'
    "#    |#    |# ## |##  #|#   #|#   #|#   #",              // 'h'
    "  #  |     | ##  |  #  |  #  |  #  | ### ",              // 'i'
    "   # |     |  ## |   # |   # |   # |   # |#  # | ##  ",  // 'j'
    "#    |#    |#  # |# #  |##   |# #  |#  # ",              // 'k'
    " ##  |  #  |  #  |  #  |  #  |  #  | ### ",              // 'l'
    "     |     |## # |# # #|# # #|#   #|#   #",              // 'm'
    "     |     |# ## |##  #|#   #|#   #|#   #",              // 'n'
    "     |     | ### |#   #|#   #|#   #| ### ",              // 'o'
    "     |     |#### |#   #|#   #|#   #|#### |#    |#    ",  // 'p'
    "     |     | ####|#   #|#   #|#   #| ####|    #|    #",  // 'q'
    "     |     |# ## |##  #|#    |#    |#    ",              // 'r'
    "     |     | ####|#    | ### |    #|#### ",              // 's'
    " #   | #   |###  | #   | #   | #  #|  ## ",              // 't'
    "     |     |#   #|#   #|#   #|#  ##| ## #",              // 'u'
    "     |     |#   #|#   #|#   #| # # |  #  ",              // 'v'
    "     |     |#   #|#   #|# # #|# # #| # # ",              // 'w'
    "     |     |#   #| # # |  #  | # # |#   #",              // 'x'
    "     |     |#   #|#   #|#   #|#   #| ####|    #| ### ",  // 'y'
    "     |     |#####|   # |  #  | #   |#####",              // 'z'
    "   ##|  #  |  #  |##   |  #  |  #  |   ##",              // '{'
    "  #  |  #  |  #  |  #  |  #  |  #  |  #  |  #  |  #  ",  // '|'
    "##   |  #  |  #  |   ##|  #  |  #  |##   ",              // '}'
    "     |     | #   |# # #|   # ",                          // '~'
};

// A small box for everything the font has no glyph for.
constexpr const char* kBoxArt = "     |#### |#  # |#  # |#  # |#  # |#### ";

// An art string is well formed when it has at most kArtRows rows of exactly
// kArtColumns characters, each a space or '#'.
constexpr bool ArtIsWellFormed(const char* art) {
    // Counts finished rows only; the row being read is counted when its '|' or the end of the
    // string is reached.
    int rows = 0;
    int column = 0;
    for (const char* p = art; *p != '\0'; ++p) {
        if (*p == '|') {
            // Catches short, long and empty rows alike, so a leading '|' or two in a row also
            // fail, with column still at 0.
            if (column != kArtColumns) return false;
            ++rows;
            column = 0;
            continue;
        }
        if (*p != ' ' && *p != '#') return false;
        ++column;
    }
    // The last row has no '|' after it and is closed here. The empty string reaches this point
    // with both counters at 0 and passes as a blank glyph.
    if (column != 0) {
        if (column != kArtColumns) return false;
        ++rows;
    } else if (rows != 0) {
        return false;  // a trailing '|'
    }
    // The '_' drawing uses the full height: eight separators plus the last row give 9. A tenth row
    // would be parsed into rows[10], past the end of the array.
    return rows <= kArtRows;
}

constexpr bool AllArtIsWellFormed() {
    for (const char* art : kArt) {
        if (!ArtIsWellFormed(art)) return false;
    }
    // The box is not part of the table, so it needs its own check.
    return ArtIsWellFormed(kBoxArt);
}
static_assert(AllArtIsWellFormed(), "every glyph is rows of five spaces or '#'");

// Expects a drawing that has passed the check: neither row nor column is tested against its limit
// here.
constexpr FontGlyph ParseArt(const char* art) {
    // Starting from zeros matters: ink is OR-ed in, rows that are not drawn stay blank, and
    // inkBottom 0 means no ink found yet.
    FontGlyph g{};
    int row = 1;  // cell row 0 stays blank
    int column = 0;
    for (const char* p = art; *p != '\0'; ++p) {
        if (*p == '|') {
            ++row;
            column = 0;
            continue;
        }
        // The leftmost column becomes the lowest bit, as FontGlyph::Ink reads it: "#    " gives 1,
        // "    #" gives 16 and "#####" gives 31.
        if (*p == '#') g.rows[row] = static_cast<std::uint8_t>(g.rows[row] | (1u << column));
        // Spaces advance the column too; they only set no bit.
        ++column;
    }
    // Finds the ink range from top to bottom. For '-' only row 4 has ink, giving inkTop 4 and
    // inkBottom 5. For '!' the range is 1 to 8 and includes the blank row 6 above the dot.
    for (int r = 0; r < kFontCellHeight; ++r) {
        if (g.rows[r] == 0) continue;
        // True only at the first inked row, since inkBottom is at least 1 from then on.
        if (g.inkBottom == 0) g.inkTop = static_cast<std::uint8_t>(r);
        // Moves on with each inked row, so the last one decides; one past it, as the range is
        // half-open.
        g.inkBottom = static_cast<std::uint8_t>(r + 1);
    }
    return g;
}

constexpr std::array<FontGlyph, kGlyphCount> ParseAll() {
    std::array<FontGlyph, kGlyphCount> glyphs{};
    // Keeps the order of the drawings, so the index stays the character code minus 32.
    for (std::size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = ParseArt(kArt[i]);
    return glyphs;
}

// Computed while compiling, so the glyphs are ready before any code runs and references to them
// stay valid for the whole program.
constexpr std::array<FontGlyph, kGlyphCount> kGlyphs = ParseAll();
constexpr FontGlyph kBox = ParseArt(kBoxArt);

}  // namespace

// The unsigned parameter puts bytes from 128 up above the range instead of below zero, so they get
// the box, as do 0..31 and 127.
const FontGlyph& GlyphOf(unsigned char ch) {
    if (ch < kFirstPrintable || ch > kLastPrintable) return kBox;
    // The range test must come first: code 10 would give -22, which becomes a huge index as
    // size_t.
    return kGlyphs[static_cast<std::size_t>(ch - kFirstPrintable)];
}

}  // namespace kel
