// Move and resize: the pointer step per hit code with its clamps, the redraw
// of the grabbed region's marks, and the release.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/KelTestHost.h"

namespace {

// Geometry of a region record in the record's own field order: a corner and signed extents, not
// the four edges a RECT holds. A negative cx or cy is a legal value here, since a drag across the
// opposite edge leaves one until the release.
struct Rect16 {
    short x, y, cx, cy;
};

// Copies the four geometry fields out of the record, so a test compares them in one EXPECT_EQ and
// ignores fields such as select.
Rect16 Of(const _APL_REGN& r) { return {r.x, r.y, r.cx, r.cy}; }

bool operator==(const Rect16& a, const Rect16& b) {
    return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

// GoogleTest picks this up to print both sides of a failed EXPECT_EQ; without it a Rect16 would
// show as raw bytes.
std::ostream& operator<<(std::ostream& os, const Rect16& r) {
    return os << "{" << r.x << ", " << r.y << ", " << r.cx << ", " << r.cy << "}";
}

// Writes the geometry alone; selection, attributes and list links of the record stay as they were.
void Set(_APL_REGN& r, Rect16 v) {
    r.x = v.x;
    r.y = v.y;
    r.cx = v.cx;
    r.cy = v.cy;
}

// Compares two surfaces and names the first pixel where they differ.
::testing::AssertionResult SameSurface(const KelSurface& a, const KelSurface& b) {
    // Must come before the loops: they take their bounds from a alone, so with unequal sizes they
    // would read outside b or miss part of it.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << "): " << std::hex << a.GetPixel(x, y)
                       << " vs " << b.GetPixel(x, y);
    return ::testing::AssertionSuccess();
}

// A 100 x 80 image at zoom 1; the grabbed region spans x 20..60, y 30..50.
class Move : public ::testing::Test {
protected:
    // Hands the region over as already grabbed, so a test can set m_HitCode and m_DragOrigin
    // itself and call KelMovePoint without a hit test.
    void SetUp() override {
        SetupView(o, 100, 80);
        region = host.Add(20, 30, 40, 20);
        region->select = 1;
        o.m_pEditRegn = region;
    }

    // What the button-down of a move or resize does before the first move.
    int Press(CPoint p, CDC* dc) {
        // The hit test yields -1 for a miss, and then no origin is stored and nothing is drawn or
        // moved. Codes 0 to 7 are the handles, 8 is the frame line.
        o.m_HitCode = o.KelIsNearPoint(p, o.m_pEditRegn);
        if (o.m_HitCode != -1) {
            // The origin includes the scroll offset, so it names a point of the zoomed image
            // rather than of the window and stays valid when the view scrolls during the drag.
            o.m_DragOrigin = POINT{p.x + o.m_ScrollX, p.y + o.m_ScrollY};
            // The same drawing call stands on both sides of the move. With an inverting raster
            // operation the first call takes the marks off the old place and the second puts them
            // on the new one, so the record must not change before the first call.
            o.KelDrawRect(dc);
            o.KelMovePoint(p);
            o.KelDrawRect(dc);
        }
        return o.m_HitCode;
    }
    void Drag(CPoint p, CDC* dc) {
        o.KelDrawRect(dc);
        o.KelMovePoint(p);
        o.KelDrawRect(dc);
    }

    // Declaration order matters: host is built from o, and dc from the address of surface, so each
    // must follow what it refers to.
    KelTestDraw o;
    RecordingHost host{o};
    _APL_REGN* region = nullptr;
    KelSurface surface{100, 80};
    CDC dc{&surface};
};

}  // namespace

TEST_F(Move, EachHitCodeSetsItsEdgesAndClampsThem) {
    // Zoom and scroll come last with defaults, so a row names them only when it departs from zoom
    // 1 and no scroll.
    struct Case {
        const char* what;
        int code;
        CPoint p;
        Rect16 expected;
        float zoom = 1.0f;
        int scrollX = 0, scrollY = 0;
    };
    // Each row starts from edges x 20..60 and y 30..50, and the edges a code does not name stay
    // put. Top-left to (10, 15) keeps right 60 and bottom 50, giving cx 60 - 10 = 50 and cy 50 -
    // 15 = 35. Clamping applies to the edge, not to the extent: left at 130 stops at W = 100, so
    // cx is 60 - 100 = -40. The pointer becomes a pixel as (view + scroll) / zoom with the
    // fraction dropped, so view 123 at zoom 2 is pixel 61 and cx is 41.
    const Case cases[] = {
        {"top-left", 0, {10, 15}, {10, 15, 50, 35}},
        {"top", 1, {99, 25}, {20, 25, 40, 25}},
        {"top-right", 2, {70, 40}, {20, 40, 50, 10}},
        {"left", 3, {5, 0}, {5, 30, 55, 20}},
        {"right", 4, {90, 0}, {20, 30, 70, 20}},
        {"bottom-left", 5, {25, 70}, {25, 30, 35, 40}},
        {"bottom", 6, {0, 60}, {20, 30, 40, 30}},
        {"bottom-right", 7, {80, 75}, {20, 30, 60, 45}},
        {"right across the left edge", 4, {10, 0}, {20, 30, -10, 20}},
        {"right onto the left edge", 4, {20, 0}, {20, 30, 0, 20}},
        {"left across the right edge", 3, {70, 0}, {70, 30, -10, 20}},
        {"left beyond the image's right border", 3, {130, 0}, {100, 30, -40, 20}},
        {"left beyond the left border", 3, {-10, 0}, {0, 30, 60, 20}},
        {"right beyond the right border", 4, {150, 0}, {20, 30, 80, 20}},
        {"right beyond the left border", 4, {-30, 0}, {20, 30, -20, 20}},
        {"top beyond the bottom border", 1, {0, 95}, {20, 80, 40, -30}},
        {"top beyond the top border", 1, {0, -7}, {20, 0, 40, 50}},
        {"bottom beyond the top border", 6, {0, -5}, {20, 30, 40, -30}},
        {"bottom beyond the bottom border", 6, {0, 200}, {20, 30, 40, 50}},
        {"top-left beyond both borders", 0, {-50, -50}, {0, 0, 60, 50}},
        {"bottom-right beyond both borders", 7, {500, 500}, {20, 30, 80, 50}},
        {"zoom 2: view 121 is pixel 60", 4, {121, 0}, {20, 30, 40, 20}, 2.0f},
        {"zoom 2: view 122 is pixel 61", 4, {122, 0}, {20, 30, 41, 20}, 2.0f},
        {"zoom 2: view 123 is pixel 61", 4, {123, 0}, {20, 30, 41, 20}, 2.0f},
        {"scroll added before the division", 7, {40, 40}, {20, 30, 30, 15}, 1.0f, 10, 5},
        {"zoom 0 maps the pointer to pixel 0", 4, {50, 0}, {20, 30, -20, 20}, 0.0f},
        // Far beyond the image the edge still ends on the border: the
        // arithmetic is not done in 16 bits.
        {"right far beyond the right border", 4, {40000, 0}, {20, 30, 80, 20}},
        {"left far beyond the left border", 3, {-40000, 0}, {0, 30, 60, 20}},
        {"top far beyond the bottom border", 1, {0, 40000}, {20, 80, 40, -30}},
        {"INT_MIN pointer and scroll", 4, {INT_MIN, 0}, {20, 30, -20, 20}, 1.0f, INT_MIN, 0},
        {"INT_MAX pointer and scroll", 7, {INT_MAX, INT_MAX}, {20, 30, 80, 50}, 0.25f, INT_MAX,
         INT_MAX},
        {"no such code", 9, {0, 0}, {20, 30, 40, 20}},
        {"no hit", -1, {0, 0}, {20, 30, 40, 20}},
    };
    for (const Case& c : cases) {
        // KelMovePoint writes into the record, so every row has to start from the same rectangle
        // again.
        Set(*region, {20, 30, 40, 20});
        o.m_HitCode = c.code;
        o.m_Zoom = c.zoom;
        o.m_ScrollX = c.scrollX;
        o.m_ScrollY = c.scrollY;
        o.KelMovePoint(c.p);
        // The inverted and zero extents are expected as they stand: a move step does not
        // normalise, that is left to KelEndMoveRegion.
        EXPECT_EQ(Of(*region), c.expected) << c.what;
    }
}

// Code 8 shifts the corner and keeps the extents. The step is the pointer's image pixel minus the
// origin's: (35, 47) against (30, 40) gives +5 and +7, so the corner goes from (20, 30) to (25,
// 37). The origin then becomes the pointer, which makes the next step relative to this one.
TEST_F(Move, WholeRegionMovesByImagePixelsFromTheOrigin) {
    o.m_HitCode = 8;
    o.m_DragOrigin = POINT{30, 40};
    o.KelMovePoint(CPoint(35, 47));
    EXPECT_EQ(Of(*region), (Rect16{25, 37, 40, 20}));
    EXPECT_EQ(o.m_DragOrigin.x, 35);
    EXPECT_EQ(o.m_DragOrigin.y, 47);

    // Against the bottom border: y + cy stops at H.
    o.KelMovePoint(CPoint(35, 90));
    // The step of 90 - 47 = 43 would put y at 80; the limit is 80 - 20 = 60.
    EXPECT_EQ(Of(*region), (Rect16{25, 60, 40, 20}));
    EXPECT_EQ(o.m_DragOrigin.y, 90);
}

// Because the origin follows the pointer even when the border swallows part of a step, the pointer
// does not have to travel back over the lost 5 pixels before the region moves again. The price is
// that the region no longer sits under the pointer where it was grabbed.
TEST_F(Move, LeftBorderHoldsBackAndTheTurnBackMovesAtOnce) {
    Set(*region, {5, 30, 40, 20});
    o.m_HitCode = 8;
    o.m_DragOrigin = POINT{30, 40};
    o.KelMovePoint(CPoint(20, 40));  // 10 left, only 5 possible
    EXPECT_EQ(region->x, 0);
    EXPECT_EQ(o.m_DragOrigin.x, 20);  // the origin follows the pointer anyway
    o.KelMovePoint(CPoint(21, 40));
    EXPECT_EQ(region->x, 1);
    o.KelMovePoint(CPoint(22, 40));
    EXPECT_EQ(region->x, 2);
}

// With cx 120 in an image of 100 both borders cannot be kept. The right one wins: x would be 3,
// but x + cx may not pass 100, so x ends at 100 - 120 = -20 and is not raised to 0 again.
TEST_F(Move, RegionWiderThanTheImageEndsBeforeZero) {
    Set(*region, {0, 10, 120, 20});
    o.m_HitCode = 8;
    o.m_DragOrigin = POINT{50, 40};
    o.KelMovePoint(CPoint(53, 40));
    EXPECT_EQ(Of(*region), (Rect16{-20, 10, 120, 20}));
}

// Pointer and origin are each turned into a pixel before they are subtracted. From 100 (pixel 50),
// views 101 to 104 are pixels 50, 51, 51 and 52, hence x 20, 21, 21, 22. Subtracting first would
// give a distance of 1 view pixel per step, which halves to 0 each time, and a slow drag would
// never move the region.
TEST_F(Move, ZoomTwoMovesEverySecondViewPixel) {
    o.SetImageAttr(0, 0, 100, 80, 2.0f, 0, 0, 0, 0);
    o.m_HitCode = 8;
    o.m_DragOrigin = POINT{100, 100};
    const int expectedX[] = {20, 21, 21, 22};
    for (int step = 0; step < 4; ++step) {
        o.KelMovePoint(CPoint(101 + step, 100));
        EXPECT_EQ(region->x, expectedX[step]) << "view " << 101 + step;
    }
    EXPECT_EQ(region->y, 30);
}

TEST_F(Move, ScrollBetweenTwoStepsDoesNotMakeTheRegionJump) {
    o.m_HitCode = 8;
    o.m_DragOrigin = POINT{30, 40};  // pressed at view (30, 40), no scroll
    o.m_ScrollX = 10;                // the view scrolled 10 pixels right
    // View 20 plus scroll 10 is 30, equal to the stored origin, so the step is 0. At view 25 the
    // sum is 35 and the region moves by 5.
    o.KelMovePoint(CPoint(20, 40));  // the same image point
    EXPECT_EQ(Of(*region), (Rect16{20, 30, 40, 20}));
    o.KelMovePoint(CPoint(25, 40));
    EXPECT_EQ(region->x, 25);
}

// Pointer plus scroll exceeds int here and has to saturate, as the stored origin shows. The region
// still ends on the borders: 100 - 40 = 60 and 80 - 20 = 60.
TEST_F(Move, WholeRegionMoveWithExtremeValues) {
    o.m_HitCode = 8;
    o.m_DragOrigin = POINT{0, 0};
    o.m_ScrollX = INT_MAX;
    o.m_ScrollY = INT_MAX;
    o.KelMovePoint(CPoint(INT_MAX, INT_MAX));
    EXPECT_EQ(Of(*region), (Rect16{60, 60, 40, 20}));
    EXPECT_EQ(o.m_DragOrigin.x, INT_MAX);

    // The origin is still INT_MAX from the step before, so the distance to INT_MIN does not fit an
    // int either; the clamp must see a large negative step, not a wrapped one.
    o.m_ScrollX = INT_MIN;
    o.m_ScrollY = INT_MIN;
    o.KelMovePoint(CPoint(INT_MIN, INT_MIN));
    EXPECT_EQ(Of(*region), (Rect16{0, 0, 40, 20}));
    EXPECT_EQ(o.m_DragOrigin.y, INT_MIN);

    // At zoom 0 pointer and origin both map to pixel 0, so their difference is 0, while the origin
    // keeps following the pointer.
    o.m_Zoom = 0.0f;  // no step at all
    o.m_ScrollX = o.m_ScrollY = 0;
    o.KelMovePoint(CPoint(70, 70));
    EXPECT_EQ(Of(*region), (Rect16{0, 0, 40, 20}));
    EXPECT_EQ(o.m_DragOrigin.x, 70);
}

// Code 4 at view 90 would widen the region to 70, so the unchanged record shows that the null
// pointer alone stops the step. The surface is compared with a new one because KelDrawRect must
// leave it blank too.
TEST_F(Move, NoEditRegionMeansNothingMoves) {
    o.m_pEditRegn = nullptr;
    o.m_HitCode = 4;
    o.KelMovePoint(CPoint(90, 0));
    o.KelDrawRect(&dc);
    EXPECT_EQ(Of(*region), (Rect16{20, 30, 40, 20}));
    EXPECT_TRUE(SameSurface(surface, KelSurface(100, 80)));
}

// The release first turns the record round, then compares it with the rectangle in m_OrgRegnRect
// and sends one message if they differ.
TEST_F(Move, ReleaseNormalisesAndReportsOnlyAChange) {
    struct Case {
        const char* what;
        Rect16 live, expected;
        bool reported;
    };
    // A negative extent moves the corner back by that amount: x 20 with cx -10 covers 10..20 and
    // becomes x 10, cx 10. A zero extent becomes 1 with the corner unmoved, so no empty region
    // survives a release.
    const Case cases[] = {
        {"unchanged", {20, 30, 40, 20}, {20, 30, 40, 20}, false},
        {"negative width flips", {20, 30, -10, 20}, {10, 30, 10, 20}, true},
        {"zero width becomes 1", {20, 30, 0, 20}, {20, 30, 1, 20}, true},
        {"zero height becomes 1", {20, 30, 40, 0}, {20, 30, 40, 1}, true},
        {"both zero", {20, 30, 0, 0}, {20, 30, 1, 1}, true},
        {"left beyond W: between the old right edge and W", {100, 30, -40, -5}, {60, 25, 40, 5}, true},
        {"moved only", {25, 35, 40, 20}, {25, 35, 40, 20}, true},
    };
    for (const Case& c : cases) {
        // This one is in edges: 20, 30, 60, 50 is the same rectangle as corner (20, 30) with
        // extents 40 x 20.
        o.m_OrgRegnRect = RECT{20, 30, 60, 50};
        o.m_EditRegnNo = 0;
        o.m_HitCode = 4;
        // Cleared in each pass so that the 1 checked below can only come from this release, also
        // where nothing changed and no message goes out.
        o.m_CellRedraw = 0;
        Set(*region, c.live);
        host.ClearLog();
        o.KelEndMoveRegion(&dc);
        EXPECT_EQ(Of(*region), c.expected) << c.what;
        EXPECT_EQ(host.log.size(), c.reported ? 1u : 0u) << c.what;
        EXPECT_EQ(o.m_CellRedraw, 1) << c.what;
        EXPECT_EQ(region->select, 1) << c.what;  // the release deselects nothing
    }
}

TEST_F(Move, FrameLinePressAndReleaseChangeNothing) {
    o.m_CellRedraw = 0;
    // The frame lies one pixel outside the record, so y 29 belongs to a region that starts at 30.
    // Press moves with the pointer still on its origin, a step of 0, and the release finds nothing
    // to report.
    ASSERT_EQ(Press(CPoint(30, 29), &dc), 8);  // top frame line, between handles
    o.KelEndMoveRegion(&dc);
    EXPECT_EQ(Of(*region), (Rect16{20, 30, 40, 20}));
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(o.m_CellRedraw, 1);
}

TEST_F(Move, HandlePressReportsTheChangeWithIndexAndAddress) {
    // The grabbed region is second in the list, after an unselected one.
    Set(*region, {70, 60, 10, 10});
    region->select = 0;
    _APL_REGN* grabbed = host.Add(20, 30, 40, 20);
    grabbed->select = 1;

    // Before the press m_pEditRegn still points to the first record from SetUp; the hit test
    // redirects it to the selected one. The handle sits at (61, 51), one pixel beyond the corner
    // (60, 50), so the press alone already stretches the region to 41 x 21.
    ASSERT_EQ(Press(CPoint(61, 51), &dc), 7);  // bottom-right handle
    ASSERT_EQ(o.m_pEditRegn, grabbed);
    EXPECT_EQ(Of(*grabbed), (Rect16{20, 30, 41, 21}));  // set at the press already
    RECT oldDuring{};
    Rect16 newDuring{};
    int indexDuring = -1;
    // Runs inside KelEndMoveRegion, while the message is being handled. A host reads the old
    // rectangle and the index through the getters at that moment, and must find the record already
    // final.
    host.onMessage = [&](const LoggedMessage&) {
        oldDuring = o.GetSelLayoutRect();
        indexDuring = o.GetReSizeRegionNo();
        newDuring = Of(*grabbed);
    };
    o.KelEndMoveRegion(&dc);
    ASSERT_EQ(host.Messages(), std::vector<UINT>{WM_LAYOUT_CHANGED});
    // wParam carries the zero-based list index and lParam the record's address.
    EXPECT_EQ(host.log[0].wParam, 1u);
    EXPECT_EQ(host.log[0].lParam, reinterpret_cast<LPARAM>(grabbed));
    EXPECT_EQ(CRect(oldDuring), CRect(20, 30, 60, 50));
    EXPECT_EQ(indexDuring, 1);
    EXPECT_EQ(newDuring, (Rect16{20, 30, 41, 21}));
}

// The step is 0, but the border clamp runs all the same and lifts x from -10 to 0. That counts as
// a change, so unlike a plain frame press this one is reported.
TEST_F(Move, FrameLinePressPullsARegionInsideTheImage) {
    Set(*region, {-10, 30, 40, 20});
    ASSERT_EQ(Press(CPoint(0, 29), &dc), 8);
    EXPECT_EQ(Of(*region), (Rect16{0, 30, 40, 20}));
    o.KelEndMoveRegion(&dc);
    EXPECT_EQ(host.Messages(), std::vector<UINT>{WM_LAYOUT_CHANGED});
}

TEST_F(Move, ReleaseWithoutRegionOrDeviceContext) {
    // No grabbed region: nothing to finish, but the grid redraw is asked for.
    o.m_pEditRegn = nullptr;
    o.m_CellRedraw = 0;
    o.KelEndMoveRegion(&dc);
    EXPECT_EQ(o.m_CellRedraw, 1);
    EXPECT_TRUE(host.log.empty());

    // No device context: nothing is drawn, but the record is still turned
    // round and the change reported, so no region is left inverted.
    o.m_pEditRegn = region;
    // No press ran in this test, so the rectangle to compare with is set by hand.
    o.m_OrgRegnRect = RECT{20, 30, 60, 50};
    o.m_CellRedraw = 0;
    Set(*region, {20, 30, -10, 20});
    o.KelDrawRect(nullptr);
    o.KelEndMoveRegion(nullptr);
    EXPECT_EQ(Of(*region), (Rect16{10, 30, 10, 20}));
    EXPECT_EQ(host.Messages(), std::vector<UINT>{WM_LAYOUT_CHANGED});
    EXPECT_EQ(o.m_CellRedraw, 1);
}

// m_CellRedraw asks for one drawing of the cell grid. KelDrawRect clears it only for a region of
// class 6 outside cell-selection mode; otherwise the request stays pending. The region here has no
// table attached, and the flag is still taken.
TEST_F(Move, GridRedrawIsOneShotForColourClassSixOnly) {
    struct Case {
        const char* what;
        short kind;
        int cellSelMode;
        int afterDraw;
    };
    const Case cases[] = {
        {"class 6 takes it", 5, 0, 0},
        {"class 6 in cell-selection mode keeps it", 5, 1, 1},
        {"the table class keeps it", 2, 0, 1},
        {"class 0 keeps it", 1, 0, 1},
    };
    for (const Case& c : cases) {
        region->attr.kind = c.kind;
        o.m_CellSelMode = c.cellSelMode;
        // Armed again per row, since the class 6 row clears it.
        o.m_CellRedraw = 1;
        o.KelDrawRect(&dc);
        EXPECT_EQ(o.m_CellRedraw, c.afterDraw) << c.what;
    }
}

// ---- pixels: the marks of the grabbed region -------------------------------

namespace {

class MovePixels : public ::testing::Test {
protected:
    // A smaller image without regions; each pixel test adds its own.
    void SetUp() override { SetupView(o, 64, 48); }

