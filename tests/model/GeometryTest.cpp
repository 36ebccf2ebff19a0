// The shared view geometry: mappings, view frames and the frame clip rule.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "model/KelGeometry.h"
#include "support/KelTestHost.h"

using kel::ClipFrame;
using kel::ViewFrame;

TEST(Geometry, ViewFrameLiesOnePixelOutsideTheRegion) {
    CKelLayoutDraw o;
    o.m_Zoom = 1.5f;
    o.m_ScrollX = 10;
    CRect f = ViewFrame(o, 3, 0, 4, 0);
    EXPECT_EQ(f.left, -7);   // trunc(4.5) - 10 - 1
    EXPECT_EQ(f.right, 2);   // trunc(10.5 + 0.99) - 10 + 1

    o.m_Zoom = 2.0f;
    o.m_ScrollX = 0;
    // Image x 10 to 15 becomes 20 to 30. The 0.99 on the far edge adds nothing to a whole product,
    // so only the one-pixel margin moves the edges, to 19 and 31.
    f = ViewFrame(o, 10, 0, 5, 0);
    EXPECT_EQ(f.left, 19);
    EXPECT_EQ(f.right, 31);
}

TEST(Geometry, MappingsTruncateTowardZero) {
    // The guide-line mapping subtracts the scroll before truncating, the
    // frame mapping after: they differ where the product is fractional.
    EXPECT_EQ(kel::LineToView(3, 1.5f, 10), -5);        // trunc(-5.5)
    EXPECT_EQ(kel::NearToView(3, 1.5f, 10), -6);        // trunc(4.5) - 10
    EXPECT_EQ(kel::FarToView(6, 1.5f, 0), 9);           // trunc(9.99)
    EXPECT_EQ(kel::ViewToImage(4, 0, 1.5f), 2);         // 2.67
    EXPECT_EQ(kel::ViewToImage(-4, 0, 1.5f), -2);       // toward zero, not floor
    EXPECT_EQ(kel::LengthToImage(15, 1.5f), 10);
}

TEST(Geometry, ZoomZeroAndHugeValuesAreDefined) {
    // Dividing by a zero zoom has no int result, so both inverse mappings must answer 0 instead.
    EXPECT_EQ(kel::ViewToImage(100, 50, 0.0f), 0);
    EXPECT_EQ(kel::LengthToImage(100, 0.0f), 0);
    EXPECT_EQ(kel::NearToView(100, 0.0f, 0), 0);
    // The sum of position and scroll, divided by 0.25, is far beyond int; the result stops at the
    // int limit rather than wrapping.
    EXPECT_EQ(kel::ViewToImage(INT_MAX, INT_MAX, 0.25f), INT_MAX);
    EXPECT_EQ(kel::ViewToImage(INT_MIN, INT_MIN, 0.25f), INT_MIN);
    // View coordinates stop at kViewLimit: 0 - INT_MIN is 2147483648, one more than an int can
    // hold.
    EXPECT_EQ(kel::NearToView(0, 1.0f, INT_MIN), kel::kViewLimit);
    EXPECT_EQ(kel::FarToView(32767, 4.0f, INT_MAX), -kel::kViewLimit);
    EXPECT_EQ(kel::NearToView(5, std::nanf(""), 0), 0);
    // Only the low 16 bits count, read as signed: 40000 - 65536 = -25536. In the same way 32767 +
    // 1 wraps to -32768 in Sum16.
    EXPECT_EQ(kel::Low16(40000), -25536);
    EXPECT_EQ(kel::Low16(-1), -1);
    EXPECT_EQ(kel::Sum16(32767, 1), -32768);
}

namespace {
// The image is smaller than the client area both ways, so a clip at the image edge (500, 400) can
// be told from one at the client edge (799, 599).
CKelLayoutDraw& ClipView(CKelLayoutDraw& o) {
    o.m_ClientRect = RECT{0, 0, 800, 600};
    o.m_DibShowCx = 500;
    o.m_DibShowCy = 400;
    return o;
}
}  // namespace

