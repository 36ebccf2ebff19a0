// Draws the sample page and writes its PAGE XML.
#include "SamplePage.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "kelhost/PageImage.h"
#include "kelhost/XmlText.h"

namespace kelsample {

namespace {

struct Rect {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};

struct Line {
    Rect box;
    std::string text;
};

// One top-level region of the page. An empty type leaves out the attribute, and lines stays empty
// for the separator, the table and the figure. The element pointer is not owned; string literals
// are put there.
struct Region {
    const char* element;
    std::string id;
    std::string type;  // TextRegion @type
    Rect box;
    std::vector<Line> lines;
};

// A word is picked by a random number modulo the length of this list, so adding or removing one
// changes the text of the whole page but not the size of any box.
constexpr const char* kWords[] = {
    "layout", "region", "page",   "scanned", "table",  "reading", "order", "line",
    "column", "figure", "text",   "frame",   "margin", "caption", "block", "image",
    "cells",  "ruled",  "editor", "host",    "record", "select",  "merge", "move",
};

// A fixed pseudo-random sequence, so every run draws the same page.
struct Lcg {
    std::uint32_t s = 12345;
    int Next(int n) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on each
        // platform.
        s = s * 1103515245u + 12345u;
        // The upper 16 bits are used because the low bits of such a generator repeat after few
        // steps. The result lies in 0 to n - 1 and n must be positive. From the start value 12345,
        // the first call gives 54236 % 70 = 56 for n = 70.
        return static_cast<int>((s >> 16) % static_cast<std::uint32_t>(n));
    }
};

// Lines of grey "words" filling a block: each line's box and its text.
std::vector<Line> TextLines(Lcg& rng, Rect block, int lineHeight, int pitch, bool lastShort) {
    std::vector<Line> lines;
    // A line is placed only if its full height fits. The first column's inner block runs from y
    // 212 to 520; with height 14 and pitch 28 it takes 11 lines, the last at 492.
    for (int y = block.y0; y + lineHeight <= block.y1; y += pitch) {
        const bool last = y + pitch + lineHeight > block.y1;
        // The last line of a paragraph ends at three fifths of the width: 100 + 500 * 3 / 5 = 400
        // in the first column.
        const int end = last && lastShort ? block.x0 + (block.x1 - block.x0) * 3 / 5 : block.x1;
        Line line{{block.x0, y, end, y + lineHeight}, {}};
        for (int words = 0, x = block.x0; x < end; ++words) {
            // The width only decides how many words the line gets; it is not stored. It must be
            // drawn before the word, since swapping the two calls would change all the text that
            // follows.
            const int w = std::min(end - x, 24 + rng.Next(70));
            if (!line.text.empty()) line.text += ' ';
            line.text += kWords[rng.Next(static_cast<int>(std::size(kWords)))];
            x += w + 12;
            (void)words;
        }
        lines.push_back(line);
    }
    return lines;
}

// The figure's outline: an octagon inside its box.
constexpr Rect kFigure{100, 930, 700, 1380};
// Shared by the outline and the inside test below, so the polygon in the XML and the drawn shape
// have the same corners.
constexpr int kCut = 40;
std::vector<std::pair<int, int>> FigureOutline() {
    const Rect& f = kFigure;
    return {{f.x0 + kCut, f.y0}, {f.x1 - kCut, f.y0}, {f.x1, f.y0 + kCut}, {f.x1, f.y1 - kCut},
            {f.x1 - kCut, f.y1}, {f.x0 + kCut, f.y1}, {f.x0, f.y1 - kCut}, {f.x0, f.y0 + kCut}};
}
// Unlike the other boxes, the far edges count as inside here. A corner is cut where the distances
// to the two nearest sides add up to less than 40: (110,940) gives 10 + 10 and is outside,
// (120,950) gives 20 + 20 and is inside.
bool InFigure(int x, int y) {
    const Rect& f = kFigure;
    if (x < f.x0 || x > f.x1 || y < f.y0 || y > f.y1) return false;
    const int dx = std::min(x - f.x0, f.x1 - x), dy = std::min(y - f.y0, f.y1 - y);
    return dx + dy >= kCut;
}

constexpr Rect kTable{100, 570, 1140, 870};
constexpr int kRows = 3, kCols = 4;
// Multiplying before dividing keeps the borders exact, at 100, 360, 620, 880 and 1140. An index
// equal to the number of columns gives the right edge of the table, which the last cell needs.
int ColX(int c) { return kTable.x0 + (kTable.x1 - kTable.x0) * c / kCols; }
int RowY(int r) { return kTable.y0 + (kTable.y1 - kTable.y0) * r / kRows; }

struct Cell {
    int row, col, rowSpan, colSpan;
    Rect box;
    Line line;
};

std::vector<Cell> TableCells(Lcg& rng) {
    std::vector<Cell> cells;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            // Skipped before any random number is drawn. The grid of 12 places therefore gives 11
            // cells.
            if (r == 0 && c == 1) continue;  // covered by the header's span
            const int span = r == 0 && c == 0 ? 2 : 1;
            Rect box{ColX(c), RowY(r), ColX(c + span), RowY(r + 1)};
            // The text is 60 to 179 pixels wide and starts 20 in, so it ends at most 199 into a
            // column of 260 and stays clear of the border.
            Rect text{box.x0 + 20, box.y0 + 42, box.x0 + 20 + 60 + rng.Next(120), box.y0 + 58};
            std::string word = kWords[rng.Next(static_cast<int>(std::size(kWords)))];
            cells.push_back(Cell{r, c, 1, span, box, Line{text, word}});
        }
    }
    return cells;
}