    KelTestDraw o;
    RecordingHost host{o};
    const KelSurface white{64, 48};
};

}  // namespace

TEST_F(MovePixels, FirstRedrawErasesThePaintedMarksAndTheSecondRestoresThem) {
    struct Case {
        const char* what;
        Rect16 r;
    };
    const Case cases[] = {
        {"inside the view", {10, 8, 30, 20}},
        {"at the image's top-left: frame pulled in to 1", {0, 0, 30, 20}},
        {"beyond the right and bottom: frame pulled in", {40, 30, 30, 30}},
    };
    for (const Case& c : cases) {
        KelTestDraw view;  // a fresh object and list per case
        RecordingHost viewHost(view);
        SetupView(view, 64, 48);
        _APL_REGN* r = viewHost.Add(c.r.x, c.r.y, c.r.cx, c.r.cy);
        r->select = 1;
        KelSurface s(64, 48);
        CDC dc(&s);
        view.DrawLayout(&dc);
        // A copy, kept because the drawing calls below go on changing s.
        const KelSurface painted = s;
        // Without marks on the surface the comparisons below would hold even if KelDrawRect drew
        // nothing.
        ASSERT_FALSE(SameSurface(painted, white)) << c.what;

        // With R2_NOTXORPEN a pen over its own colour gives white, and over white gives its own
        // colour. So one pass erases the painted marks and the next restores them exactly,
        // provided KelDrawRect hits the same pixels with the same colour as DrawLayout. The caller
        // selects this mode and must find it, and its pen, unchanged afterwards.
        dc.SetROP2(R2_NOTXORPEN);
        CPen* penBefore = dc.GetCurrentPen();
        view.m_pEditRegn = r;
        view.KelDrawRect(&dc);
        EXPECT_TRUE(SameSurface(s, white)) << c.what;
        view.KelDrawRect(&dc);
        EXPECT_TRUE(SameSurface(s, painted)) << c.what;
        EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN) << c.what;
        EXPECT_EQ(dc.GetCurrentPen(), penBefore) << c.what;
    }
}