TEST(Geometry, ClipRuleStepsInOrder) {
    struct Case {
        const char* what;
        int hPercent, vPercent, hBar, vBar;
        RECT in, out;
    };
    // The "step 3 with no bar" row lacks the bar just as the step 1 rows do, but its percent is
    // 40, so 900 goes to 799 and not to 500: the image edge counts only at percent 0.
    const Case cases[] = {
        {"step 1: inside the narrower image", 0, 40, 0, 1, {10, 10, 520, 50}, {10, 10, 500, 50}},
        {"step 1 then step 3 finds nothing", 0, 40, 0, 1, {10, 10, 900, 50}, {10, 10, 500, 50}},
        {"step 2: inside the lower image", 40, 0, 1, 0, {10, 10, 50, 450}, {10, 10, 50, 400}},
        {"step 3: right edge at the client edge", 100, 40, 1, 1, {10, 10, 900, 50}, {10, 10, 799, 50}},
        {"step 3 with no bar", 40, 40, 0, 1, {10, 10, 900, 50}, {10, 10, 799, 50}},
        {"no step 3 while the view can scroll", 40, 40, 1, 1, {10, 10, 900, 50}, {10, 10, 900, 50}},
        {"step 4", 40, 100, 1, 1, {10, 10, 50, 700}, {10, 10, 50, 599}},
        {"step 5 at the top", 40, 0, 1, 1, {10, -1, 50, 50}, {10, 1, 50, 50}},
        {"no step 5 when scrolled", 40, 40, 1, 1, {10, -1, 50, 50}, {10, -1, 50, 50}},
        {"step 6 with no bar", 40, 40, 0, 1, {-1, 10, 50, 50}, {1, 10, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKelLayoutDraw o;
        ClipView(o);
        o.m_HScrollPercent = c.hPercent;
        o.m_VScrollPercent = c.vPercent;
        o.m_HScrollBar = c.hBar;
        o.m_VScrollBar = c.vBar;
        CRect f(c.in);
        ClipFrame(o, f);
        EXPECT_EQ(f, CRect(c.out));
    }
}

TEST(Geometry, ClipRuleTakesExtremeHostValuesWithoutOverflow) {
    CKelLayoutDraw o;
    o.m_ClientRect = RECT{0, 0, INT_MIN, INT_MIN};
    o.m_DibShowCx = INT_MIN;
    o.m_DibShowCy = INT_MIN;
    CRect f(-5, -5, 100, 100);
    ClipFrame(o, f);  // step 3 and 4: client edge - 1 would overflow an int
    // INT_MIN - 1 is formed without wrapping and then saturated, so the right edge ends up left of
    // the left edge; the clip rule does not reorder them.
    EXPECT_EQ(f.right, -kel::kViewLimit);
    EXPECT_EQ(f.left, 1);
}

TEST(Geometry, ClippedFrameNormalisesNegativeExtents) {
    CKelLayoutDraw o;
    ClipView(o);
    // With both bars present and the view scrolled halfway, no clip step applies, so the result
    // shows the frame alone.
    o.m_HScrollBar = o.m_VScrollBar = 1;
    o.m_HScrollPercent = o.m_VScrollPercent = 50;
    _APL_REGN r{};
    r.x = 40;
    r.cx = -10;
    r.y = 20;
    r.cy = 5;
    // x 40 with cx -10 spans 30 to 40, and y spans 20 to 25; the margin then gives 29 to 41 and 19
    // to 26.
    EXPECT_EQ(kel::ClippedViewFrame(o, r), CRect(29, 19, 41, 26));
}

TEST(Geometry, RegionAtCountsFromTheHead) {
    _APL_REGN a{}, b{};
    a.next = &b;
    EXPECT_EQ(kel::RegionAt(&a, 0), &a);
    EXPECT_EQ(kel::RegionAt(&a, 1), &b);
    EXPECT_EQ(kel::RegionAt(&a, 2), nullptr);
    EXPECT_EQ(kel::RegionAt(&a, -1), nullptr);
    EXPECT_EQ(kel::RegionAt(nullptr, 0), nullptr);
}