// The calls share one random sequence, so a region added or moved here changes the text of those
// after it and of the table cells. The order is also that of the elements in the XML.
std::vector<Region> Regions(Lcg& rng) {
    std::vector<Region> out;
    auto text = [&](std::string id, std::string type, Rect box, int h, int pitch, bool lastShort) {
        // The lines keep a small distance from the region's own box, so its polygon encloses them.
        Rect inner{box.x0 + 4, box.y0 + 6, box.x1 - 4, box.y1 - 4};
        out.push_back(Region{"TextRegion", std::move(id), std::move(type), box,
                             TextLines(rng, inner, h, pitch, lastShort)});
    };
    text("r_heading", "heading", Rect{96, 96, 744, 152}, 40, 60, false);
    out.push_back(Region{"SeparatorRegion", "r_separator", "", Rect{100, 176, 1140, 180}, {}});
    text("r_column1", "paragraph", Rect{96, 206, 604, 524}, 14, 28, true);
    text("r_column2", "paragraph", Rect{636, 206, 1144, 524}, 14, 28, true);
    out.push_back(Region{"TableRegion", "t_table", "", kTable, {}});
    out.push_back(Region{"ImageRegion", "r_figure", "", kFigure, {}});
    text("r_caption", "caption", Rect{96, 1392, 704, 1440}, 16, 30, false);
    text("r_column3", "paragraph", Rect{736, 926, 1144, 1444}, 14, 28, true);
    text("r_footer", "paragraph", Rect{96, 1496, 1144, 1604}, 14, 28, true);
    text("r_pageno", "page-number", Rect{596, 1656, 644, 1688}, 16, 30, false);
    return out;
}

// ---- the image ----------------------------------------------------------------

