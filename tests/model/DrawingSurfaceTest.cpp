// The drawing layer: raster modes, figures, lines, text, clipping and the
// logical mapping, checked pixel by pixel on small surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "kel/KelGdi.h"
#include "model/KelFont.h"

namespace {

// COLORREF keeps its bytes as 0x00BBGGRR, so red is 0x0000FF, blue is 0xFF0000, and cyan, with
// blue and green full, is 0xFFFF00.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kCyan = 0xFFFF00;

using Picture = std::function<COLORREF(int x, int y)>;

// Every pixel of the surface against the picture; names the first misses.
::testing::AssertionResult Shows(const KelSurface& s, const Picture& want) {
    std::ostringstream misses;
    int count = 0;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            const COLORREF got = s.GetPixel(x, y);
            const COLORREF expected = want(x, y);
            if (got == expected) continue;
            if (count < 8) {
                // std::hex stays set on the stream, so std::dec has to follow the colours;
                // otherwise the coordinates of the next miss would print in hexadecimal. Only the
                // first eight misses are spelled out, while count goes on to the true total.
                misses << " (" << x << "," << y << "): 0x" << std::hex << got << " not 0x" << expected
                       << std::dec;
            }
            ++count;
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels differ:" << misses.str();
}

// Returns positions without colours, so that shapes drawn in different modes or on different
// backgrounds can be compared. A pixel painted in the background colour itself is not reported.
std::set<std::pair<int, int>> PixelsNot(const KelSurface& s, COLORREF background) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            if (s.GetPixel(x, y) != background) out.insert({x, y});
        }
    }
    return out;
}

// Half-open test: the right and bottom edges lie outside. An empty or inverted rectangle contains
// no point, which the callers rely on when they shrink a rectangle by its band.
bool Inside(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

// The one-pixel border of l <= x < r, t <= y < b.
bool OnBorder(int x, int y, int l, int t, int r, int b) {
    // With two pixels or fewer across, the shrunken rectangle is empty and the whole figure counts
    // as border. For l = 5, r = 7 the inner range would run from 6 to 6, which holds nothing.
    return Inside(x, y, l, t, r, b) && !Inside(x, y, l + 1, t + 1, r - 1, b - 1);
}

// Position-dependent colours, so that a pixel written in the wrong place shows.
COLORREF Pattern(int x, int y) {
    // The casts to unsigned make the products wrap instead of overflowing, also for negative
    // coordinates. The shift folds high bits into the low ones, and the mask keeps 24 bits so that
    // the value equals what GetPixel hands back.
    const unsigned v = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
    return (v ^ (v >> 13)) & 0xFFFFFF;
}
// Pixel (x, y) receives Pattern(x + ox, y + oy). With an offset, a small surface carries the same
// colours as a window of a larger one that starts at (ox, oy).
void FillPattern(KelSurface& s, int ox = 0, int oy = 0) {
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) s.SetPixel(x, y, Pattern(x + ox, y + oy));
    }
}

// Draws a line with the given pen on a fresh white surface.
KelSurface LineSurface(int x0, int y0, int x1, int y1, int style = PS_SOLID, int width = 1,
                       int mode = R2_COPYPEN) {
    // The size is fixed at 64 x 48, and the surface starts white, which the callers use as the
    // background when they collect painted pixels. Coordinates off the surface are allowed; the
    // clipping tests pass them on purpose.
    KelSurface s(64, 48);
    CDC dc(&s);
    dc.SetROP2(mode);
    CPen pen(style, width, kBlack);
    dc.SelectObject(&pen);
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
    return s;
}

}  // namespace

// ---- device context state --------------------------------------------------

TEST(DrawingSurface, FreshContextDrawsBlackOutlineWhiteInterior) {
    // A grey surface tells the white interior apart from pixels that were left alone; on a white
    // one the default brush could not be seen.
    KelSurface s(16, 12, kGrey);
    CDC dc(&s);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetTextColor(), kBlack);
    EXPECT_EQ(dc.GetBkColor(), kWhite);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
    EXPECT_EQ(dc.GetWindowOrg(), CPoint(0, 0));
    ASSERT_NE(dc.GetCurrentPen(), nullptr);
    EXPECT_EQ(dc.GetCurrentPen()->Style(), PS_SOLID);
    EXPECT_EQ(dc.GetCurrentPen()->PenWidth(), 1);
    EXPECT_EQ(dc.GetCurrentPen()->Color(), kBlack);
    ASSERT_NE(dc.GetCurrentBrush(), nullptr);
    EXPECT_FALSE(dc.GetCurrentBrush()->IsHollow());
    EXPECT_EQ(dc.GetCurrentBrush()->Color(), kWhite);

    // Right and bottom are exclusive: the figure covers columns 2 to 7 and rows 3 to 6, which
    // leaves columns 3 to 6 and rows 4 to 5 for the brush.
    EXPECT_TRUE(dc.Rectangle(2, 3, 8, 7));
    EXPECT_TRUE(Shows(s, [](int x, int y) {
        if (OnBorder(x, y, 2, 3, 8, 7)) return kBlack;
        return Inside(x, y, 2, 3, 8, 7) ? kWhite : kGrey;
    }));
}

TEST(DrawingSurface, SelectObjectReturnsThePreviousAndRefusesNone) {
    KelSurface s(8, 8);
    CDC dc(&s);
    CPen* stockPen = dc.GetCurrentPen();
    CBrush* stockBrush = dc.GetCurrentBrush();

    CPen red(PS_SOLID, 1, kRed);
    CPen blue(PS_SOLID, 1, kBlue);
    EXPECT_EQ(dc.SelectObject(&red), stockPen);
    EXPECT_EQ(dc.SelectObject(&blue), &red);
    // A refused selection returns null and leaves the earlier object in place, so blue is still
    // current after both refusals below. The cast is needed to choose between the pen and the
    // brush overload.
    EXPECT_EQ(dc.SelectObject(static_cast<CPen*>(nullptr)), nullptr);
    CPen never;  // holds no drawing object
    EXPECT_EQ(dc.SelectObject(&never), nullptr);
    EXPECT_EQ(dc.GetCurrentPen(), &blue);
    EXPECT_EQ(dc.SelectObject(stockPen), &blue);

    CBrush cyan(kCyan);
    EXPECT_EQ(dc.SelectObject(&cyan), stockBrush);
    EXPECT_EQ(dc.SelectObject(static_cast<CBrush*>(nullptr)), nullptr);
    CBrush none;
    EXPECT_EQ(dc.SelectObject(&none), nullptr);
    EXPECT_EQ(dc.GetCurrentBrush(), &cyan);

    // A deleted selected object keeps drawing with the settings it had.
    dc.SelectObject(&red);
    red.DeleteObject();
    cyan.DeleteObject();
    // On a 4 x 4 rectangle (0,0) belongs to the one-pixel outline and (1,1) to the interior, so
    // one figure checks both the deleted pen and the deleted brush.
    dc.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(s.GetPixel(0, 0), kRed);
    EXPECT_EQ(s.GetPixel(1, 1), kCyan);
}

TEST(DrawingSurface, DrawingObjectsRefuseUnknownKinds) {
    CBrush b;
    // A failed creation on an empty object leaves its handle null. The same brush is then created
    // again several times without a DeleteObject in between: each success replaces the earlier
    // settings, including the hollow state.
    EXPECT_FALSE(b.CreateStockObject(99));
    EXPECT_EQ(b.GetSafeHandle(), nullptr);
    EXPECT_TRUE(b.CreateStockObject(BLACK_BRUSH));
    EXPECT_EQ(b.Color(), kBlack);
    EXPECT_FALSE(b.IsHollow());
    EXPECT_TRUE(b.CreateStockObject(NULL_BRUSH));
    EXPECT_TRUE(b.IsHollow());
    EXPECT_TRUE(b.CreateSolidBrush(kRed));
    EXPECT_FALSE(b.IsHollow());

    CPen p;
    EXPECT_FALSE(p.CreatePen(42, 1, kRed));
    EXPECT_EQ(p.GetSafeHandle(), nullptr);
    EXPECT_TRUE(p.CreatePen(PS_INSIDEFRAME, 3, kRed));
    EXPECT_NE(p.GetSafeHandle(), nullptr);

    CRgn r;
    EXPECT_FALSE(r.CreateRectRgnIndirect(nullptr));
    EXPECT_EQ(r.GetSafeHandle(), nullptr);
}

