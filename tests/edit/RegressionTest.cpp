// Faults the layout fuzzer found in the edit commands.
#include <gtest/gtest.h>

#include "support/KelTestHost.h"

namespace {

TEST(EditRegression, MergeRefusesABoxWithoutAPositiveSize) {
    struct Case {
        const char* what;
        int a[4];
        int b[4];
    };
    const Case cases[] = {
        // 21 + 32767 leaves the 16-bit range: the box's right edge wraps,
        // and the merged width comes out as -32763, or, with the regions the
        // other way round, as the width of the small region alone.
        {"a region reaching past 32767", {15, 6, 16, 1}, {21, 0, 32767, 76}},
        {"the same, the other way round", {21, 0, 32767, 76}, {15, 6, 16, 1}},
        {"the same downwards", {6, 15, 1, 16}, {0, 21, 76, 32767}},
        // Each region fits, the box does not: 60000 pixels wide.
        {"a box wider than 32767", {-30000, 0, 10, 10}, {29990, 0, 10, 10}},
        // Only negative extents: no far edge beyond 0, so the box is empty.
        {"no positive extent", {0, 0, -5, -5}, {0, 0, -3, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KelTestDraw o;
        RecordingHost host(o);
        SetupView(o, 64, 48);
        KelSurface surface(64, 48);
        CDC dc(&surface);
        host.Add(c.a[0], c.a[1], c.a[2], c.a[3])->select = 1;
        host.Add(c.b[0], c.b[1], c.b[2], c.b[3])->select = 1;

        EXPECT_EQ(o.MargeSelectLayout(&dc), 0);
        // Refused before anything is marked or sent.
        EXPECT_TRUE(host.log.empty());
        ASSERT_EQ(host.Count(), 2);
        for (const _APL_REGN* r : host.Regions()) {
            EXPECT_EQ(r->select, 1);
            EXPECT_EQ(r->del, 0);
        }
    }
}

TEST(EditRegression, MergeUpTo32767StillMerges) {
    KelTestDraw o;
    RecordingHost host(o);
    SetupView(o, 64, 48);
    KelSurface surface(64, 48);
    CDC dc(&surface);
    host.Add(0, 0, 10, 10)->select = 1;
    host.Add(32000, 0, 767, 10)->select = 1;  // far edge exactly 32767

    EXPECT_EQ(o.MargeSelectLayout(&dc), 1);
    const _APPEND_INFO& box = host.log.back().append;
    ASSERT_EQ(host.log.back().message, WM_LAYOUT_APPEND);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.cx, 32767);
    EXPECT_EQ(box.cy, 10);
}

}  // namespace