TEST_F(MovePixels, InvertedRecordIsMarkedAroundTheCoveredArea) {
    // Corner (30, 28) with extents of -20 covers x 10..30 and y 8..28, the same area as the plain
    // record written below. Marks placed from the raw corner and extents would differ between the
    // two.
    _APL_REGN* r = host.Add(30, 28, -20, -20);
    o.m_pEditRegn = r;
    KelSurface inverted(64, 48);
    CDC dcInverted(&inverted);
    dcInverted.SetROP2(R2_NOTXORPEN);
    o.KelDrawRect(&dcInverted);

    r->x = 10;
    r->y = 8;
    r->cx = 20;
    r->cy = 20;
    KelSurface plain(64, 48);
    CDC dcPlain(&plain);
    dcPlain.SetROP2(R2_NOTXORPEN);
    o.KelDrawRect(&dcPlain);
    ASSERT_FALSE(SameSurface(plain, white));
    EXPECT_TRUE(SameSurface(inverted, plain));
}

// Rebuilds by hand what KelDrawRect should draw for a pending grid request, and compares the
// surfaces.
TEST_F(MovePixels, GridRedrawUsesTheClippedFrameWithTheScrollAsOrigin) {
    _APL_REGN* r = host.Add(10, 8, 30, 20, 5);  // colour class 6
    host.AddTable(r, 2, 3);
    o.m_ScrollX = 4;
    o.m_ScrollY = 2;
    o.m_pEditRegn = r;
    // Has to be set before the first drawing, which uses up the request; the third surface below
    // relies on that to get marks without a grid.
    o.m_CellRedraw = 1;
    KelSurface got(64, 48);
    CDC dc(&got);
    dc.SetROP2(R2_NOTXORPEN);
    o.KelDrawRect(&dc);

    // Frame (5, 5, 37, 27); the grid origin adds the scroll back.
    KelSurface want(64, 48);
    // View edges are the record minus the scroll, widened by one: left 10 - 4 - 1 = 5, top 8 - 2 -
    // 1 = 5, right 40 - 4 + 1 = 37, bottom 28 - 2 + 1 = 27. The grid origin is 5 + 4 = 9 and 5 + 2
    // = 7.
    CDC dcWant(&want);
    dcWant.SetROP2(R2_NOTXORPEN);
    CPen* old = dcWant.SelectObject(&o.m_Pen[6]);
    o.DrawCell(r, &dcWant, 1, 9, 7);
    o.KelDrawSelectedOneRegion(&dcWant, CRect(5, 5, 37, 27), 6);
    dcWant.SelectObject(old);

    KelSurface marksOnly(64, 48);
    CDC dcMarks(&marksOnly);
    dcMarks.SetROP2(R2_NOTXORPEN);
    o.KelDrawRect(&dcMarks);  // the one shot is gone
    // Shows that the grid leaves pixels of its own, so the match below covers the grid and not
    // just the marks.
    ASSERT_FALSE(SameSurface(marksOnly, want));
    EXPECT_TRUE(SameSurface(got, want));
}