TEST(DrawingSurface, RasterModesOnKnownPixels) {
    struct Case {
        int mode;
        COLORREF colour;
        COLORREF before[3];
        COLORREF after[3];
    };
    // The expected values follow from the bits. For cyan on 0x123456, masking gives 0x123456 &
    // 0xFFFF00 = 0x123400, XOR gives 0xEDCB56, and the inverse of that, R2_NOTXORPEN, gives
    // 0x1234A9. White under R2_NOTXORPEN changes nothing, whatever the destination holds.
    const Case cases[] = {
        {R2_COPYPEN, kCyan, {kWhite, kBlack, 0x123456}, {kCyan, kCyan, kCyan}},
        {R2_MASKPEN, kCyan, {kWhite, kBlack, 0x123456}, {kCyan, kBlack, 0x123400}},
        {R2_NOTXORPEN, kCyan, {kWhite, kBlack, 0x123456}, {kCyan, 0x0000FF, 0x1234A9}},
        {R2_NOTXORPEN, kWhite, {kWhite, kBlack, 0x123456}, {kWhite, kBlack, 0x123456}},
        {R2_XORPEN, kCyan, {kWhite, kBlack, 0x123456}, {0x0000FF, kCyan, 0xEDCB56}},
        {R2_NOT, kCyan, {kWhite, kBlack, 0x123456}, {kBlack, kWhite, 0xEDCBA9}},
        {R2_BLACK, kCyan, {kWhite, kBlack, 0x123456}, {kBlack, kBlack, kBlack}},
        {R2_WHITE, kCyan, {kWhite, kBlack, 0x123456}, {kWhite, kWhite, kWhite}},
        {R2_NOP, kCyan, {kWhite, kBlack, 0x123456}, {kWhite, kBlack, 0x123456}},
        // A colour's top byte never reaches a pixel.
        {R2_COPYPEN, 0x02FFFF00, {kWhite, kBlack, 0x123456}, {kCyan, kCyan, kCyan}},
        {R2_NOTXORPEN, 0x02FFFFFF, {kWhite, kBlack, 0x123456}, {kWhite, kBlack, 0x123456}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " colour 0x" << std::hex << c.colour);
        // Through FillRgn, Rectangle and LineTo alike.
        for (int via = 0; via < 3; ++via) {
            // The three tested pixels sit in columns 1 to 3, with a grey guard pixel at either
            // end. The guards show when a figure starts too early or runs one pixel too far.
            KelSurface s(5, 1, kGrey);
            for (int i = 0; i < 3; ++i) s.SetPixel(i + 1, 0, c.before[i]);
            CDC dc(&s);
            EXPECT_EQ(dc.SetROP2(c.mode), R2_COPYPEN);
            CBrush brush(c.colour);
            CPen pen(PS_SOLID, 1, c.colour);
            CRgn rgn;
            rgn.CreateRectRgn(1, 0, 4, 1);
            if (via == 0) {
                EXPECT_TRUE(dc.FillRgn(&rgn, &brush));
            } else if (via == 1) {
                dc.SelectObject(&pen);
                // A rectangle one pixel high is all outline, so the pen alone decides the result
                // and the default white brush plays no part.
                dc.Rectangle(1, 0, 4, 1);
            } else {
                dc.SelectObject(&pen);
                dc.MoveTo(1, 0);
                // The line leaves out its end point, so ending at column 4 paints columns 1 to 3,
                // the same pixels as the region and the rectangle.
                dc.LineTo(4, 0);
            }
            EXPECT_EQ(s.GetPixel(0, 0), kGrey);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(s.GetPixel(i + 1, 0), c.after[i]) << "via " << via << " pixel " << i;
            }
            EXPECT_EQ(s.GetPixel(4, 0), kGrey);
        }
    }
}

TEST(DrawingSurface, SetRop2RefusesUnknownModes) {
    KelSurface s(4, 4);
    CDC dc(&s);
    EXPECT_EQ(dc.SetROP2(R2_NOTXORPEN), R2_COPYPEN);
    // Valid modes run from 1 to 16, so 0 and 17 lie just outside on either side. A return of 0
    // reports the refusal, and the mode set before stays in force.
    EXPECT_EQ(dc.SetROP2(0), 0);
    EXPECT_EQ(dc.SetROP2(17), 0);
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
    EXPECT_EQ(dc.SetROP2(R2_COPYPEN), R2_NOTXORPEN);
}

// ---- rectangles ------------------------------------------------------------

TEST(DrawingSurface, RectangleOutlineBandsAndInterior) {
    struct Case {
        const char* what;
        int style, width;
        int l, t, r, b;
        int band;  // 0: no outline
    };
    const Case cases[] = {
        {"width 1", PS_SOLID, 1, 2, 3, 12, 10, 1},
        {"width 0 is one pixel", PS_SOLID, 0, 2, 3, 12, 10, 1},
        {"inside frame 3", PS_INSIDEFRAME, 3, 2, 2, 14, 12, 3},
        {"solid 3 acts as inside frame", PS_SOLID, 3, 2, 2, 14, 12, 3},
        {"band fills a narrow rectangle", PS_INSIDEFRAME, 3, 4, 4, 9, 20, 3},
        {"width 1 on a 2-pixel rectangle", PS_SOLID, 1, 5, 5, 7, 7, 1},
        {"one pixel", PS_SOLID, 1, 5, 5, 6, 6, 1},
        {"null pen: the brush covers everything", PS_NULL, 1, 3, 4, 9, 8, 0},
    };
    // On white, R2_NOTXORPEN gives each pixel the colour once, as R2_COPYPEN
    // does: a pixel painted twice would turn back to white.
    for (const Case& c : cases) {
        for (int mode : {R2_COPYPEN, R2_NOTXORPEN}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", mode " << mode);
            KelSurface s(20, 24, kWhite);
            CDC dc(&s);
            dc.SetROP2(mode);
            CPen pen(c.style, c.width, kRed);
            CBrush brush(kBlue);
            dc.SelectObject(&pen);
            dc.SelectObject(&brush);
            EXPECT_TRUE(dc.Rectangle(c.l, c.t, c.r, c.b));
            EXPECT_TRUE(Shows(s, [&](int x, int y) {
                if (!Inside(x, y, c.l, c.t, c.r, c.b)) return kWhite;
                // The band is the expected outline width, which can differ from the pen's: a pen
                // of width 0 gives a band of 1. For the narrow case, columns 4 to 8 with a band of
                // 3, the interior would run from 7 to 6, so everything is red. A band of 0 makes
                // the whole rectangle interior.
                const int w = c.band;
                return Inside(x, y, c.l + w, c.t + w, c.r - w, c.b - w) ? kBlue : kRed;
            }));
        }
    }
}