void Fill(PIX* pix, Rect r, l_uint32 grey) {
    // The far edges are exclusive, so the plain difference is the width and height in pixels.
    BOX* box = boxCreate(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    pixSetInRectArbitrary(pix, box, grey);
    boxDestroy(&box);
}

// The blocks follow the same width rule as the words of the text but come from another random
// sequence, so they do not match the words one by one. The last block is cut at the end of the
// line.
void DrawWords(PIX* pix, Lcg& rng, const Line& line, l_uint32 grey) {
    for (int x = line.box.x0; x < line.box.x1;) {
        const int w = std::min(line.box.x1 - x, 24 + rng.Next(70));
        Fill(pix, Rect{x, line.box.y0, x + w, line.box.y1}, grey);
        x += w + 12;
    }
}

void DrawFigure(PIX* pix) {
    const Rect& f = kFigure;
    // The loops include the far edges because InFigure counts them as inside.
    for (int y = f.y0; y <= f.y1; ++y) {
        for (int x = f.x0; x <= f.x1; ++x) {
            if (!InFigure(x, y)) continue;
            // Sky in bands, a sun, two hills.
            l_uint32 v = 200 + static_cast<l_uint32>((y - f.y0) / 40) * 4;
            const int sx = x - 560, sy = y - 1040;
            if (sx * sx + sy * sy < 50 * 50) v = 250;
            // Later assignments win, so this hill covers the sky and the next one covers this
            // hill. Its top is at x 300, y 1160, and it falls to nothing 260 pixels to either
            // side.
            if (y > 1380 - (220 - std::abs(x - 300) * 220 / 260)) v = 90;
            if (y > 1380 - (160 - std::abs(x - 560) * 160 / 200)) v = 60;
            // A pixel belongs to the black outline if a point 3 pixels away in one of four
            // directions is outside the figure.
            const bool edge = !InFigure(x - 3, y) || !InFigure(x + 3, y) || !InFigure(x, y - 3) ||
                              !InFigure(x, y + 3);
            pixSetPixel(pix, x, y, edge ? 0 : v);
        }
    }
}

PIX* DrawPage(const std::vector<Region>& regions, const std::vector<Cell>& cells) {
    PIX* pix = pixCreate(kPageWidth, kPageHeight, 8);
    pixSetAllArbitrary(pix, 255);
    // The drawing has its own start value, so it does not depend on how many numbers the text has
    // used up.
    Lcg rng{777};
    for (const Region& r : regions) {
        const l_uint32 grey = r.type == "heading" ? 40 : 120;
        for (const Line& line : r.lines) DrawWords(pix, rng, line, grey);
        // Made a string first, because comparing two character pointers would compare addresses.
        if (std::string(r.element) == "SeparatorRegion") Fill(pix, r.box, 0);
    }
    // The ruled table: outer frame and the cell borders.
    for (const Cell& c : cells) {
        // The border lines are 3 pixels thick and start on the cell's edge, reaching past its
        // right and bottom side. Neighbours draw their common line twice at the same place, and
        // the extra 3 at the ends close the corners.
        const Rect& b = c.box;
        Fill(pix, Rect{b.x0, b.y0, b.x1 + 3, b.y0 + 3}, 0);
        Fill(pix, Rect{b.x0, b.y1, b.x1 + 3, b.y1 + 3}, 0);
        Fill(pix, Rect{b.x0, b.y0, b.x0 + 3, b.y1 + 3}, 0);
        Fill(pix, Rect{b.x1, b.y0, b.x1 + 3, b.y1 + 3}, 0);
        DrawWords(pix, rng, c.line, c.row == 0 ? 40 : 120);
    }
    DrawFigure(pix);
    return pix;
}

// ---- the XML ------------------------------------------------------------------

std::string Points(Rect r) {
    // The corners run clockwise from the top left, so the table gives 100,570 1140,570 1140,870
    // 100,870.
    auto p = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
    return p(r.x0, r.y0) + " " + p(r.x1, r.y0) + " " + p(r.x1, r.y1) + " " + p(r.x0, r.y1);
}

void AddCoords(pugi::xml_node parent, const std::string& points) {
    kelhost::AppendIndented(parent, "Coords").append_attribute("points").set_value(points.c_str());
}

void AddLine(pugi::xml_node region, const std::string& id, const Line& line) {
    pugi::xml_node tl = kelhost::AppendIndented(region, "TextLine");
    tl.append_attribute("id").set_value(id.c_str());
    AddCoords(tl, Points(line.box));
    // The baseline lies 2 pixels above the lower edge of the line, at y 140 for the heading, whose
    // line reaches from 102 to 142.
    const std::string base = std::to_string(line.box.x0) + "," + std::to_string(line.box.y1 - 2) + " " +
                             std::to_string(line.box.x1) + "," + std::to_string(line.box.y1 - 2);
    kelhost::AppendIndented(tl, "Baseline").append_attribute("points").set_value(base.c_str());
    pugi::xml_node eq = kelhost::AppendIndented(tl, "TextEquiv");
    kelhost::SetText(kelhost::AppendIndented(eq, "Unicode"), line.text);
}

void AddRef(pugi::xml_node group, int index, const char* ref) {
    pugi::xml_node r = kelhost::AppendIndented(group, "RegionRefIndexed");
    r.append_attribute("index").set_value(index);
    r.append_attribute("regionRef").set_value(ref);
}

std::string BuildXml(const std::vector<Region>& regions, const std::vector<Cell>& cells) {
    const char* ns = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15";
    // The time stamps are constants, so the XML comes out the same in each run. Image name and
    // page size are written as plain text here and must be changed together with the constants
    // used for the drawing.
    const std::string skeleton =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<PcGts xmlns=\"") + ns +
        "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" + ns + " " + ns +
        "/pagecontent.xsd\">\n  <Metadata>\n    <Creator>kellayout-make-sample</Creator>\n"
        "    <Created>2024-01-01T00:00:00</Created>\n    <LastChange>2024-01-01T00:00:00</LastChange>\n"
        "    <Comments>A generated page for trying the layout editor.</Comments>\n"
        "    <UserDefined>\n      <UserAttribute name=\"generator\" type=\"xsd:string\" "
        "value=\"kellayout-make-sample\"/>\n    </UserDefined>\n  </Metadata>\n"
        "  <Page imageFilename=\"sample-page.png\" imageWidth=\"1240\" imageHeight=\"1754\">\n  </Page>\n"
        "</PcGts>\n";
    pugi::xml_document doc;
    doc.load_buffer(skeleton.data(), skeleton.size(), kelhost::kParseFlags, pugi::encoding_utf8);
    pugi::xml_node page = doc.document_element().child("Page");

    pugi::xml_node ro = kelhost::AppendIndented(page, "ReadingOrder");
    pugi::xml_node top = kelhost::AppendIndented(ro, "OrderedGroup");
    top.append_attribute("id").set_value("ro_regions");
    top.append_attribute("caption").set_value("Regions reading order");
    const char* order[] = {"r_heading", "r_column1", "r_column2", "t_table"};
    // One counter runs through the whole outer group: 0 to 3 for these regions, 4 for the nested
    // figure group and 5 to 7 for the rest. The nested group counts from 0 again. The separator
    // has no place in the reading order.
    int index = 0;
    for (const char* id : order) AddRef(top, index++, id);
    pugi::xml_node figure = kelhost::AppendIndented(top, "OrderedGroupIndexed");
    figure.append_attribute("id").set_value("ro_figure");
    figure.append_attribute("index").set_value(index++);
    figure.append_attribute("caption").set_value("Figure with caption");
    AddRef(figure, 0, "r_figure");
    AddRef(figure, 1, "r_caption");
    for (const char* id : {"r_column3", "r_footer", "r_pageno"}) AddRef(top, index++, id);

    for (const Region& r : regions) {
        pugi::xml_node e = kelhost::AppendIndented(page, r.element);
        e.append_attribute("id").set_value(r.id.c_str());
        if (!r.type.empty()) e.append_attribute("type").set_value(r.type.c_str());
        const std::string element = r.element;
        if (element == "TableRegion") {
            e.append_attribute("rows").set_value(kRows);
            e.append_attribute("columns").set_value(kCols);
            e.append_attribute("lineSeparators").set_value("true");
        }
        if (element == "ImageRegion") {
            std::string points;
            // The figure is described by its eight corners instead of its box, joined by blanks
            // with none in front.
            for (auto [x, y] : FigureOutline())
                points += (points.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
            AddCoords(e, points);
        } else {
            AddCoords(e, Points(r.box));
        }
        for (std::size_t i = 0; i < r.lines.size(); ++i) AddLine(e, r.id + "_l" + std::to_string(i + 1), r.lines[i]);
        if (element == "TableRegion") {
            for (const Cell& c : cells) {
                // The id carries the grid position, so the first row goes from t_table_c0_0 to
                // t_table_c0_2; the column under the span has no cell.
                const std::string id = r.id + "_c" + std::to_string(c.row) + "_" + std::to_string(c.col);
                pugi::xml_node ce = kelhost::AppendIndented(e, "TextRegion");
                ce.append_attribute("id").set_value(id.c_str());
                AddCoords(ce, Points(c.box));
                pugi::xml_node role = kelhost::AppendIndented(kelhost::AppendIndented(ce, "Roles"), "TableCellRole");
                role.append_attribute("rowIndex").set_value(c.row);
                role.append_attribute("columnIndex").set_value(c.col);
                role.append_attribute("rowSpan").set_value(c.rowSpan);
                role.append_attribute("colSpan").set_value(c.colSpan);
                role.append_attribute("header").set_value(c.row == 0 ? "true" : "false");
                AddLine(ce, id + "_l1", c.line);
            }
        }
    }
    return kelhost::Serialize(doc);
}

struct Content {
    std::vector<Region> regions;
    std::vector<Cell> cells;
};

// The regions must take their random numbers before the cells. Both public functions start here
// with a new generator, so they produce the same XML.
Content MakeContent() {
    Lcg rng;
    Content c;
    c.regions = Regions(rng);
    c.cells = TableCells(rng);
    return c;
}

}  // namespace

std::string SampleXml() {
    const Content c = MakeContent();
    return BuildXml(c.regions, c.cells);
}

bool WriteSamplePage(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    const Content c = MakeContent();
    PIX* pix = DrawPage(c.regions, c.cells);
    if (pix == nullptr) {
        error = "cannot draw the sample page";
        return false;
    }
    l_uint8* png = nullptr;
    size_t size = 0;
    const int failed = pixWriteMem(&png, &size, pix, IFF_PNG);
    // Released before the result is checked, so the failing path does not keep the picture.
    pixDestroy(&pix);
    if (failed != 0 || png == nullptr) {
        error = "cannot encode the sample page as PNG";
        return false;
    }
    // The XML is written only after the image has been, so a failure here does not leave a page
    // that names a missing image.
    const bool ok = kelhost::WriteFileSafely((fs::path(dir) / kImageName).string(), png, size, error);
    lept_free(png);
    return ok && kelhost::WriteFileSafely((fs::path(dir) / kXmlName).string(), BuildXml(c.regions, c.cells), error);
}

}  // namespace kelsample
