// The rubber band: its drawing, the band turned into a region or a
// selection, and the operations the host calls on the band.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/KelTestHost.h"

namespace {

// Counts beeps while alive; the default handler is back afterwards.
class BeepCounter {
public:
    BeepCounter() {
        KelSetBeepHandler([this](UINT type) {
            ++count;
            lastType = type;
        });
    }
    ~BeepCounter() { KelSetBeepHandler(KelBeepHandler()); }
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    int count = 0;
    UINT lastType = 0xFFFF;
};

bool OnOutline(const RECT& r, int x, int y) {
    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    return inside && (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
}

// Every pixel that differs between the two surfaces lies on the outline of
// r, and each of the four sides has at least one changed pixel. The dot
// pattern itself is not fixed.
void ExpectOutlineOnly(const KelSurface& before, const KelSurface& after, const RECT& r) {
    int top = 0, bottom = 0, left = 0, right = 0, stray = 0;
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x) {
            if (before.GetPixel(x, y) == after.GetPixel(x, y)) continue;
            if (!OnOutline(r, x, y)) {
                ++stray;
                continue;
            }
            top += y == r.top;
            bottom += y == r.bottom - 1;
            left += x == r.left;
            right += x == r.right - 1;
        }
    EXPECT_EQ(stray, 0) << "pixels changed off the band's outline";
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom, 0);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

std::vector<UINT> Msgs(std::initializer_list<UINT> m) { return m; }

// A host with a 500 x 400 image at zoom 1 shown in a 500 x 400 client area,
// drawn on a small surface.
class Band : public ::testing::Test {
protected:
    void SetUp() override { SetupView(o, 500, 400); }

    void SetBand(int l, int t, int r, int b) { o.m_DragRect = RECT{l, t, r, b}; }
    void Paint(KelSurface& s) {
        CDC d(&s);
        s.Fill(kWhite);
        o.DrawLayout(&d);
    }

    KelTestDraw o;
    RecordingHost host{o};
    KelSurface surface{64, 48};
    CDC dc{&surface};
};

TEST_F(Band, DrawDragRectInvertsOnlyTheOutlineAndGivesTheContextBack) {
    surface.Fill(0x3366CC);
    for (int x = 0; x < 64; x += 3) surface.SetPixel(x, 20, 0x00FF00);  // a pattern under the band
    const KelSurface before = surface;

    CBrush black;
    black.CreateSolidBrush(kBlack);
    CPen red(PS_SOLID, 1, 0x0000FF);
    dc.SetROP2(R2_COPYPEN);
    CBrush* brushBefore = dc.SelectObject(&black);
    CPen* penBefore = dc.SelectObject(&red);
    ASSERT_NE(brushBefore, nullptr);
    ASSERT_NE(penBefore, nullptr);

    SetBand(5, 6, 40, 30);
    o.KelDrawDragRect(&dc);
    // Outline only, even with a black brush in the context.
    ExpectOutlineOnly(before, surface, o.m_DragRect);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetCurrentPen(), &red);
    EXPECT_EQ(dc.GetCurrentBrush(), &black);

    o.KelDrawDragRect(&dc);
    EXPECT_TRUE(surface == before) << "drawing the band twice restores the surface";

    o.KelDrawDragRect(nullptr);  // nothing, no crash
}

TEST_F(Band, DrawDragRectOfAZeroSizeBandDrawsNothing) {
    const KelSurface before = surface;
    SetBand(10, 10, 10, 10);
    o.KelDrawDragRect(&dc);
    EXPECT_TRUE(surface == before);
}

struct RegionSetCase {
    const char* what;
    float zoom;
    int scrollX, scrollY;
    int imageW, imageH;
    RECT band;
    bool made;  // false: refused with one beep
    _APPEND_INFO append;
};