TEST(DrawingSurface, RectangleWithHollowBrushKeepsTheInterior) {
    KelSurface s(16, 16, kGrey);
    CDC dc(&s);
    CPen pen(PS_INSIDEFRAME, 3, kRed);
    CBrush hollow;
    hollow.CreateStockObject(NULL_BRUSH);
    dc.SelectObject(&pen);
    dc.SelectObject(&hollow);
    dc.Rectangle(CRect(1, 1, 15, 12));
    EXPECT_TRUE(Shows(s, [](int x, int y) {
        // Shrinking (1,1)-(15,12) by the band of 3 gives (4,4)-(12,9). That part must stay grey;
        // the default brush would have turned it white.
        return Inside(x, y, 1, 1, 15, 12) && !Inside(x, y, 4, 4, 12, 9) ? kRed : kGrey;
    }));
}

TEST(DrawingSurface, EmptyRectanglesDrawNothing) {
    // The cases are zero width, zero height, each axis inverted, and an inverted span too large
    // for an int. All the drawing calls below have to treat them as nothing to draw, not as
    // swapped corners.
    const RECT empties[] = {{5, 5, 5, 9}, {5, 5, 9, 5}, {9, 5, 5, 9}, {5, 9, 9, 5}, {INT_MAX, 0, INT_MIN, 9}};
    for (const RECT& r : empties) {
        KelSurface s(12, 12, kGrey);
        CDC dc(&s);
        CPen pen(PS_INSIDEFRAME, 3, kRed);
        dc.SelectObject(&pen);
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
        CBrush brush(kBlue);
        CRgn rgn;
        rgn.CreateRectRgnIndirect(&r);
        dc.FillRgn(&rgn, &brush);
        // FillSolidRect takes a width and a height, so the difference is formed in 64 bits and
        // limited to the int range. From INT_MAX to INT_MIN it is -4294967295, which becomes
        // INT_MIN and is still negative. A lower limit is enough, as no span in the list is larger
        // than 9.
        auto extent = [](int from, int to) {
            return static_cast<int>(std::max<long long>(INT_MIN, static_cast<long long>(to) - from));
        };
        dc.FillSolidRect(r.left, r.top, extent(r.left, r.right), extent(r.top, r.bottom), kBlue);
        dc.FrameRect(&r, &brush);
        EXPECT_TRUE(Shows(s, [](int, int) { return kGrey; }))
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(DrawingSurface, FrameRectReplacesPixelsWhateverTheMode) {
    // The modes are picked so that applying them would show. On grey, R2_MASKPEN with red would
    // leave 0x000080 and R2_NOP would leave the grey, but the frame must come out plain red under
    // each of them.
    for (int mode : {R2_COPYPEN, R2_NOTXORPEN, R2_MASKPEN, R2_NOP}) {
        SCOPED_TRACE(mode);
        KelSurface s(16, 12, kGrey);
        CDC dc(&s);
        dc.SetROP2(mode);
        CBrush brush(kRed);
        const CRect r(2, 3, 10, 9);
        dc.FrameRect(&r, &brush);
        dc.FrameRect(&r, &brush);  // a second time changes nothing
        EXPECT_TRUE(Shows(s, [](int x, int y) { return OnBorder(x, y, 2, 3, 10, 9) ? kRed : kGrey; }));
        EXPECT_EQ(dc.GetROP2(), mode);
    }
}

TEST(DrawingSurface, FrameRectEdgeCases) {
    KelSurface s(12, 12, kGrey);
    CDC dc(&s);
    CBrush red(kRed);
    CBrush hollow;
    hollow.CreateStockObject(NULL_BRUSH);
    CBrush deleted(kRed);
    // A brush that was deleted before use draws nothing. This differs from a brush deleted while
    // it is selected, which goes on painting with its old settings in the context.
    deleted.DeleteObject();
    const CRect r(2, 2, 8, 8);
    dc.FrameRect(&r, nullptr);
    dc.FrameRect(&r, &hollow);
    dc.FrameRect(&r, &deleted);
    dc.FrameRect(nullptr, &red);
    EXPECT_TRUE(Shows(s, [](int, int) { return kGrey; }));

    // One pixel wide: a single column.
    const CRect column(3, 2, 4, 7);
    dc.FrameRect(&column, &red);
    EXPECT_TRUE(Shows(s, [](int x, int y) { return Inside(x, y, 3, 2, 4, 7) ? kRed : kGrey; }));
}

TEST(DrawingSurface, DottedOutlineStaysOnTheBorderAndRepeats) {
    const int l = 3, t = 2, r = 40, b = 30;
    // Each call builds its own context and pen, so equal results show that the dots do not depend
    // on what an earlier context has drawn.
    auto draw = [&](KelSurface& s, int mode) {
        CDC dc(&s);
        dc.SetROP2(mode);
        CPen dot(PS_DOT, 1, kBlack);
        dc.SelectObject(&dot);
        dc.Rectangle(l, t, r, b);  // white brush
    };
    KelSurface first(48, 36);
    KelSurface second(48, 36);
    draw(first, R2_COPYPEN);
    draw(second, R2_COPYPEN);
    EXPECT_EQ(first, second);
    const auto touched = PixelsNot(first, kWhite);
    // Counts the pixels a solid outline would have: for this 37 x 28 rectangle 2 * (37 + 28) - 4 =
    // 126. The dotted outline must stay above zero and below that count.
    int border = 0;
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 48; ++x) border += OnBorder(x, y, l, t, r, b);
    }
    for (const auto& [x, y] : touched) EXPECT_TRUE(OnBorder(x, y, l, t, r, b)) << x << "," << y;
    EXPECT_GT(touched.size(), 0u);
    EXPECT_LT(touched.size(), static_cast<std::size_t>(border));  // dotted, not solid

    // Under R2_NOTXORPEN the white interior is left alone and the dots invert.
    KelSurface x(48, 36, kGrey);
    // On grey the white brush gives ~(0x808080 ^ 0xFFFFFF) = 0x808080, so the interior does not
    // change, while a black dot gives 0x7F7F7F. The changed pixels are therefore exactly the dots,
    // and a second drawing turns them back.
    draw(x, R2_NOTXORPEN);
    EXPECT_EQ(PixelsNot(x, kGrey), touched);
    draw(x, R2_NOTXORPEN);
    EXPECT_TRUE(Shows(x, [](int, int) { return kGrey; }));

    // Thin rectangles too: each dot once (R2_NOTXORPEN on white shows what
    // R2_COPYPEN shows), on the border only.
    const RECT thin[] = {{4, 4, 5, 5}, {4, 4, 5, 11}, {4, 4, 11, 5}, {4, 4, 6, 6},
                         {4, 4, 6, 11}, {4, 4, 11, 6}, {5, 4, 8, 7}};
    // These shapes have sides that coincide or touch: a single pixel, one-pixel and two-pixel
    // columns and rows, and small squares. A routine that walks the four sides separately could
    // hit the same pixel twice here.
    for (const RECT& r : thin) {
        SCOPED_TRACE(::testing::Message() << r.right - r.left << " x " << r.bottom - r.top);
        KelSurface copied(16, 16);
        KelSurface inverted(16, 16);
        // The pair holds a pointer to the surface, so drawing through the copied binding still
        // reaches copied and inverted. A dot painted twice would be white again on inverted but
        // black on copied, and the comparison would fail.
        for (auto [surface, mode] : {std::pair{&copied, R2_COPYPEN}, std::pair{&inverted, R2_NOTXORPEN}}) {
            CDC dc(surface);
            dc.SetROP2(mode);
            CPen dot(PS_DOT, 1, kBlack);
            dc.SelectObject(&dot);
            dc.Rectangle(&r);
        }
        EXPECT_EQ(inverted, copied);
        for (const auto& [px, py] : PixelsNot(copied, kWhite)) {
            EXPECT_TRUE(OnBorder(px, py, r.left, r.top, r.right, r.bottom)) << px << "," << py;
        }
    }
}

// ---- lines -----------------------------------------------------------------

