// The built-in text font of the drawing layer: a fixed-pitch bitmap font for
// printable ASCII (32..126). Every glyph lies in a 5 x 9 box of a 6 x 10
// cell: column 5 and row 0 stay blank, so neighbouring cells never touch.
// Capitals and digits stand on rows 1..7, lower case starts at row 3, and
// descenders use rows 8..9. Any other character shows a small box.
#pragma once

#include <cstdint>

namespace kel {

constexpr int kFontCellWidth = 6;
constexpr int kFontCellHeight = 10;
constexpr int kFontAscent = 8;  // rows 0..7 lie above the baseline
constexpr int kFontDescent = kFontCellHeight - kFontAscent;

// One character cell; bit c of rows[r] is set where column c of row r has ink.
// The rows inkTop <= r < inkBottom hold all of the ink (both 0 for a blank
// glyph), so that painting skips the empty rows above and below.
struct FontGlyph {
    std::uint8_t rows[kFontCellHeight];
    std::uint8_t inkTop;
    std::uint8_t inkBottom;

    bool Ink(int column, int row) const {
        if (column < 0 || column >= kFontCellWidth || row < 0 || row >= kFontCellHeight) return false;
        return (rows[row] >> column) & 1u;
    }
};

// The glyph of a character; characters outside 32..126 give the box glyph.
const FontGlyph& GlyphOf(unsigned char ch);

}  // namespace kel
