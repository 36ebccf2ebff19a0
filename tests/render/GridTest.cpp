// Table grids (DrawCell, DrawLine) and guide lines (DrawOneLine).
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "support/KelTestHost.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// A run of pixels along one row (horizontal) or one column, both ends included.
struct Run {
    bool horizontal;
    int fixed, from, to;
};

Pixels PixelsOf(const std::vector<Run>& runs) {
    Pixels out;
    for (const Run& r : runs)
        for (int v = r.from; v <= r.to; ++v)
            out.insert(r.horizontal ? std::make_pair(v, r.fixed) : std::make_pair(r.fixed, v));
    return out;
}

// Exactly the given pixels have colour c; every other pixel is white.
void ExpectExactly(const KelSurface& s, const Pixels& painted, COLORREF c) {
    int wrong = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const COLORREF want = painted.count({x, y}) ? c : kWhite;
            if (s.GetPixel(x, y) != want && wrong++ < 8)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << s.GetPixel(x, y) << ", want " << want;
        }
    EXPECT_EQ(wrong, 0);
}

const COLORREF kGridColour = kTestClassColours[3];
const COLORREF kLineColour = kTestClassColours[6];

class GridTest : public ::testing::Test {
protected:
    void SetUp() override { SetupView(o, 64, 48); }

    // A table region whose table holds the given cells (relative x, y, cx, cy).
    _APL_REGN* Table(int rows, int cols, std::vector<std::array<int, 4>> cells) {
        _APL_REGN* r = host.Add(0, 0, 40, 40, 2);
        host.AddTable(r, rows, cols, std::move(cells));
        return r;
    }

    KelTestDraw o;
    RecordingHost host{o};
    KelSurface surface{64, 48};
    CDC dc{&surface};
};

}  // namespace

TEST_F(GridTest, OneCellTableDrawsFourEdgesWithoutEndPoints) {
    _APL_REGN* r = Table(1, 1, {{0, 0, 20, 20}});
    o.DrawCell(r, &dc, 2, 10, 20);  // the cell maps to (10, 20, 30, 40)
    ExpectExactly(surface,
                  PixelsOf({{true, 20, 10, 28},     // top
                            {false, 30, 20, 38},    // right
                            {true, 40, 11, 29},     // bottom
                            {false, 10, 21, 39}}),  // left
                  kGridColour);
    for (POINT p : {POINT{29, 20}, POINT{30, 39}, POINT{30, 40}, POINT{10, 40}})
        EXPECT_EQ(surface.GetPixel(p.x, p.y), kWhite) << p.x << "," << p.y;
}

TEST_F(GridTest, TwoByTwoGridDrawsEachSharedEdgeOnce) {
    // Adjacent cells: columns at view x 10, 20, 30, rows at y 5, 15, 25.
    _APL_REGN* r = Table(2, 2, {{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 10, 10, 10}, {10, 10, 10, 10}});
    o.DrawCell(r, &dc, 1, 10, 5);
    ExpectExactly(surface,
                  PixelsOf({{true, 5, 10, 18}, {true, 5, 20, 28},      // tops of row 0
                            {true, 15, 11, 19}, {true, 15, 21, 29},    // bottoms of row 0
                            {true, 25, 11, 19}, {true, 25, 21, 29},    // bottoms of row 1
                            {false, 10, 6, 14}, {false, 10, 16, 24},   // lefts of column 0
                            {false, 20, 5, 13}, {false, 20, 15, 23},   // rights of column 0
                            {false, 30, 5, 13}, {false, 30, 15, 23}}), // rights of column 1
                  kGridColour);
}

TEST_F(GridTest, OnlyTheFirstRowAndColumnDrawTopAndLeftEdges) {
    // Cells with gaps between them, so that every edge a cell draws shows.
    _APL_REGN* r = Table(2, 2, {{0, 0, 8, 8}, {12, 0, 8, 8}, {0, 12, 8, 8}, {12, 12, 8, 8}});
    o.DrawCell(r, &dc, 2, 10, 5);
    // Cell rectangles: (10,5,18,13) (22,5,30,13) (10,17,18,25) (22,17,30,25).
    ExpectExactly(surface,
                  PixelsOf({// row 0, column 0: all four edges
                            {true, 5, 10, 16}, {false, 18, 5, 11}, {true, 13, 11, 17}, {false, 10, 6, 12},
                            // row 0, column 1: no left edge
                            {true, 5, 22, 28}, {false, 30, 5, 11}, {true, 13, 23, 29},
                            // row 1, column 0: no top edge
                            {false, 18, 17, 23}, {true, 25, 11, 17}, {false, 10, 18, 24},
                            // row 1, column 1: bottom and right only
                            {false, 30, 17, 23}, {true, 25, 23, 29}}),
                  kGridColour);
}