namespace {

// A one-pixel line from (x0, y0) to (x1, y1) on the surface must paint, for
// each step k = 0 .. steps-1 along the major axis, exactly one pixel within
// half a pixel of the ideal line, and nothing else.
::testing::AssertionResult IsThinLine(const KelSurface& s, int x0, int y0, int x1, int y1) {
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int steps = std::max(std::abs(dx), std::abs(dy));
    auto painted = PixelsNot(s, kWhite);
    // The count is checked first. Together with the loop, which finds one pixel at each of the
    // steps positions, it rules out any further pixel elsewhere. A line of zero length must leave
    // the surface white.
    if (static_cast<int>(painted.size()) != steps) {
        return ::testing::AssertionFailure() << painted.size() << " pixels for " << steps << " steps";
    }
    for (int k = 0; k < steps; ++k) {
        const int major = (xMajor ? x0 : y0) + (xMajor ? (dx > 0 ? k : -k) : (dy > 0 ? k : -k));
        int found = 0;
        for (const auto& [x, y] : painted) {
            if ((xMajor ? x : y) != major) continue;
            ++found;
            // |minor - ideal| <= 1/2 with ideal = minor0 + k * minorDelta / steps
            const long long off = (xMajor ? y - y0 : x - x0);
            // Multiplying the distance by 2 * steps keeps the test in whole numbers. For a line to
            // (12, 5) at k = 3 the ideal offset is 1.25: offset 1 gives 2 * (12 - 15) = -6, within
            // 12, while offset 2 gives 2 * (24 - 15) = 18 and is refused. At an exact tie either
            // neighbour passes.
            const long long err = 2 * (off * steps - static_cast<long long>(k) * (xMajor ? dy : dx));
            if (std::llabs(err) > steps) {
                return ::testing::AssertionFailure() << "(" << x << "," << y << ") strays from the line";
            }
        }
        if (found != 1) return ::testing::AssertionFailure() << found << " pixels at step " << k;
    }
    return ::testing::AssertionSuccess();
}

// No component exceeds 13, so lines started at (30, 22) stay well inside the 64 x 48 surface, even
// three pixels wide. Longer directions would be clipped and spoil the pixel counts.
const std::pair<int, int> kDirections[] = {
    {12, 0}, {12, 12}, {0, 12}, {-12, 12}, {-12, 0}, {-12, -12}, {0, -12}, {12, -12},  // octant bounds
    {12, 5}, {5, 12}, {-5, 12}, {-12, 5}, {-12, -5}, {-5, -12}, {5, -12}, {12, -5},    // inside octants
    {13, 1}, {1, 13}, {7, -6}, {-9, 4},
};

}  // namespace

TEST(DrawingSurface, LineLeavesItsEndPointInEveryDirection) {
    const int cx = 30, cy = 22;
    for (const auto& [dx, dy] : kDirections) {
        SCOPED_TRACE(::testing::Message() << "to (+" << dx << ", +" << dy << ")");
        KelSurface s = LineSurface(cx, cy, cx + dx, cy + dy);
        EXPECT_EQ(s.GetPixel(cx, cy), kBlack);
        EXPECT_EQ(s.GetPixel(cx + dx, cy + dy), kWhite);
        EXPECT_TRUE(IsThinLine(s, cx, cy, cx + dx, cy + dy));
        // On white, R2_NOTXORPEN gives ~(pen ^ 0xFFFFFF) = pen, the same as copying, but a second
        // hit on the same pixel gives white. Equal surfaces therefore prove that the line visits
        // no pixel twice.
        EXPECT_EQ(LineSurface(cx, cy, cx + dx, cy + dy, PS_SOLID, 1, R2_NOTXORPEN), s);
    }
}

TEST(DrawingSurface, LineMovesTheCurrentPointAndZeroLengthPaintsNothing) {
    KelSurface s(16, 16);
    CDC dc(&s);
    // MoveTo returns the position it replaces; a fresh context starts at (0, 0).
    EXPECT_EQ(dc.MoveTo(3, 4), CPoint(0, 0));
    EXPECT_EQ(dc.MoveTo(5, 5), CPoint(3, 4));
    EXPECT_TRUE(dc.LineTo(5, 5));
    EXPECT_TRUE(Shows(s, [](int, int) { return kWhite; }));
    dc.LineTo(9, 5);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(9, 5));
    dc.LineTo(9, 9);  // continues from (9, 5): the corner is painted once, by the second line
    // The first line paints (5,5) to (8,5) and stops short of (9,5); the second paints (9,5) to
    // (9,8) and leaves (9,9) white. This is how joined lines avoid painting their shared corner
    // twice.
    EXPECT_TRUE(Shows(s, [](int x, int y) {
        return (y == 5 && x >= 5 && x <= 9) || (x == 9 && y >= 5 && y < 9) ? kBlack : kWhite;
    }));

    CPen none(PS_NULL, 1, kBlack);
    dc.SelectObject(&none);
    // A null pen paints nothing, yet LineTo still moves the current point, so a later line would
    // start from (1, 1).
    KelSurface before = s;
    dc.LineTo(1, 1);
    EXPECT_EQ(s, before);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(1, 1));
}

TEST(DrawingSurface, WideLineIsThreePixelsAcrossEachStep) {
    const int cx = 30, cy = 22;
    for (const auto& [dx, dy] : kDirections) {
        SCOPED_TRACE(::testing::Message() << "to (+" << dx << ", +" << dy << ")");
        const KelSurface thin = LineSurface(cx, cy, cx + dx, cy + dy);
        const KelSurface wide = LineSurface(cx, cy, cx + dx, cy + dy, PS_INSIDEFRAME, 3);
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        std::set<std::pair<int, int>> expected;
        // The wide line is the thin one widened by a pixel to both sides across the major axis,
        // with no caps at the ends. For a mostly horizontal line the pixel (x, y) becomes (x, y -
        // 1), (x, y) and (x, y + 1), so 12 steps give 36 pixels. The set would hide duplicates,
        // hence the R2_NOTXORPEN comparison below.
        for (const auto& [x, y] : PixelsNot(thin, kWhite)) {
            for (int a = -1; a <= 1; ++a) expected.insert(xMajor ? std::pair{x, y + a} : std::pair{x + a, y});
        }
        EXPECT_EQ(PixelsNot(wide, kWhite), expected);
        // Each pixel once: under R2_NOTXORPEN on white none turns back.
        EXPECT_EQ(LineSurface(cx, cy, cx + dx, cy + dy, PS_INSIDEFRAME, 3, R2_NOTXORPEN), wide);
    }
}

TEST(DrawingSurface, DottedLineIsPartOfTheSolidLineAndRepeats) {
    for (const auto& [dx, dy] : kDirections) {
        SCOPED_TRACE(::testing::Message() << "to (+" << dx << ", +" << dy << ")");
        const auto solid = PixelsNot(LineSurface(30, 22, 30 + dx, 22 + dy), kWhite);
        const KelSurface dotted = LineSurface(30, 22, 30 + dx, 22 + dy, PS_DOT, 1);
        EXPECT_EQ(dotted, LineSurface(30, 22, 30 + dx, 22 + dy, PS_DOT, 1));
        EXPECT_EQ(dotted, LineSurface(30, 22, 30 + dx, 22 + dy, PS_DOT, 1, R2_NOTXORPEN));
        const auto dots = PixelsNot(dotted, kWhite);
        for (const auto& p : dots) EXPECT_EQ(solid.count(p), 1u) << p.first << "," << p.second;
        EXPECT_GT(dots.size(), 0u);
        // Even the shortest direction, seven steps for (7, -6), must show at least one dot and at
        // least one gap.
        EXPECT_LT(dots.size(), solid.size());
    }
}

// ---- drawing twice under R2_NOTXORPEN --------------------------------------

