// Faults the layout fuzzer found in the pointer handling, each pinned by the
// gesture that showed it: a record the library moved or resized must end the
// gesture with a positive size.
#include <gtest/gtest.h>

#include "support/KelTestHost.h"

namespace {

class PointerRegression : public ::testing::Test {
protected:
    void SetUp() override { SetupView(o, 64, 48); }

    const LoggedMessage* Changed() const {
        for (const LoggedMessage& m : host.log)
            if (m.message == WM_LAYOUT_CHANGED) return &m;
        return nullptr;
    }

    KelTestDraw o;
    RecordingHost host{o};
    KelSurface surface{64, 48};
    CDC dc{&surface};
};

// The bottom-right handle of a region (10, 10, 20, 20) lies at view (31, 31).
constexpr int kHandle = 31;

TEST_F(PointerRegression, NumberingReleaseEndsTheResizeItsPressStarted) {
    _APL_REGN* a = host.Add(10, 10, 20, 20);
    host.Add(40, 30, 10, 10);
    o.ChangeDispNumberLayout(&dc, host.Window());
    o.LButtonDownLayout(&dc, 0, CPoint(20, 20));
    o.LButtonUpLayout(&dc, 0, CPoint(20, 20));  // places a, which shows selected
    ASSERT_EQ(o.GetYomiJyunMode(), 1);
    ASSERT_EQ(a->select, 1);
    host.ClearLog();

    // In numbering mode the press and the moves take their normal paths:
    // the handle drags the right and bottom edges across the left and top.
    o.LButtonDownLayout(&dc, 0, CPoint(kHandle, kHandle));
    o.MouseMoveLayout(&dc, 0, CPoint(5, 5));
    ASSERT_LT(a->cx, 0);
    o.LButtonUpLayout(&dc, 0, CPoint(5, 5));

    // The release turned the record round before its numbering click.
    EXPECT_EQ(a->x, 5);
    EXPECT_EQ(a->y, 5);
    EXPECT_EQ(a->cx, 5);
    EXPECT_EQ(a->cy, 5);
    const LoggedMessage* changed = Changed();
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->wParam, 0u);
    EXPECT_EQ(changed->lParam, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(o.GetYomiJyunMode(), 1);  // the click at (5, 5) placed nothing
}

TEST_F(PointerRegression, ReleaseWithoutDeviceContextStillEndsTheResize) {
    _APL_REGN* a = host.Add(10, 10, 20, 20);
    a->select = 1;
    o.LButtonDownLayout(&dc, 0, CPoint(kHandle, kHandle));
    o.MouseMoveLayout(&dc, 0, CPoint(5, 5));
    ASSERT_LT(a->cx, 0);

    o.LButtonUpLayout(nullptr, 0, CPoint(5, 5));

    EXPECT_EQ(o.m_ButtonDown, 0);
    EXPECT_EQ(a->x, 5);
    EXPECT_EQ(a->cx, 5);
    EXPECT_EQ(a->y, 5);
    EXPECT_EQ(a->cy, 5);
    ASSERT_NE(Changed(), nullptr);
}

TEST_F(PointerRegression, ExtentOfMinus32768EndsPositive) {
    // A host record starting at -32768: dragging its bottom edge up to the
    // image's top edge asks for an extent of 32768, which the 16-bit field
    // stores as -32768. Turned round it would be 32768 again.
    _APL_REGN* a = host.Add(20, -32768, 20, 63);
    a->select = 1;
    const CPoint bottomHandle(30, -32704);
    ASSERT_EQ(o.CheckNearLayoutPoint(bottomHandle), 6);

    o.LButtonDownLayout(&dc, 0, bottomHandle);
    ASSERT_EQ(a->cy, -32768);
    o.LButtonUpLayout(&dc, 0, bottomHandle);

    EXPECT_EQ(a->cy, 32767);
    EXPECT_EQ(a->x, 20);
    EXPECT_EQ(a->cx, 20);
}

}  // namespace