TEST_F(GridTest, NegativeCellExtentsAreTurnedRound) {
    _APL_REGN* turned = Table(1, 1, {{10, 12, -4, -5}});
    o.DrawCell(turned, &dc, 2, 10, 10);
    KelSurface plain(64, 48);
    {
        KelTestDraw other;
        RecordingHost h(other);
        SetupView(other, 64, 48);
        _APL_REGN* r = h.Add(0, 0, 40, 40, 2);
        h.AddTable(r, 1, 1, {{6, 7, 4, 5}});
        CDC d(&plain);
        other.DrawCell(r, &d, 2, 10, 10);
    }
    EXPECT_NE(plain, KelSurface(64, 48));
    EXPECT_EQ(surface, plain);
}

TEST_F(GridTest, ZoomedCellRoundsItsFarEdges) {
    // Zoom 1.5, origin (100, 10). Cell 0, x = 3, cx = 3: left trunc(4.5) + 100
    // = 104, right trunc(9 + 0.99) + 100 = 109; cy = 3: bottom trunc(4.5 +
    // 0.99) + 10 = 15. Cell 1, x = 6, cx = 1: left 109, right trunc(10.5 +
    // 0.99) + 100 = 111, where the far edge reaches the next pixel.
    KelSurface wide(128, 48);
    CDC d(&wide);
    SetupView(o, 128, 48, 1.5f);
    _APL_REGN* r = Table(1, 2, {{3, 0, 3, 3}, {6, 0, 1, 3}});
    o.DrawCell(r, &d, 1, 100, 10);
    ExpectExactly(wide,
                  PixelsOf({{true, 10, 104, 107}, {false, 109, 10, 13}, {true, 15, 105, 108},
                            {false, 104, 11, 14},  // cell 0
                            {true, 10, 109, 109}, {false, 111, 10, 13}, {true, 15, 110, 110}}),
                  kGridColour);
}

TEST_F(GridTest, CellRectanglesFollowTheFrameClipRule) {
    o.m_DibShowCx = 40;  // narrower than the client area, view at the start
    _APL_REGN* r = Table(1, 1, {{0, 0, 50, 10}});
    o.DrawCell(r, &dc, 2, 5, 5);  // right edge 55, pulled to 40
    ExpectExactly(surface,
                  PixelsOf({{true, 5, 5, 38}, {false, 40, 5, 13}, {true, 15, 6, 39}, {false, 5, 6, 14}}),
                  kGridColour);
}

TEST_F(GridTest, NothingDrawnWithoutCellsOrForOtherDrawingTypes) {
    const std::vector<std::array<int, 4>> one = {{0, 0, 20, 20}};
    for (int type : {0, 3, -1}) {
        o.DrawCell(Table(1, 1, one), &dc, type, 10, 10);
        EXPECT_EQ(surface, KelSurface(64, 48)) << "type " << type;
    }
    _APL_REGN* zeroRows = Table(1, 1, one);
    zeroRows->pTable->rows = 0;
    _APL_REGN* negativeCols = Table(1, 1, one);
    negativeCols->pTable->cols = -2;
    _APL_REGN* noCells = Table(0, 0, {});
    noCells->pTable->rows = 2;
    noCells->pTable->cols = 2;
    _APL_REGN* noTable = host.Add(0, 0, 10, 10, 2);
    for (_APL_REGN* r : {zeroRows, negativeCols, noCells, noTable}) {
        o.DrawCell(r, &dc, 2, 10, 10);
        EXPECT_EQ(surface, KelSurface(64, 48));
    }
    o.DrawCell(nullptr, &dc, 2, 10, 10);
    o.DrawCell(Table(1, 1, one), nullptr, 2, 10, 10);
    EXPECT_EQ(surface, KelSurface(64, 48));
}