namespace {

// For rectangles and regions, a to d are left, top, right and bottom; for lines they are the start
// and end points. The kinds number from 0 to 2, and the random generator casts a number in that
// range to Kind, so a new kind needs its range widened.
struct Figure {
    enum Kind { kRectangle, kLine, kRegion } kind;
    int style;
    int width;
    COLORREF pen;
    int brush;  // 0 hollow, 1 white, 2 colour
    COLORREF brushColour;
    int a, b, c, d;
};

// Draws one figure in whatever mode the context has. The pen and the brush live only for this
// call, so the old ones are selected back before returning and the context does not keep pointers
// to dead objects. A region uses the brush alone, so a hollow one draws nothing.
void Draw(CDC& dc, const Figure& f) {
    CPen pen(f.style, f.width, f.pen);
    CBrush brush;
    if (f.brush == 0) brush.CreateStockObject(NULL_BRUSH);
    if (f.brush == 1) brush.CreateStockObject(WHITE_BRUSH);
    if (f.brush == 2) brush.CreateSolidBrush(f.brushColour);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    switch (f.kind) {
    case Figure::kRectangle:
        dc.Rectangle(f.a, f.b, f.c, f.d);
        break;
    case Figure::kLine:
        dc.MoveTo(f.a, f.b);
        dc.LineTo(f.c, f.d);
        break;
    case Figure::kRegion: {
        CRgn rgn;
        rgn.CreateRectRgn(f.a, f.b, f.c, f.d);
        dc.FillRgn(&rgn, &brush);
        break;
    }
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

std::vector<Figure> RandomFigures(unsigned seed, int count) {
    // The fixed seed makes runs repeatable. The numbers of mt19937 are set by the standard but
    // those of uniform_int_distribution are not, so another standard library may produce other
    // figures from the same seed.
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Figure> out;
    for (int i = 0; i < count; ++i) {
        Figure f{};
        f.kind = static_cast<Figure::Kind>(pick(0, 2));
        f.pen = static_cast<COLORREF>(pick(0, 0xFFFFFF));
        f.brush = pick(0, 2);
        f.brushColour = static_cast<COLORREF>(pick(0, 0xFFFFFF));
        // The ranges reach 24 pixels beyond a 64 x 48 surface on each side, so the figures fall
        // inside it, across its edges or wholly outside. A test on a surface of another size would
        // get a different mix.
        f.a = pick(-24, 88);
        f.b = pick(-24, 72);
        f.c = pick(-24, 88);
        f.d = pick(-24, 72);
        if (f.kind == Figure::kLine) {
            const int styles[] = {PS_SOLID, PS_INSIDEFRAME, PS_DOT};
            f.style = styles[pick(0, 2)];
            // Dotted lines are kept one pixel wide; the other styles get a width of 1 or 3, the
            // widths the line tests cover.
            f.width = f.style == PS_DOT ? 1 : (pick(0, 1) ? 1 : 3);
        } else {
            const int styles[] = {PS_SOLID, PS_INSIDEFRAME, PS_DOT, PS_NULL};
            f.style = styles[pick(0, 3)];
            // The last entry draws a random number even when another width is chosen. Since all
            // figures share one generator, adding, removing or reordering a pick changes every
            // figure that follows.
            const int widths[] = {0, 1, 3, pick(2, 7)};
            f.width = widths[pick(0, 3)];
            // In one case of five the corners stay as drawn, which may or may not be inverted.
            // Lines skip this step because their direction matters.
            if (pick(0, 4) != 0) {  // mostly well ordered; sometimes inverted (draws nothing)
                if (f.a > f.c) std::swap(f.a, f.c);
                if (f.b > f.d) std::swap(f.b, f.d);
            }
        }
        out.push_back(f);
    }
    return out;
}

}  // namespace

TEST(DrawingSurface, EveryFigureDrawnTwiceUnderNotXorRestoresTheSurface) {
    KelSurface s(64, 48);
    FillPattern(s);
    const KelSurface original = s;
    CDC dc(&s);
    dc.SetROP2(R2_NOTXORPEN);
    int visible = 0;
    const std::vector<Figure> figures = RandomFigures(20240611u, 400);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        Draw(dc, figures[i]);
        visible += s != original;
        Draw(dc, figures[i]);
        const Figure& f = figures[i];
        // Stops at the first failure, because the surface carries over: a figure that is not
        // undone would make each later comparison fail as well.
        ASSERT_EQ(s, original) << "figure " << i << " kind " << f.kind << " style " << f.style << " width "
                               << f.width << " (" << f.a << "," << f.b << ")-(" << f.c << "," << f.d << ")";
    }
    EXPECT_GT(visible, 150);  // most figures did draw (hollow and white fills do not)

    // Once per pixel: on white, one drawing under R2_NOTXORPEN shows exactly
    // what R2_COPYPEN shows.
    for (std::size_t i = 0; i < figures.size(); ++i) {
        // Both surfaces are new for each figure, since the two modes agree only on a white
        // background. An overlap of outline and interior, or a pixel hit twice, would show as a
        // difference.
        KelSurface copied(64, 48);
        KelSurface inverted(64, 48);
        CDC copyDC(&copied);
        CDC xorDC(&inverted);
        xorDC.SetROP2(R2_NOTXORPEN);
        Draw(copyDC, figures[i]);
        Draw(xorDC, figures[i]);
        ASSERT_EQ(inverted, copied) << "figure " << i;
    }

    // All at once, then all again in reverse: the surface comes back too.
    for (const Figure& f : figures) Draw(dc, f);
    // R2_NOTXORPEN turns d into d ^ ~pen, so overlapping figures only toggle bits and pairs cancel
    // in any order. Painting a wrong pixel on just one of the two passes would leave a trace here.
    EXPECT_NE(s, original);
    for (auto it = figures.rbegin(); it != figures.rend(); ++it) Draw(dc, *it);
    EXPECT_EQ(s, original);
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
}

// ---- clipping --------------------------------------------------------------

// A figure crossing the surface's edges paints exactly the pixels that the
// same figure paints on a larger surface, shifted: nothing wraps into the
// neighbouring row and nothing on the surface is lost.
TEST(DrawingSurface, ClippingAtTheEdgesMatchesALargerSurface) {
    constexpr int kOx = 68, kOy = 76;  // an even sum keeps position-dependent dots aligned
    for (int mode : {R2_COPYPEN, R2_NOTXORPEN}) {
        SCOPED_TRACE(mode);
        KelSurface small(64, 48);
        KelSurface large(200, 200);
        // Pixel (0, 0) of the small surface gets the colour of (68, 76) on the large one, and the
        // viewport origin of the large context moves the figures by the same amount. Figures reach
        // at most from -24 to 88 and -24 to 72, which lands between 44 and 156 on the large
        // surface, so it clips none of them.
        FillPattern(small, kOx, kOy);
        FillPattern(large);
        CDC smallDC(&small);
        CDC largeDC(&large);
        largeDC.SetViewportOrg(kOx, kOy);
        smallDC.SetROP2(mode);
        largeDC.SetROP2(mode);
        for (const Figure& f : RandomFigures(7u, 300)) {
            Draw(smallDC, f);
            Draw(largeDC, f);
        }
        // Text as well, opaque and clipped, across the edges.
        const CRect band(-5, 40, 70, 52);
        // The band crosses the left, right and bottom edges of the small surface, and the plain
        // text crosses its top right corner: seven cells of 6 pixels from x = 60 end far beyond
        // 64.
        for (CDC* dc : {&smallDC, &largeDC}) {
            dc->SetTextColor(kRed);
            dc->SetBkColor(kCyan);
            dc->ExtTextOut(-3, 41, ETO_OPAQUE | ETO_CLIPPED, &band, "Wq|g8 @#$%&xyz", 14, nullptr);
            dc->TextOut(60, -4, "ABCDEFG", 7);
        }
        EXPECT_TRUE(Shows(small, [&](int x, int y) { return large.GetPixel(x + kOx, y + kOy); }));
    }
}

TEST(DrawingSurface, HugeCoordinatesClipExactly) {
    // Coordinates of this size make products of two distances pass the 32-bit range, and for the
    // line from INT_MIN to INT_MAX the distance itself no longer fits an int.
    const int big = 1 << 29;
    // A horizontal and a vertical line far past both edges.
    EXPECT_TRUE(Shows(LineSurface(-big, 5, big, 5), [](int, int y) { return y == 5 ? kBlack : kWhite; }));
    EXPECT_TRUE(Shows(LineSurface(7, big, 7, -big), [](int x, int) { return x == 7 ? kBlack : kWhite; }));
    EXPECT_TRUE(
        Shows(LineSurface(INT_MIN, 9, INT_MAX, 9), [](int, int y) { return y == 9 ? kBlack : kWhite; }));
    // A slope of 1/3 from far off: row round(x / 3) in every column.
    const int q = 1 << 28;
    // The line runs through (0, 0), so the ideal row is x / 3. For columns from 0 on, rounding to
    // the nearest row equals (x + 1) / 3 in whole numbers: column 1 gives 0, column 2 gives 1,
    // column 4 gives 1. Thirds never tie, so the expected row is unique.
    auto third = [](int x, int y) { return y == (x + 1) / 3 ? kBlack : kWhite; };
    EXPECT_TRUE(Shows(LineSurface(-3 * q, -q, 3 * q, q), third));
    // A 45-degree line, three wide, drawn towards the surface from far away.
    EXPECT_TRUE(Shows(LineSurface(big + 3, big, -big + 3, -big, PS_SOLID, 3),
                      [](int x, int y) { return std::abs(y - (x - 3)) <= 1 ? kBlack : kWhite; }));

    // Rectangles whose bands lie far off: only the interior shows.
    KelSurface s(64, 48, kGrey);
    CDC dc(&s);
    CPen pen(PS_INSIDEFRAME, 3, kRed);
    CBrush brush(kBlue);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    dc.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_TRUE(Shows(s, [](int, int) { return kBlue; }));
    dc.Rectangle(-big, 10, big, 20);
    // The side bands lie far outside, so just the top band in rows 10 to 12 and the bottom band in
    // rows 17 to 19 show in red. Rows 13 to 16 are interior in blue, the colour the previous
    // rectangle left around them.
    EXPECT_TRUE(Shows(s, [](int, int y) {
        if (y < 10 || y >= 20) return kBlue;
        return y >= 13 && y < 17 ? kBlue : kRed;
    }));
    // Extreme origins push everything off the surface without harm.
    dc.SetViewportOrg(INT_MAX, INT_MAX);
    // Logical 0 now maps to 0 - INT_MIN + INT_MAX = 4294967295, far to the right of the surface.
    // Cut to 32 bits this would be -1 and the rectangle below would cover everything, so figures
    // must be mapped in a wider type than the wrapping point conversions use.
    dc.SetWindowOrg(INT_MIN, INT_MIN);
    KelSurface before = s;
    dc.Rectangle(0, 0, INT_MAX, INT_MAX);
    dc.MoveTo(INT_MIN, INT_MIN);
    dc.LineTo(INT_MAX, INT_MAX);
    dc.FillSolidRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kRed);
    dc.TextOut(INT_MIN, INT_MIN, "abc", 3);
    EXPECT_EQ(s, before);
}