TEST_F(Band, RegionSetMapsCutsAndAppendsTheBand) {
    const RegionSetCase cases[] = {
        {"plain", 1.0f, 0, 0, 500, 400, {10, 20, 110, 70}, true, {10, 20, 100, 50}},
        {"zoom 1.5 maps the size on its own", 1.5f, 0, 0, 500, 400, {10, 0, 25, 15}, true, {6, 0, 10, 10}},
        {"zoom 2.0", 2.0f, 0, 0, 500, 400, {11, 21, 31, 41}, true, {5, 10, 10, 10}},
        {"scroll offsets are added", 1.0f, 100, 50, 500, 400, {10, 10, 60, 40}, true, {110, 60, 50, 30}},
        {"cut at the right edge", 1.0f, 0, 0, 500, 400, {450, 10, 600, 20}, true, {450, 10, 50, 10}},
        {"cut at the bottom edge", 1.0f, 0, 0, 500, 400, {10, 380, 20, 450}, true, {10, 380, 10, 20}},
        {"cut at the left edge", 1.0f, 0, 0, 500, 400, {-30, 10, 70, 20}, true, {0, 10, 70, 10}},
        {"cut at the top edge", 1.0f, 0, 0, 500, 400, {10, -5, 20, 15}, true, {10, 0, 10, 15}},
        {"cut on all sides", 1.0f, 0, 0, 500, 400, {-10, -10, 600, 500}, true, {0, 0, 500, 400}},
        {"zero width raised to 1", 1.0f, 0, 0, 500, 400, {20, 20, 20, 40}, true, {20, 20, 1, 20}},
        {"narrower than an image pixel", 2.0f, 0, 0, 500, 400, {20, 20, 21, 40}, true, {10, 10, 1, 10}},
        {"ending at the left edge", 1.0f, 0, 0, 500, 400, {-30, 10, 0, 20}, true, {0, 10, 1, 10}},
        {"x keeps its low 16 bits", 1.0f, 70000, 0, 100000, 400, {0, 0, 10, 10}, true, {4464, 0, 10, 10}},
        {"starts at the right edge", 1.0f, 0, 0, 500, 400, {500, 10, 600, 20}, false, {}},
        {"starts at the bottom edge", 1.0f, 0, 0, 500, 400, {10, 400, 20, 420}, false, {}},
        {"starts right of the scrolled image", 1.0f, 450, 0, 500, 400, {50, 10, 60, 20}, false, {}},
        {"wholly left of the image", 1.0f, 0, 0, 500, 400, {-50, 10, -10, 20}, false, {}},
        {"wholly above the image", 1.0f, 0, 0, 500, 400, {10, -50, 20, -10}, false, {}},
    };
    for (const RegionSetCase& c : cases) {
        SCOPED_TRACE(c.what);
        KelTestDraw t;
        RecordingHost h(t);
        SetupView(t, 500, 400, c.zoom);
        t.SetImageAttr(c.scrollX, c.scrollY, c.imageW, c.imageH, c.zoom, 1, 1, 50, 50);
        t.m_DragRect = c.band;
        t.m_DragFlag = 1;
        t.m_DragNoRegn = 1;
        BeepCounter beeps;

        t.RegionSet(&dc);

        if (c.made) {
            EXPECT_EQ(beeps.count, 0);
            ASSERT_EQ(h.Messages(), Msgs({WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_APPEND}));
            const _APPEND_INFO& a = h.log[1].append;
            EXPECT_EQ(a.x, c.append.x);
            EXPECT_EQ(a.y, c.append.y);
            EXPECT_EQ(a.cx, c.append.cx);
            EXPECT_EQ(a.cy, c.append.cy);
            EXPECT_EQ(t.GetDragFlag(), 0);
            EXPECT_EQ(t.GetDragNoRegnFlag(), 0);
        } else {
            EXPECT_EQ(beeps.count, 1);
            EXPECT_EQ(beeps.lastType, 0u);
            EXPECT_TRUE(h.log.empty());
            EXPECT_EQ(t.GetDragFlag(), 1);
            EXPECT_EQ(t.GetDragNoRegnFlag(), 1);
        }
        // The band itself is never emptied here.
        EXPECT_EQ(CRect(t.m_DragRect), CRect(c.band));
    }
}

