// Hit testing: the seven layers of an axis, the handle test over the selected
// regions, the tolerance test and the index lookup.
#include <gtest/gtest.h>

#include <climits>

#include "support/KelTestHost.h"

namespace {

class HitTest : public ::testing::Test {
protected:
    void SetUp() override { SetupView(o, 400, 300); }

    _APL_REGN* AddSelected(int x, int y, int cx, int cy) {
        _APL_REGN* r = host.Add(x, y, cx, cy);
        r->select = 1;
        return r;
    }

    KelTestDraw o;
    RecordingHost host{o};
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(HitTest, LayerBoundariesFiveEitherSideOfTheEdges) {
    // start 100, length 40: half 20, rest 20.
    struct Case {
        int v, layer;
    };
    const Case cases[] = {
        {94, 0},  {95, 1},  {104, 1}, {105, 2}, {114, 2}, {115, 3}, {124, 3},
        {125, 4}, {134, 4}, {135, 5}, {144, 5}, {145, 6}, {INT_MAX, 6}, {INT_MIN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(o.KelWhichLayer(c.v, 100, 40), c.layer) << "v " << c.v;

    // Odd length 41: half 20, rest 21, so the far bands end at start + 41 -+ 5.
    EXPECT_EQ(o.KelWhichLayer(135, 100, 41), 4);
    EXPECT_EQ(o.KelWhichLayer(136, 100, 41), 5);
    EXPECT_EQ(o.KelWhichLayer(145, 100, 41), 5);
    EXPECT_EQ(o.KelWhichLayer(146, 100, 41), 6);
}

TEST_F(HitTest, ShortFrameBandsOverlapAndTheFirstTestWins) {
    // start 100, length 10: layers 2 and 4 never occur.
    for (int v = 85; v < 125; ++v) {
        int expected = 6;
        if (v < 95) expected = 0;
        else if (v < 105) expected = 1;
        else if (v < 110) expected = 3;
        else if (v < 115) expected = 5;
        EXPECT_EQ(o.KelWhichLayer(v, 100, 10), expected) << "v " << v;
    }
}

TEST_F(HitTest, LayerBoundsDoNotWrapAtTheIntLimits) {
    EXPECT_EQ(o.KelWhichLayer(INT_MAX, INT_MAX, INT_MAX), 1);  // start + 5 beyond INT_MAX
    EXPECT_EQ(o.KelWhichLayer(INT_MIN, INT_MIN, 0), 1);        // start - 5 below INT_MIN
    EXPECT_EQ(o.KelWhichLayer(INT_MAX, INT_MIN, INT_MAX), 6);
    EXPECT_EQ(o.KelWhichLayer(INT_MIN, INT_MAX, INT_MIN), 0);
}

TEST_F(HitTest, HandleTableOverAllFortyNineLayerPairs) {
    // View frame L 49, T 39, R 151, B 121 (lengths 102 and 82).
    _APL_REGN* r = AddSelected(50, 40, 100, 80);
    const int columnAt[7] = {39, 49, 69, 100, 120, 151, 161};
    const int rowAt[7] = {29, 39, 55, 80, 100, 121, 131};
    for (int layer = 0; layer < 7; ++layer) {
        ASSERT_EQ(o.KelWhichLayer(columnAt[layer], 49, 102), layer);
        ASSERT_EQ(o.KelWhichLayer(rowAt[layer], 39, 82), layer);
    }
    const int expected[7][7] = {
        {-1, -1, -1, -1, -1, -1, -1},
        {-1, 0, 8, 1, 8, 2, -1},
        {-1, 8, -1, -1, -1, 8, -1},
        {-1, 3, -1, -1, -1, 4, -1},
        {-1, 8, -1, -1, -1, 8, -1},
        {-1, 5, 8, 6, 8, 7, -1},
        {-1, -1, -1, -1, -1, -1, -1},
    };
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 7; ++col) {
            _APL_REGN* got = reinterpret_cast<_APL_REGN*>(&o);  // must be overwritten
            const int code = o.KelIsNearPoint(CPoint(columnAt[col], rowAt[row]), got);
            EXPECT_EQ(code, expected[row][col]) << "row " << row << " column " << col;
            EXPECT_EQ(got, code == -1 ? nullptr : r) << "row " << row << " column " << col;
            EXPECT_EQ(o.m_EditRegnNo, 0);
        }
    }
}

TEST_F(HitTest, NothingSelectedLeavesNoRegionAndIndexMinusOne) {
    const RECT sentinel{1, 2, 3, 4};
    o.m_OrgRegnRect = sentinel;
    o.m_EditRegnNo = 5;  // left from an earlier test
    _APL_REGN* got = reinterpret_cast<_APL_REGN*>(&o);
    EXPECT_EQ(o.KelIsNearPoint(CPoint(10, 10), got), -1);  // empty list
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(o.m_EditRegnNo, -1);

    _APL_REGN* r = host.Add(20, 20, 50, 40);  // unselected, point on its corner
    got = r;
    o.m_EditRegnNo = 5;
    EXPECT_EQ(o.KelIsNearPoint(CPoint(19, 19), got), -1);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(o.m_EditRegnNo, -1);
    EXPECT_TRUE(SameRect(o.m_OrgRegnRect, sentinel));
    // ... while the tolerance test finds it.
    EXPECT_EQ(o.KelGetRegionPtr(CPoint(19, 19)), r);
}

TEST_F(HitTest, HitRecordsIndexAndRectangleCountingUnselectedRegions) {
    host.Add(200, 200, 30, 30);  // 0, unselected
    _APL_REGN* r = AddSelected(20, 30, 40, 20);  // 1
    _APL_REGN* got = nullptr;
    EXPECT_EQ(o.KelIsNearPoint(CPoint(61, 51), got), 7);  // bottom-right of frame 19..61, 29..51
    EXPECT_EQ(got, r);
    EXPECT_EQ(o.m_EditRegnNo, 1);
    EXPECT_TRUE(SameRect(o.m_OrgRegnRect, RECT{20, 30, 60, 50}));
}

TEST_F(HitTest, SharedEdgeGoesToTheEarlierSelectedRegion) {
    // A spans 10..50, B 50..90; the point lies on the shared edge at mid height.
    _APL_REGN* a = AddSelected(10, 10, 40, 30);
    _APL_REGN* b = AddSelected(50, 10, 40, 30);
    _APL_REGN* got = nullptr;
    EXPECT_EQ(o.KelIsNearPoint(CPoint(50, 25), got), 4);  // A's right handle
    EXPECT_EQ(got, a);
    EXPECT_EQ(o.m_EditRegnNo, 0);

    // The same place with B first in the list: B's left handle.
    a->next = nullptr;
    b->next = a;
    o.m_pRegnTop = b;
    EXPECT_EQ(o.KelIsNearPoint(CPoint(50, 25), got), 3);
    EXPECT_EQ(got, b);
    EXPECT_EQ(o.m_EditRegnNo, 0);
}

TEST_F(HitTest, MissLeavesTheLastSelectedRegionExamined) {
    AddSelected(10, 10, 20, 20);
    host.Add(50, 10, 20, 20);
    _APL_REGN* c = AddSelected(90, 10, 30, 25);
    host.Add(130, 10, 20, 20);
    _APL_REGN* got = c;
    EXPECT_EQ(o.KelIsNearPoint(CPoint(300, 250), got), -1);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(o.m_EditRegnNo, 2);
    EXPECT_TRUE(SameRect(o.m_OrgRegnRect, RECT{90, 10, 120, 35}));
    EXPECT_EQ(o.GetReSizeRegionNo(), 2);
    EXPECT_TRUE(SameRect(o.GetSelLayoutRect(), RECT{90, 10, 120, 35}));

    // Inside a large selected region, away from its frame: no hit either.
    EXPECT_EQ(o.KelIsNearPoint(CPoint(105, 22), got), -1);
}

TEST_F(HitTest, CheckNearLayoutPointReplacesTheEditRegion) {
    _APL_REGN* r = AddSelected(20, 30, 40, 20);
    EXPECT_EQ(o.CheckNearLayoutPoint(CPoint(40, 29)), 1);  // top handle
    EXPECT_EQ(o.m_pEditRegn, r);
    EXPECT_EQ(o.CheckNearLayoutPoint(CPoint(40, 40)), -1);
    EXPECT_EQ(o.m_pEditRegn, nullptr);
    EXPECT_EQ(o.m_EditRegnNo, 0);
}

TEST_F(HitTest, ZoomAndScrollMoveTheHandles) {
    // Zoom 2.0: x 10, cx 5 gives the frame 19..31 on each axis.
    o.m_Zoom = 2.0f;
    _APL_REGN* r = AddSelected(10, 10, 5, 5);
    _APL_REGN* got = nullptr;
    EXPECT_EQ(o.KelIsNearPoint(CPoint(14, 14), got), 0);  // L - 5, T - 5
    EXPECT_EQ(o.KelIsNearPoint(CPoint(13, 19), got), -1);
    EXPECT_EQ(o.KelIsNearPoint(CPoint(35, 35), got), 7);  // R + 4, B + 4
    EXPECT_EQ(o.KelIsNearPoint(CPoint(36, 31), got), -1);

    // Scrolled by 30 to the right: the same handle 30 pixels further left.
    o.m_Zoom = 1.0f;
    o.m_ScrollX = 30;
    r->cx = 40;
    r->cy = 40;
    EXPECT_EQ(o.KelIsNearPoint(CPoint(-21, 9), got), 0);
    EXPECT_EQ(o.KelIsNearPoint(CPoint(21, 51), got), 7);
    EXPECT_EQ(o.KelIsNearPoint(CPoint(51, 51), got), -1);
}

TEST_F(HitTest, ToleranceTestFindsAnyRegionSixPixelsAround) {
    host.Add(300, 200, 20, 20);
    _APL_REGN* r = host.Add(50, 40, 30, 20);  // plain frame 50..80, 40..60
    struct Case {
        int x, y;
        bool found;
    };
    const Case cases[] = {
        {45, 50, true},  {44, 50, false}, {85, 50, true}, {86, 50, false},
        {60, 35, true},  {60, 34, false}, {60, 65, true}, {60, 66, false},
        {45, 35, true},  {85, 65, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(o.KelGetRegionPtr(CPoint(c.x, c.y)), c.found ? r : nullptr) << c.x << "," << c.y;
}

TEST_F(HitTest, IndexLookupPrefersTheFrameOverAnEarlierToleranceMatch) {
    // A's plain right edge is 40; B's view frame starts at 43 (plain 44).
    _APL_REGN* a = host.Add(10, 10, 30, 30);
    host.Add(44, 10, 30, 30);
    EXPECT_EQ(o.GetRegnNoFromPoint(CPoint(44, 20)), 1);  // on B's frame, within A's tolerance
    EXPECT_EQ(o.KelGetRegionPtr(CPoint(44, 20)), a);
    EXPECT_EQ(o.GetRegnNoFromPoint(CPoint(43, 20)), 0);  // on B's view frame line: strict, so A
    EXPECT_EQ(o.GetRegnNoFromPoint(CPoint(20, 20)), 0);
}

TEST_F(HitTest, IndexLookupToleranceBeyondTheRightEdge) {
    host.Add(300, 200, 20, 20);
    host.Add(50, 40, 30, 20);  // plain right edge r = 80
    EXPECT_EQ(o.GetRegnNoFromPoint(CPoint(81, 50)), 1);  // view frame line, tolerance pass
    EXPECT_EQ(o.GetRegnNoFromPoint(CPoint(83, 50)), 1);  // r + 3
    EXPECT_EQ(o.GetRegnNoFromPoint(CPoint(86, 50)), -1);  // r + 6
    EXPECT_EQ(o.GetRegnNoFromPoint(CPoint(310, 210)), 0);
    host.Regions()[1]->select = 1;  // selection plays no part
    EXPECT_EQ(o.GetRegnNoFromPoint(CPoint(83, 50)), 1);
}

TEST_F(HitTest, ExtremePointsAndOffsetsCompareWithoutOverflow) {
    AddSelected(-32768, -32768, 32767, 32767);
    AddSelected(0, 0, 32767, 32767);
    o.m_Zoom = 4.0f;
    const int offsets[] = {INT_MIN, 0, INT_MAX};
    const CPoint points[] = {CPoint(INT_MIN, INT_MIN), CPoint(INT_MAX, INT_MAX),
                             CPoint(INT_MIN, INT_MAX), CPoint(INT_MAX, INT_MIN)};
    for (int sx : offsets) {
        for (int sy : offsets) {
            o.m_ScrollX = sx;
            o.m_ScrollY = sy;
            for (const CPoint& p : points) {
                _APL_REGN* got = nullptr;
                EXPECT_EQ(o.KelIsNearPoint(p, got), -1);
                EXPECT_EQ(got, nullptr);
                EXPECT_EQ(o.GetRegnNoFromPoint(p), -1);
                EXPECT_EQ(o.KelGetRegionPtr(p), nullptr);
            }
        }
    }
}