TEST(DrawingSurface, HugeSlantedLinesDrawnTwiceUnderNotXorRestore) {
    KelSurface s(64, 48);
    FillPattern(s);
    const KelSurface original = s;
    CDC dc(&s);
    dc.SetROP2(R2_NOTXORPEN);
    // Each line runs from (30 - a, 20 - b) to (30 + a, 20 + b), through (30, 20).
    const std::pair<int, int> halves[] = {
        {2100000017, 1234567891}, {987654321, -2111111111}, {-2147483000, 7}, {-5, 2147483600}};
    // The halves are chosen so that 30 - a, 30 + a, 20 - b and 20 + b all still fit an int, while
    // the full extent does not: for 2100000017 it is 4200000034.
    for (const auto& [a, b] : halves) {
        for (int width : {1, 3}) {
            SCOPED_TRACE(::testing::Message() << a << "," << b << " width " << width);
            CPen pen(PS_SOLID, width, kCyan);
            dc.SelectObject(&pen);
            dc.MoveTo(30 - a, 20 - b);
            dc.LineTo(30 + a, 20 + b);
            // The midpoint lies exactly on the line, so rounding cannot move it. Cyan under
            // R2_NOTXORPEN inverts the low byte of any colour, so the pixel is sure to differ
            // after one drawing.
            EXPECT_NE(s.GetPixel(30, 20), original.GetPixel(30, 20));
            dc.MoveTo(30 - a, 20 - b);
            dc.LineTo(30 + a, 20 + b);
            EXPECT_EQ(s, original);
        }
    }
}

// ---- fills -----------------------------------------------------------------

TEST(DrawingSurface, FillRgnThroughTheModeAndFillSolidRectCopies) {
    KelSurface s(16, 8, kWhite);
    s.SetPixel(4, 2, kBlack);
    CDC dc(&s);
    dc.SetROP2(R2_MASKPEN);
    CRgn rgn;
    rgn.CreateRectRgn(2, 1, 7, 4);
    CBrush cyan(kCyan);
    // Masking keeps the bits set in both colours: white becomes cyan, and the black pixel at (4,
    // 2) stays black, which a plain copy would have covered.
    EXPECT_TRUE(dc.FillRgn(&rgn, &cyan));
    EXPECT_TRUE(dc.FillRgn(&rgn, &cyan));  // masking again changes nothing
    EXPECT_TRUE(Shows(s, [](int x, int y) {
        if (x == 4 && y == 2) return kBlack;
        return Inside(x, y, 2, 1, 7, 4) ? kCyan : kWhite;
    }));

    dc.FillSolidRect(8, 5, 3, 2, kRed);  // ignores R2_MASKPEN
    // The last arguments of FillSolidRect are a width and a height, not a corner: 3 by 2 from (8,
    // 5) covers columns 8 to 10 and rows 5 to 6. The checks take both corners and one pixel past
    // each far edge.
    EXPECT_EQ(s.GetPixel(8, 5), kRed);
    EXPECT_EQ(s.GetPixel(10, 6), kRed);
    EXPECT_EQ(s.GetPixel(11, 6), kWhite);
    EXPECT_EQ(s.GetPixel(8, 7), kWhite);

    KelSurface before = s;
    dc.SetROP2(R2_COPYPEN);
    CBrush hollow;
    hollow.CreateStockObject(NULL_BRUSH);
    CRgn none;
    // A hollow brush counts as success although nothing is painted. A region that was never
    // created, a null region and a null brush are refused with false.
    EXPECT_TRUE(dc.FillRgn(&rgn, &hollow));
    EXPECT_FALSE(dc.FillRgn(&none, &cyan));
    EXPECT_FALSE(dc.FillRgn(nullptr, &cyan));
    EXPECT_FALSE(dc.FillRgn(&rgn, nullptr));
    EXPECT_EQ(s, before);
}

// ---- text ------------------------------------------------------------------

TEST(DrawingSurface, TextMetricsDescribeTheFont) {
    KelSurface s(4, 4);
    CDC dc(&s);
    TEXTMETRIC tm{};
    EXPECT_TRUE(dc.GetTextMetrics(&tm));
    // Other text tests build on the cell of 6 by 10 pixels, writing the numbers out in their
    // rectangles and limits. Changing the font size means changing those as well.
    EXPECT_EQ(tm.tmHeight, 10);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    EXPECT_EQ(tm.tmMaxCharWidth, 6);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_FALSE(dc.GetTextMetrics(nullptr));
}