// Runs paint, drag and release on one surface and compares it with a new painting, so a mark left
// behind or erased twice at any step shows up.
TEST_F(MovePixels, WholeDragEndsWithTheMarksOfAFreshPainting) {
    _APL_REGN* r = host.Add(20, 10, 20, 20);
    r->select = 1;
    KelSurface s(64, 48);
    CDC dc(&s);
    o.DrawLayout(&dc);
    dc.SetROP2(R2_NOTXORPEN);

    // Right handle dragged across the left edge, released there.
    o.m_HitCode = o.KelIsNearPoint(CPoint(41, 20), o.m_pEditRegn);
    ASSERT_EQ(o.m_HitCode, 4);
    // With the left edge at 20, cx runs through 21, 10, -5 and -8. The release turns x 20, cx -8
    // into x 12, cx 8.
    for (int x : {41, 30, 15, 12}) {
        o.KelDrawRect(&dc);
        o.KelMovePoint(CPoint(x, 20));
        o.KelDrawRect(&dc);
    }
    o.KelEndMoveRegion(&dc);
    EXPECT_EQ(Of(*r), (Rect16{12, 10, 8, 20}));

    KelSurface fresh(64, 48);
    CDC dcFresh(&fresh);
    o.DrawLayout(&dcFresh);
    ASSERT_FALSE(SameSurface(fresh, white));
    EXPECT_TRUE(SameSurface(s, fresh));
}