TEST_F(GridTest, DrawCellAndDrawLineGiveTheDeviceContextBack) {
    CPen hostPen(PS_SOLID, 1, 0x00FF00);
    dc.SelectObject(&hostPen);
    dc.SetROP2(R2_NOTXORPEN);
    o.DrawCell(Table(1, 2, {{0, 0, 5, 5}, {5, 0, 5, 5}}), &dc, 1, 10, 10);
    EXPECT_EQ(dc.GetCurrentPen(), &hostPen);
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
    // The grid is copied, not inverted: its pixels have the table colour.
    EXPECT_EQ(surface.GetPixel(12, 10), kGridColour);

    // DrawLine draws with the pen it finds, whatever colour it is given;
    // a flag other than 1 draws no top or left edge.
    surface.Fill(kWhite);
    o.DrawLine(&dc, CRect(10, 20, 30, 40), 0x123456, 2, 2);
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
    EXPECT_EQ(dc.GetCurrentPen(), &hostPen);
    ExpectExactly(surface, PixelsOf({{false, 30, 20, 38}, {true, 40, 11, 29}}), 0x00FF00);
    o.DrawLine(nullptr, CRect(10, 20, 30, 40), 0, 1, 1);
}

// ---- guide lines -----------------------------------------------------------

TEST_F(GridTest, GuideLineMapsImagePixelsToTheView) {
    SetupView(o, 64, 48, 2.0f);
    o.DrawOneLine(&dc, CRect(10, 5, 20, 5), CRect(0, 0, 0, 0), 6);
    ExpectExactly(surface, PixelsOf({{true, 10, 20, 39}}), kLineColour);

    // Any direction: from the start point, the end point not painted.
    surface.Fill(kWhite);
    SetupView(o, 64, 48);
    o.DrawOneLine(&dc, CRect(20, 5, 10, 5), CRect(0, 0, 0, 0), 6);
    ExpectExactly(surface, PixelsOf({{true, 5, 11, 20}}), kLineColour);
}

TEST_F(GridTest, GuideLinesSubtractTheScrollBeforeTruncatingCellsAfter) {
    // Zoom 1.5, scroll x 10: image x 3 is view x trunc(-5.5) = -5 for a guide
    // line and trunc(4.5) - 10 = -6 for a cell edge. A viewport origin of
    // (10, 0) brings both onto the surface, at 5 and 4.
    o.SetImageAttr(10, 0, 64, 48, 1.5f, 1, 0, 50, 0);  // the view may scroll back
    dc.SetViewportOrg(10, 0);
    o.DrawOneLine(&dc, CRect(3, 2, 3, 8), CRect(0, 0, 0, 0), 6);  // y 3 .. 12
    ExpectExactly(surface, PixelsOf({{false, 5, 3, 11}}), kLineColour);

    surface.Fill(kWhite);
    o.DrawCell(Table(1, 1, {{3, 0, 2, 10}}), &dc, 2, 0, 20);
    EXPECT_EQ(surface.GetPixel(4, 25), kGridColour);  // the cell's left edge
    EXPECT_EQ(surface.GetPixel(5, 25), kWhite);
}

namespace {

enum class Pen { None, Dot, Thin, Thick };

// What a horizontal segment at row y from x 5 to 50 shows on a white surface.
void ExpectSegment(const KelSurface& s, int y, Pen pen) {
    switch (pen) {
        case Pen::None:
            for (int dy = -2; dy <= 2; ++dy)
                for (int x = 0; x < s.Width(); ++x) ASSERT_EQ(s.GetPixel(x, y + dy), kWhite);
            break;
        case Pen::Dot: {
            int black = 0;
            for (int x = 5; x < 50; ++x) {
                const COLORREF c = s.GetPixel(x, y);
                ASSERT_TRUE(c == kBlack || c == kWhite) << x;
                black += c == kBlack;
            }
            EXPECT_GT(black, 0);
            EXPECT_LT(black, 45);  // dotted, not solid
            for (int x = 0; x < s.Width(); ++x) {
                EXPECT_EQ(s.GetPixel(x, y - 1), kWhite);
                EXPECT_EQ(s.GetPixel(x, y + 1), kWhite);
            }
            break;
        }
        case Pen::Thin:
            for (int x = 5; x < 50; ++x) EXPECT_EQ(s.GetPixel(x, y), kLineColour) << x;
            EXPECT_EQ(s.GetPixel(50, y), kWhite);
            EXPECT_EQ(s.GetPixel(4, y), kWhite);
            for (int x = 0; x < s.Width(); ++x) {
                EXPECT_EQ(s.GetPixel(x, y - 1), kWhite);
                EXPECT_EQ(s.GetPixel(x, y + 1), kWhite);
            }
            break;
        case Pen::Thick: {
            for (int x = 10; x < 45; ++x) EXPECT_EQ(s.GetPixel(x, y), kLineColour) << x;
            int rows = 0;
            for (int dy = -4; dy <= 4; ++dy) rows += s.GetPixel(25, y + dy) == kLineColour;
            EXPECT_EQ(rows, 3);
            break;
        }
    }
}

}  // namespace