TEST(DrawingSurface, OpaqueTextFillsItsRectangleExactly) {
    KelSurface s(40, 24, kGrey);
    CDC dc(&s);
    constexpr COLORREF kGreen = 0x00C000;
    dc.SetROP2(R2_NOTXORPEN);  // text ignores the mode
    dc.SetTextColor(kGreen);
    dc.SetBkColor(kCyan);
    // The label of a region at L = 9, T = 4: rectangle (L+1, T+1, L+4w, T+h).
    const CRect rect(10, 5, 9 + 4 * 6, 4 + 10);
    // The count of 4 ends the text before its fifth character, leaving a space, two digits and a
    // space. Cells are 6 wide from x = 10, so the digits fill columns 16 to 27. The rectangle ends
    // at column 32 and row 13, which cuts one column and one row off the cells.
    EXPECT_TRUE(dc.ExtTextOut(10, 5, ETO_OPAQUE | ETO_CLIPPED, &rect, " 12  ", 4, nullptr));
    int ink = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            const COLORREF p = s.GetPixel(x, y);
            if (!rect.PtInRect(CPoint(x, y))) {
                EXPECT_EQ(p, kGrey) << x << "," << y;
                continue;
            }
            EXPECT_TRUE(p == kCyan || p == kGreen) << x << "," << y;
            ink += p == kGreen;
            // The first and the last cell hold spaces.
            if (p == kGreen) {
                EXPECT_TRUE(x >= 16 && x < 28) << x << "," << y;
            }
        }
    }
    EXPECT_GT(ink, 10);

    // Spaces only: the rectangle in the background colour, nothing else.
    KelSurface blank(40, 24, kGrey);
    CDC bdc(&blank);
    bdc.SetBkColor(kCyan);
    // Without ETO_CLIPPED the fourth cell reaches column 33, one past the rectangle. That column
    // must stay grey, so the background colour comes from the rectangle alone and not from the
    // character cells.
    bdc.ExtTextOut(10, 5, ETO_OPAQUE, &rect, "    ", 4, nullptr);
    EXPECT_TRUE(Shows(blank, [&](int x, int y) { return rect.PtInRect(CPoint(x, y)) ? kCyan : kGrey; }));
    // No text at all: the same.
    KelSurface none(40, 24, kGrey);
    CDC ndc(&none);
    ndc.SetBkColor(kCyan);
    // A null string is taken as no text whatever the count says, and the rectangle is still filled
    // and success returned.
    EXPECT_TRUE(ndc.ExtTextOut(10, 5, ETO_OPAQUE | ETO_CLIPPED, &rect, nullptr, 4, nullptr));
    EXPECT_EQ(none, blank);
}

TEST(DrawingSurface, ClippedTextStaysInsideItsRectangle) {
    const char* text = "WMB8#@";
    const CRect clip(3, 2, 20, 7);
    KelSurface clipped(48, 16);
    CDC dc(&clipped);
    dc.ExtTextOut(0, 0, ETO_CLIPPED, &clip, text, 6, nullptr);
    const auto inside = PixelsNot(clipped, kWhite);
    EXPECT_GT(inside.size(), 10u);
    for (const auto& [x, y] : inside) EXPECT_TRUE(clip.PtInRect(CPoint(x, y))) << x << "," << y;

    // Unclipped, the same text reaches outside, and agrees inside.
    KelSurface free(48, 16);
    CDC fdc(&free);
    // With no option set, the rectangle is passed but neither clips nor fills. The text is 36
    // pixels wide and 10 high, so it extends beyond the clip on the right, above and below.
    fdc.ExtTextOut(0, 0, 0, &clip, text, 6, nullptr);
    const auto all = PixelsNot(free, kWhite);
    EXPECT_GT(all.size(), inside.size());
    for (const auto& [x, y] : all) {
        if (clip.PtInRect(CPoint(x, y))) {
            // Together with the check above, this shows that clipping just removes pixels: no
            // glyph is moved or redrawn to fit the rectangle.
            EXPECT_EQ(inside.count({x, y}), 1u);
        }
    }

    // An empty clipping rectangle shows nothing.
    KelSurface empty(48, 16);
    CDC edc(&empty);
    const CRect nothing(10, 10, 10, 20);
    edc.ExtTextOut(0, 0, ETO_CLIPPED | ETO_OPAQUE, &nothing, text, 6, nullptr);
    EXPECT_TRUE(Shows(empty, [](int, int) { return kWhite; }));
}

TEST(DrawingSurface, TextDrawsCountCharactersFromTheCellTopLeft) {
    KelSurface s(64, 24);
    CDC dc(&s);
    dc.SetWindowOrg(100, 50);
    dc.SetViewportOrg(4, 2);  // logical (100, 50) is device (4, 2)
    // The count limits the text to two of the four characters, so the ink must stay within 12 by
    // 10 pixels from device (4, 2).
    EXPECT_TRUE(dc.TextOut(100, 50, "8888", 2));
    const auto ink = PixelsNot(s, kWhite);
    EXPECT_GT(ink.size(), 0u);
    for (const auto& [x, y] : ink) EXPECT_TRUE(Inside(x, y, 4, 2, 4 + 12, 2 + 10)) << x << "," << y;
    // The two cells show the same glyph.
    for (int y = 0; y < 24; ++y) {
        for (int x = 4; x < 10; ++x) EXPECT_EQ(s.GetPixel(x, y), s.GetPixel(x + 6, y)) << x << "," << y;
    }

    KelSurface before = s;
    // A count of 0 and a null string succeed without drawing, while a negative count is refused.
    // The opaque and clipping options with a null rectangle have nothing to fill and are accepted
    // too.
    EXPECT_TRUE(dc.TextOut(100, 50, "8888", 0));
    EXPECT_FALSE(dc.TextOut(100, 50, "8888", -1));
    EXPECT_TRUE(dc.TextOut(100, 50, nullptr, 3));
    EXPECT_TRUE(dc.ExtTextOut(100, 50, ETO_OPAQUE | ETO_CLIPPED, nullptr, nullptr, 3, nullptr));
    EXPECT_EQ(s, before);
}

TEST(DrawingSurface, TextSpacingMovesTheCells) {
    KelSurface spaced(48, 12);
    CDC dc(&spaced);
    const int dx[] = {15, 15};
    // The spacing array replaces the cell width as the advance, so the second letter starts at 15
    // instead of 6. The last entry moves past the end of the text and has no visible effect.
    dc.ExtTextOut(0, 0, 0, nullptr, "HH", 2, dx);
    KelSurface plain(48, 12);
    CDC pdc(&plain);
    pdc.TextOut(0, 0, "H", 1);
    pdc.TextOut(15, 0, "H", 1);
    EXPECT_EQ(spaced, plain);
}