TEST_F(Band, RegionSetWithAnAllZeroBandDoesNothingAtAll) {
    BeepCounter beeps;
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;
    const KelSurface before = surface;
    o.RegionSet(&dc);
    EXPECT_EQ(beeps.count, 0);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(o.m_DragFlag, 1);
    EXPECT_EQ(o.m_DragNoRegn, 1);
    EXPECT_TRUE(surface == before);
}

TEST_F(Band, RegionSetRepaintsTheLayoutWithTheNewRegion) {
    host.Add(2, 2, 10, 10);
    Paint(surface);
    SetBand(20, 15, 40, 30);
    o.m_DragNoRegn = 1;
    o.RegionSet(&dc);
    ASSERT_EQ(host.Count(), 2);
    // The new region's frame is painted over what was there; the band is
    // not drawn (its flag is 0 now) and its outline, never drawn, is absent.
    KelSurface fresh(64, 48);
    Paint(fresh);
    EXPECT_TRUE(surface == fresh);
}

TEST_F(Band, ImageDragTogglesTheRegionsWhollyInsideTheMappedEdges) {
    o.SetImageAttr(0, 0, 500, 400, 2.0f, 0, 0, 0, 0);
    // Band (21, 21)-(81, 61) maps to the edges L 10, T 10, R 40, B 30.
    SetBand(21, 21, 81, 61);
    _APL_REGN* exact = host.Add(10, 10, 30, 20);   // right edge 40 = R: inside
    _APL_REGN* over = host.Add(10, 10, 31, 5);     // right edge R + 1: outside
    _APL_REGN* lower = host.Add(12, 12, 5, 19);    // bottom B + 1: outside
    _APL_REGN* selected = host.Add(20, 20, 5, 5);  // inside and selected: deselected
    _APL_REGN* away = host.Add(100, 100, 5, 5);
    selected->select = 1;

    o.KelImageDrag(&dc);
    EXPECT_EQ(exact->select, 1);
    EXPECT_EQ(over->select, 0);
    EXPECT_EQ(lower->select, 0);
    EXPECT_EQ(selected->select, 0);
    EXPECT_EQ(away->select, 0);
    EXPECT_EQ(o.m_DragNoRegn, 0);

    SetBand(300, 300, 400, 400);  // encloses nothing
    o.KelImageDrag(&dc);
    EXPECT_EQ(o.m_DragNoRegn, 1);
    EXPECT_EQ(exact->select, 1);
}

TEST_F(Band, ImageLClickTogglesTheRegionUnderThePoint) {
    _APL_REGN* a = host.Add(10, 10, 20, 20);
    o.KelImageLClick(CPoint(5, 5), &dc);  // within the 6-pixel tolerance
    EXPECT_EQ(a->select, 1);
    o.KelImageLClick(CPoint(20, 20), &dc);
    EXPECT_EQ(a->select, 0);
    o.KelImageLClick(CPoint(60, 60), &dc);  // nothing there
    EXPECT_EQ(a->select, 0);
}

TEST_F(Band, LClickLayoutUsesThePointAsGivenAndLeavesTheRasterMode) {
    _APL_REGN* a = host.Add(10, 10, 10, 10);
    // A logical mapping that would move the point well away from the region.
    dc.SetWindowOrg(100, 100);
    dc.SetROP2(R2_MASKPEN);
    o.LClickLayout(CPoint(15, 15), &dc);
    EXPECT_EQ(a->select, 1);
    EXPECT_EQ(dc.GetROP2(), R2_MASKPEN);
    o.LClickLayout(CPoint(15, 15), nullptr);  // nothing, no crash
    EXPECT_EQ(a->select, 1);
}

TEST_F(Band, SetRectLayoutErasesTheShownBandAndMakesARegion) {
    Paint(surface);
    const KelSurface before = surface;
    SetBand(5, 6, 30, 25);
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;
    o.KelDrawDragRect(&dc);
    dc.SetROP2(R2_COPYPEN);

    o.SetRectLayout(&dc);
    ASSERT_EQ(host.Messages(), Msgs({WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_APPEND}));
    EXPECT_EQ(host.log[1].append.x, 5);
    EXPECT_EQ(host.log[1].append.cx, 25);
    EXPECT_EQ(o.m_DragFlag, 0);
    EXPECT_EQ(o.m_DragNoRegn, 0);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    // The outline is gone; the repaint drew the new region.
    KelSurface fresh(64, 48);
    Paint(fresh);
    EXPECT_TRUE(surface == fresh);
    EXPECT_TRUE(before != fresh);

    // The band is still held: a second call makes a second region from it.
    o.SetRectLayout(&dc);
    EXPECT_EQ(host.Count(), 2);
}