TEST_F(GridTest, LineTypesChooseTheirPens) {
    const Pen pens[7][2] = {
        {Pen::Dot, Pen::Dot},   {Pen::Dot, Pen::Thin},   {Pen::Dot, Pen::None},
        {Pen::Thick, Pen::Thick}, {Pen::Thick, Pen::Thin}, {Pen::Thick, Pen::None},
        {Pen::Thin, Pen::None},
    };
    for (int type = 0; type < 7; ++type) {
        SCOPED_TRACE(type);
        surface.Fill(kWhite);
        o.DrawOneLine(&dc, CRect(5, 12, 50, 12), CRect(5, 32, 50, 32), type);
        ExpectSegment(surface, 12, pens[type][0]);
        ExpectSegment(surface, 32, pens[type][1]);
    }
}

TEST_F(GridTest, SecondIdenticalGuideLineRestoresTheSurface) {
    KelSurface image(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) image.SetPixel(x, y, RGB(x * 4, y * 5, (x * y) & 0xFF));
    CPen hostPen(PS_SOLID, 1, 0x00FF00);
    dc.SelectObject(&hostPen);
    dc.SetROP2(R2_COPYPEN);
    for (int type = 0; type < 7; ++type) {
        SCOPED_TRACE(type);
        surface = image;
        const CRect first(3, 40, 60, 4), second(10, 10, 50, 30);  // slanted, crossing
        o.DrawOneLine(&dc, first, second, type);
        EXPECT_NE(surface, image);
        EXPECT_EQ(dc.GetCurrentPen(), &hostPen);
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
        o.DrawOneLine(&dc, first, second, type);
        EXPECT_EQ(surface, image);
    }
}

TEST_F(GridTest, LineTypeOutsideTheTableDrawsNothing) {
    CPen hostPen(PS_SOLID, 1, 0x00FF00);
    dc.SelectObject(&hostPen);
    dc.SetROP2(R2_MASKPEN);
    for (int type : {7, -1, 100}) {
        o.DrawOneLine(&dc, CRect(5, 12, 50, 12), CRect(5, 32, 50, 32), type);
        EXPECT_EQ(surface, KelSurface(64, 48)) << type;
        EXPECT_EQ(dc.GetCurrentPen(), &hostPen);
        EXPECT_EQ(dc.GetROP2(), R2_MASKPEN);
    }
    o.DrawOneLine(nullptr, CRect(5, 12, 50, 12), CRect(5, 32, 50, 32), 0);
}

TEST_F(GridTest, ExtremeHostValuesStayDefined) {
    // Huge origins, scrolls and zooms: every sum is formed wide and saturated.
    _APL_REGN* r = Table(1, 1, {{32767, -32768, -32768, 32767}});
    o.DrawCell(r, &dc, 1, LONG_MAX, LONG_MIN);
    o.DrawCell(r, &dc, 1, LONG_MIN, LONG_MAX);
    o.m_Zoom = 1e30f;
    o.m_ScrollX = INT_MIN;
    o.m_ScrollY = INT_MAX;
    o.DrawCell(r, &dc, 2, LONG_MIN, LONG_MAX);
    o.DrawOneLine(&dc, CRect(INT_MIN, INT_MAX, INT_MAX, INT_MIN), CRect(INT_MAX, 0, INT_MIN, 0), 4);
    o.DrawLine(&dc, CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0, 1, 1);
    o.DrawLine(&dc, CRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN), 0, 1, 1);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}