TEST(DrawingSurfaceFont, GlyphsAreDistinctAndStayInTheirBox) {
    std::vector<std::vector<std::uint8_t>> seen;
    // Codes 32 to 126 are the printable ASCII characters. Among them the space alone may have no
    // ink, and comparing the row bytes with all earlier glyphs catches two characters that share a
    // picture.
    for (int ch = 32; ch <= 126; ++ch) {
        SCOPED_TRACE(static_cast<char>(ch));
        const kel::FontGlyph& g = kel::GlyphOf(static_cast<unsigned char>(ch));
        int ink = 0;
        for (int row = 0; row < kel::kFontCellHeight; ++row) {
            for (int col = 0; col < kel::kFontCellWidth; ++col) {
                if (!g.Ink(col, row)) continue;
                ++ink;
                EXPECT_LT(col, kel::kFontCellWidth - 1);  // the last column separates cells
                EXPECT_GT(row, 0);                        // the first row separates lines
            }
        }
        EXPECT_EQ(ink == 0, ch == ' ');
        std::vector<std::uint8_t> rows(g.rows, g.rows + kel::kFontCellHeight);
        for (const auto& other : seen) EXPECT_NE(rows, other);
        seen.push_back(rows);
    }
    // Digits and capitals stand above the baseline.
    for (const char* p = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"; *p; ++p) {
        const kel::FontGlyph& g = kel::GlyphOf(static_cast<unsigned char>(*p));
        // Rows from kFontAscent on lie below the baseline and must be empty for these characters;
        // rows stores one value per pixel row, so 0 means no ink in it.
        for (int row = kel::kFontAscent; row < kel::kFontCellHeight; ++row) EXPECT_EQ(g.rows[row], 0) << *p;
    }
}

TEST(DrawingSurfaceFont, OtherCharactersShowABox) {
    const kel::FontGlyph& box = kel::GlyphOf(0);
    int ink = 0;
    for (int row = 0; row < kel::kFontCellHeight; ++row) ink += box.rows[row] != 0;
    EXPECT_GT(ink, 0);
    // The values include 31 and 127, the neighbours of the printable range, so a bound that is off
    // by one shows. The loop below checks the opposite: no printable character may look like the
    // box.
    for (unsigned char ch : {1, 9, 31, 127, 128, 200, 255}) {
        const kel::FontGlyph& g = kel::GlyphOf(ch);
        EXPECT_TRUE(std::equal(g.rows, g.rows + kel::kFontCellHeight, box.rows)) << int(ch);
    }
    for (int ch = 32; ch <= 126; ++ch) {
        const kel::FontGlyph& g = kel::GlyphOf(static_cast<unsigned char>(ch));
        EXPECT_FALSE(std::equal(g.rows, g.rows + kel::kFontCellHeight, box.rows)) << static_cast<char>(ch);
    }
}

// ---- mapping ---------------------------------------------------------------

TEST(DrawingSurface, OriginsMapLogicalToDevice) {
    KelSurface s(32, 24);
    CDC dc(&s);
    EXPECT_EQ(dc.SetViewportOrg(5, 7), CPoint(0, 0));
    EXPECT_EQ(dc.SetWindowOrg(100, 200), CPoint(0, 0));
    // Each setter returns the origin it replaces, so repeating the call gives the values set just
    // before.
    EXPECT_EQ(dc.SetViewportOrg(5, 7), CPoint(5, 7));

    // SetPixel returns the colour as stored, without the top byte. A device position is logical -
    // window + viewport: x = 94 gives -1, x = 127 gives 32, and y = 217 gives 24, each just off
    // the 32 x 24 surface, and such calls return CLR_INVALID.
    EXPECT_EQ(dc.SetPixel(100, 200, 0x01123456), 0x123456u);
    EXPECT_EQ(s.GetPixel(5, 7), 0x123456u);
    EXPECT_EQ(dc.GetPixel(100, 200), 0x123456u);
    EXPECT_EQ(dc.GetPixel(94, 200), CLR_INVALID);   // device x -1
    EXPECT_EQ(dc.GetPixel(127, 200), CLR_INVALID);  // device x 32
    EXPECT_EQ(dc.SetPixel(100, 217, kRed), CLR_INVALID);
    EXPECT_EQ(dc.GetPixel(INT_MAX, INT_MIN), CLR_INVALID);

    POINT p[2] = {{5, 7}, {0, 0}};
    dc.DPtoLP(p, 2);
    // The reverse mapping is device - viewport + window: (5, 7) gives (100, 200), and (0, 0) gives
    // (95, 193). LPtoDP must undo it exactly.
    EXPECT_EQ(CPoint(p[0]), CPoint(100, 200));
    EXPECT_EQ(CPoint(p[1]), CPoint(95, 193));
    dc.LPtoDP(p, 2);
    EXPECT_EQ(CPoint(p[0]), CPoint(5, 7));
    EXPECT_EQ(CPoint(p[1]), CPoint(0, 0));
    CRect r(0, 0, 10, 20);
    dc.DPtoLP(r);
    EXPECT_EQ(r, CRect(95, 193, 105, 213));
    // Null pointers are accepted and ignored, even with a count of 3. The casts select the
    // rectangle and the point overload.
    dc.DPtoLP(static_cast<LPRECT>(nullptr));
    dc.DPtoLP(static_cast<LPPOINT>(nullptr), 3);

    // Figures use the same mapping.
    dc.Rectangle(100, 200, 103, 203);
    EXPECT_EQ(s.GetPixel(5, 7), kBlack);
    EXPECT_EQ(s.GetPixel(7, 9), kBlack);
    EXPECT_EQ(s.GetPixel(6, 8), kWhite);
    EXPECT_EQ(s.GetPixel(8, 10), kWhite);
}

TEST(DrawingSurface, ExtremeOriginsWrapLikeInts) {
    KelSurface s(4, 4);
    CDC dc(&s);
    dc.SetViewportOrg(INT_MIN, 0);
    dc.SetWindowOrg(INT_MAX, 0);
    POINT p{INT_MAX, 0};
    dc.DPtoLP(&p);  // INT_MAX - INT_MIN + INT_MAX, kept to 32 bits
    // The exact sum is 6442450942; less 4294967296 it is 2147483646, or INT_MAX - 1. The way back
    // passes the int range as well and wraps to INT_MAX, so a round trip keeps the point even
    // where the value between is not meaningful.
    EXPECT_EQ(p.x, INT_MAX - 1);
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, INT_MAX);
}

TEST(DrawingSurface, ContextWithoutSurfaceDoesNothing) {
    CDC dc(nullptr);
    CBrush brush(kRed);
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 4, 4);
    const CRect r(0, 0, 4, 4);
    EXPECT_FALSE(dc.Rectangle(0, 0, 4, 4));
    EXPECT_FALSE(dc.Rectangle(nullptr));
    dc.FrameRect(&r, &brush);
    EXPECT_FALSE(dc.FillRgn(&rgn, &brush));
    dc.FillSolidRect(0, 0, 4, 4, kRed);
    dc.MoveTo(0, 0);
    EXPECT_FALSE(dc.LineTo(4, 4));
    // Drawing without a surface reports failure, but the current point still moves, so position
    // tracking does not depend on a surface being attached.
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(4, 4));
    EXPECT_FALSE(dc.ExtTextOut(0, 0, ETO_OPAQUE, &r, "ab", 2, nullptr));
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    EXPECT_EQ(dc.SetPixel(0, 0, kRed), CLR_INVALID);
    EXPECT_TRUE(GdiFlush());
}

TEST(DrawingSurface, SurfaceBasics) {
    KelSurface s(3, 2, 0x05ABCDEF);
    EXPECT_EQ(s.GetPixel(2, 1), 0xABCDEFu);
    EXPECT_EQ(s.GetPixel(3, 0), CLR_INVALID);
    EXPECT_EQ(s.GetPixel(0, -1), CLR_INVALID);
    // Writes outside the surface are ignored, while reads there return CLR_INVALID, so callers may
    // pass unclipped coordinates to both.
    s.SetPixel(-1, 0, kRed);
    s.SetPixel(0, 2, kRed);
    s.Fill(0xFF000001);
    EXPECT_EQ(s.GetPixel(0, 0), 0x000001u);
    // A pixel takes 4 bytes, so a row of 3 needs 12.
    EXPECT_EQ(s.PitchBytes(), 12u);
    // A negative width is treated as 0. Such a surface has no pixels, and even (0, 0) reads as
    // CLR_INVALID.
    KelSurface none(-3, 5);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_EQ(none.GetPixel(0, 0), CLR_INVALID);
}