TEST_F(Band, SetRectLayoutRefusedKeepsTheFlagButErasesTheOutline) {
    BeepCounter beeps;
    Paint(surface);
    const KelSurface before = surface;
    o.SetImageAttr(0, 0, 20, 20, 1.0f, 0, 0, 0, 0);  // the band starts right of the image
    SetBand(30, 5, 50, 25);
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;
    o.KelDrawDragRect(&dc);

    o.SetRectLayout(&dc);
    EXPECT_EQ(beeps.count, 1);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(o.m_DragFlag, 1);
    EXPECT_EQ(o.m_DragNoRegn, 1);
    EXPECT_TRUE(surface == before);

    o.SetRectLayout(nullptr);  // nothing at all
    EXPECT_EQ(beeps.count, 1);
}

TEST_F(Band, DeleteLayoutDragErasesAndForgetsThePendingBand) {
    const KelSurface before = surface;
    SetBand(5, 6, 30, 25);
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;
    o.KelDrawDragRect(&dc);
    dc.SetROP2(R2_MASKPEN);

    o.DeleteLayoutDrag(&dc);
    EXPECT_TRUE(surface == before);
    EXPECT_EQ(o.GetDragFlag(), 0);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 1);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(0, 0, 0, 0));
    EXPECT_EQ(dc.GetROP2(), R2_MASKPEN);
    EXPECT_TRUE(host.log.empty());

    // An emptied band draws nothing when deleted again.
    o.DeleteLayoutDrag(&dc);
    EXPECT_TRUE(surface == before);
}

TEST_F(Band, OffsetLayoutDragMovesAlongOneAxis) {
    SetBand(10, 20, 30, 40);
    o.OffsetLayoutDrag(5, 7);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(15, 20, 35, 40));
    o.OffsetLayoutDrag(0, 7);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(15, 27, 35, 47));
    o.OffsetLayoutDrag(-15, 0);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(0, 27, 20, 47));
}

TEST_F(Band, GetDrawRectGivesOriginAndExtent) {
    struct Case {
        const char* what;
        float zoom;
        int scrollX, scrollY;
        RECT band;
        CRect expected;
    };
    const Case cases[] = {
        {"zoom 1.5", 1.5f, 0, 0, {10, 0, 25, 15}, CRect(6, 0, 10, 10)},
        {"zoom 2.0: right holds the width", 2.0f, 0, 0, {11, 21, 31, 41}, CRect(5, 10, 10, 10)},
        {"all-zero band", 2.0f, 30, 21, {0, 0, 0, 0}, CRect(15, 10, 0, 0)},
        {"no cut to the image", 1.0f, 0, 0, {-30, 450, 700, 460}, CRect(-30, 450, 730, 10)},
        {"16-bit values", 1.0f, 40000, 0, {0, 0, 10, 10}, CRect(-25536, 0, 10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o.SetImageAttr(c.scrollX, c.scrollY, 500, 400, c.zoom, 0, 0, 0, 0);
        o.m_DragRect = c.band;
        EXPECT_EQ(o.GetDrawRect(), c.expected);
    }
}

TEST_F(Band, FlagAccessorsOnlyStore) {
    const KelSurface before = surface;
    SetBand(5, 5, 20, 20);
    o.SetDragFlag(1);
    o.SetDragNoRegnFlag(1);
    EXPECT_EQ(o.GetDragFlag(), 1);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 1);
    o.SetDragFlag(0);
    EXPECT_EQ(o.GetDragFlag(), 0);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 1);
    EXPECT_TRUE(surface == before);
}

// SelectLayoutAll on a 400 x 300 image at zoom 1 scrolled to (100, 50),
// shown in a 64 x 48 client area.
class SelectAll : public Band {
protected:
    void SetUp() override {
        SetupView(o, 400, 300);
        o.SetClientRect(CRect(0, 0, 64, 48));
        o.SetImageAttr(100, 50, 400, 300, 1.0f, 1, 1, 50, 50);
    }
};

TEST_F(SelectAll, SelectsTheRegionsInsideTheImageAndTogglesTheOneAtTheCorner) {
    _APL_REGN* corner = host.Add(95, 45, 20, 20);   // its view frame holds (0, 0)
    _APL_REGN* inside = host.Add(200, 100, 30, 30);
    _APL_REGN* edge = host.Add(370, 270, 30, 30);   // ends at the image's far corner
    _APL_REGN* beyond = host.Add(380, 10, 40, 10);  // partly outside the image
    _APL_REGN* table = host.Add(150, 150, 20, 20, 2);
    host.AddTable(table, 1, 2);
    CRect cells(150, 150, 170, 170);
    o.GetCheckCell(table, cells);
    ASSERT_GT(o.m_SelCellArray.GetSize(), 0);

    SetBand(1, 1, 10, 10);  // an old band on screen
    o.m_DragFlag = 1;
    o.KelDrawDragRect(&dc);
    dc.SetROP2(R2_COPYPEN);

    o.SelectLayoutAll(&dc);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(-100, -50, 301, 251));
    EXPECT_EQ(corner->select, 0);
    EXPECT_EQ(inside->select, 1);
    EXPECT_EQ(edge->select, 1);
    EXPECT_EQ(beyond->select, 0);
    EXPECT_EQ(table->select, 1);
    EXPECT_EQ(o.m_SelCellArray.GetSize(), 0);
    EXPECT_EQ(o.GetDragFlag(), 1);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 0);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_TRUE(host.log.empty());
}

TEST_F(SelectAll, DeselectsFirstSoEveryRegionEndsByItsPlace) {
    _APL_REGN* outside = host.Add(380, 10, 40, 10);
    outside->select = 1;
    o.SelectLayoutAll(&dc);
    EXPECT_EQ(outside->select, 0);
}

TEST_F(SelectAll, OnAnEmptyListLeavesAPendingBandAroundTheImage) {
    o.SelectLayoutAll(&dc);
    EXPECT_EQ(o.GetDragFlag(), 1);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 1);

    // The next press makes it a region covering the whole image.
    o.LButtonDownLayout(&dc, 0, CPoint(30, 30));
    ASSERT_EQ(host.Messages(), Msgs({WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_APPEND}));
    const _APPEND_INFO& a = host.log[1].append;
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.cx, 400);
    EXPECT_EQ(a.cy, 300);
    o.LButtonUpLayout(&dc, 0, CPoint(30, 30));
}

TEST_F(SelectAll, DoesNothingInNumberingModeOrWithoutADeviceContext) {
    _APL_REGN* inside = host.Add(200, 100, 30, 30);
    const KelSurface before = surface;
    o.m_YomiJyunMode = 1;
    o.SelectLayoutAll(&dc);
    o.m_YomiJyunMode = 0;
    o.SelectLayoutAll(nullptr);
    EXPECT_EQ(inside->select, 0);
    EXPECT_EQ(o.GetDragFlag(), 0);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(0, 0, 0, 0));
    EXPECT_TRUE(surface == before);
}

TEST_F(SelectAll, TheCornerIsTheClientOriginInLogicalCoordinates) {
    // With the window origin at (40, 40) the client's top-left corner is the
    // logical point (40, 40): the region there is toggled back, the one at
    // the view's (0, 0) stays selected.
    _APL_REGN* atZero = host.Add(95, 45, 20, 20);
    _APL_REGN* atCorner = host.Add(138, 88, 10, 10);
    dc.SetWindowOrg(40, 40);
    o.SelectLayoutAll(&dc);
    EXPECT_EQ(atZero->select, 1);
    EXPECT_EQ(atCorner->select, 0);
}

}  // namespace
