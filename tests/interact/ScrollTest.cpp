// Scrolling: the offset steps within the scroll range, and the band moving
// with the image.
#include <gtest/gtest.h>

#include <climits>

#include "support/KelTestHost.h"

namespace {

// The same tables run on both axes, so a difference between ScrollVLayout and ScrollHLayout fails
// under the name of its axis.
enum class Axis { Vertical, Horizontal };

const char* Name(Axis a) { return a == Axis::Vertical ? "vertical" : "horizontal"; }

// One axis of the view: the image length along it, the client length, and
// the offset; the other axis stays 0 in an image of 100 pixels.
struct View {
    // Image length times zoom, cut to an integer, minus the client length gives the scroll range:
    // 901 at zoom 0.5 with a client of 300 gives 450 - 300 = 150. It is negative when the image is
    // smaller than the client.
    int image;
    float zoom;
    int client;
    int offset;
};

class Scroll : public ::testing::Test {
protected:
    // Sets size, zoom, offset and client length anew, because the loops reuse one object and the
    // offset left by the previous row would otherwise carry over.
    void Setup(Axis axis, const View& v) {
        SetupView(o, 100, 100, v.zoom);
        if (axis == Axis::Vertical) {
            o.SetImageAttr(0, v.offset, 100, v.image, v.zoom, 1, 1, 50, 50);
            o.SetClientRect(CRect(0, 0, 100, v.client));
        } else {
            o.SetImageAttr(v.offset, 0, v.image, 100, v.zoom, 1, 1, 50, 50);
            o.SetClientRect(CRect(0, 0, v.client, 100));
        }
    }
    // The vertical code names serve both axes: Windows gives SB_LINELEFT, SB_LINERIGHT and the
    // page codes the same values as their vertical counterparts.
    void Call(Axis axis, UINT code, int nPos) {
        if (axis == Axis::Vertical)
            o.ScrollVLayout(&dc, code, nPos);
        else
            o.ScrollHLayout(&dc, code, nPos);
    }
    int Offset(Axis axis) const { return axis == Axis::Vertical ? o.m_ScrollY : o.m_ScrollX; }
    int OtherOffset(Axis axis) const { return axis == Axis::Vertical ? o.m_ScrollX : o.m_ScrollY; }
    // The band's position along the axis (its top or left).
    int BandAt(Axis axis) const { return axis == Axis::Vertical ? o.m_DragRect.top : o.m_DragRect.left; }

    KelTestDraw o;
    KelSurface surface{64, 48};
    CDC dc{&surface};
};

struct StepCase {
    const char* what;
    // Holds the offset before the step; offsetAfter is the absolute offset expected after it, not
    // the distance.
    View view;
    UINT code;
    int nPos;
    int offsetAfter;
};

// The band starts at 10 on the axis and moves by the old offset minus the
// new one.
TEST_F(Scroll, StepsFollowTheTableOnBothAxes) {
    // Line steps are 30 and page steps 100, cut to what is left: from 390 in a range of 400, line
    // down moves 10. The thumb position is a percentage of the range and sets the offset outright:
    // 150 * 33 / 100 = 49.5 becomes 49. Forward steps do nothing in a negative range, but the
    // thumb follows it: 400 - 600 = -200, and 50 percent is -100. In the last row 601 * 0.999 =
    // 600.399 counts as 600, so the range is 0.
    const StepCase cases[] = {
        {"line up by the rest", {1000, 1.0f, 600, 20}, SB_LINEUP, 0, 0},
        {"line up by 30", {1000, 1.0f, 600, 100}, SB_LINEUP, 0, 70},
        {"line up at 0", {1000, 1.0f, 600, 0}, SB_LINEUP, 0, 0},
        {"line down by 30", {1000, 1.0f, 600, 0}, SB_LINEDOWN, 0, 30},
        {"line down by the rest", {1000, 1.0f, 600, 390}, SB_LINEDOWN, 0, 400},
        {"line down at the end", {1000, 1.0f, 600, 400}, SB_LINEDOWN, 0, 400},
        {"page up by 100", {1000, 1.0f, 600, 250}, SB_PAGEUP, 0, 150},
        {"page up by the rest", {1000, 1.0f, 600, 60}, SB_PAGEUP, 0, 0},
        {"page up at 0", {1000, 1.0f, 600, 0}, SB_PAGEUP, 0, 0},
        {"page down by 100", {1000, 1.0f, 600, 100}, SB_PAGEDOWN, 0, 200},
        {"page down by the rest", {1000, 1.0f, 600, 350}, SB_PAGEDOWN, 0, 400},
        {"thumb at 33 percent", {901, 0.5f, 300, 0}, SB_THUMBTRACK, 33, 49},
        {"thumb at 100 percent", {901, 0.5f, 300, 0}, SB_THUMBTRACK, 100, 150},
        {"thumb back to 0", {901, 0.5f, 300, 120}, SB_THUMBTRACK, 0, 0},
        {"thumb position changes nothing", {1000, 1.0f, 600, 100}, SB_THUMBPOSITION, 50, 100},
        {"end scroll changes nothing", {1000, 1.0f, 600, 100}, SB_ENDSCROLL, 50, 100},
        {"small image: line down", {400, 1.0f, 600, 0}, SB_LINEDOWN, 0, 0},
        {"small image: page down", {400, 1.0f, 600, 0}, SB_PAGEDOWN, 0, 0},
        {"small image: thumb goes negative", {400, 1.0f, 600, 0}, SB_THUMBTRACK, 50, -100},
        {"range without rounding", {601, 0.999f, 600, 0}, SB_LINEDOWN, 0, 0},
    };
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        for (const StepCase& c : cases) {
            SCOPED_TRACE(std::string(Name(axis)) + ": " + c.what);
            Setup(axis, c.view);
            // The band lives in view coordinates, so it must shift against the scroll to stay on
            // the same image content. The previous row moved it, hence the new start.
            o.m_DragRect = RECT{10, 10, 40, 30};
            o.m_DragFlag = 1;
            Call(axis, c.code, c.nPos);
            EXPECT_EQ(Offset(axis), c.offsetAfter);
            EXPECT_EQ(OtherOffset(axis), 0);
            // For line up from 100 to 70 the band goes from 10 to 10 + 100 - 70 = 40.
            EXPECT_EQ(BandAt(axis), 10 + c.view.offset - c.offsetAfter);
            // The band keeps its size and its place on the other axis.
            const RECT& b = o.m_DragRect;
            EXPECT_EQ(b.right - b.left, 30);
            EXPECT_EQ(b.bottom - b.top, 20);
            EXPECT_EQ(axis == Axis::Vertical ? b.left : b.top, 10);
        }
    }
}

TEST_F(Scroll, LineRightMovesAShownBandLeft) {
    Setup(Axis::Horizontal, {1000, 1.0f, 600, 0});
    o.m_DragRect = RECT{10, 10, 60, 40};
    o.m_DragFlag = 1;
    // The offset grows by 30, so left and right both drop by 30. The band may leave the view: left
    // becomes -20 and is not clamped.
    o.ScrollHLayout(&dc, SB_LINERIGHT, 0);
    EXPECT_EQ(o.m_ScrollX, 30);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(-20, 10, 30, 40));
}

TEST_F(Scroll, WithoutABandTheOffsetFollowsAndNothingIsDrawn) {
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        SCOPED_TRACE(Name(axis));
        Setup(axis, {1000, 1.0f, 600, 100});
        surface.Fill(kWhite);
        o.m_DragRect = RECT{10, 10, 40, 30};
        // With the flag at 0 the rectangle is only a leftover, so scrolling must neither shift nor
        // draw it.
        o.m_DragFlag = 0;
        const KelSurface before = surface;
        for (UINT code : {SB_LINEDOWN, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_LINEUP}) Call(axis, code, 0);
        EXPECT_EQ(Offset(axis), 130);  // 100 +30 +30 -100 +100 -30
        // Half of the range of 400, whatever the offset was before.
        Call(axis, SB_THUMBTRACK, 50);
        EXPECT_EQ(Offset(axis), 200);
        EXPECT_EQ(CRect(o.m_DragRect), CRect(10, 10, 40, 30));
        EXPECT_TRUE(surface == before);
    }
}

TEST_F(Scroll, LineStepsRedrawTheBandWhateverTheContextHolds) {
    // A context in a state unlike the band's own drawing.
    CPen pen(PS_SOLID, 1, 0x0000FF);
    CBrush brush(kBlack);
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        SCOPED_TRACE(Name(axis));
        Setup(axis, {1000, 1.0f, 600, 100});
        surface.Fill(kWhite);
        const KelSurface blank = surface;
        o.m_DragRect = RECT{10, 10, 40, 30};
        o.m_DragFlag = 1;
        // Puts the band on the surface first; the line step erases it there by drawing it again,
        // so it needs something to erase.
        o.KelDrawDragRect(&dc);

        // The line step has to select its own pen, brush and raster mode for the band and put
        // these back afterwards. They stay selected into the second axis's pass.
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.SetROP2(R2_COPYPEN);

        // The offset falls from 100 to 70, so the band moves from 10 to 40.
        Call(axis, SB_LINEUP, 0);
        EXPECT_EQ(BandAt(axis), 40);
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
        EXPECT_EQ(dc.GetCurrentPen(), &pen);
        EXPECT_EQ(dc.GetCurrentBrush(), &brush);

        // The surface shows the band at its new place only.
        KelSurface expected = blank;
        // A fresh context draws the band once at the position m_DragRect now holds. Any rest of
        // the old band on the other surface would break the match.
        CDC expectedDC(&expected);
        o.KelDrawDragRect(&expectedDC);
        EXPECT_TRUE(surface == expected);

        // Page and thumb steps move the band without drawing.
        const KelSurface afterLine = surface;
        Call(axis, SB_PAGEDOWN, 0);
        Call(axis, SB_THUMBTRACK, 10);
        EXPECT_EQ(Offset(axis), 40);
        // 40 after the line step, 100 back with the page (offset 170), 130
        // on with the thumb (offset 40).
        EXPECT_EQ(BandAt(axis), 70);
        EXPECT_TRUE(surface == afterLine);
    }
}

// At zoom 4 the range of an INT_MAX image lies beyond int, so range, offset and thumb product all
// need wider arithmetic that is cut to the int limits at the end. INT_MAX - 10 plus a line step of
// 30 must stop at INT_MAX and not wrap to a negative offset.
TEST_F(Scroll, HugeSizesAndPositionsSaturateInsteadOfOverflowing) {
    struct Case {
        const char* what;
        View view;
        UINT code;
        int nPos;
        int offsetAfter;
    };
    const Case cases[] = {
        {"line down at the int limit", {INT_MAX, 4.0f, 0, INT_MAX - 10}, SB_LINEDOWN, 0, INT_MAX},
        {"page down at the int limit", {INT_MAX, 4.0f, 0, INT_MAX - 10}, SB_PAGEDOWN, 0, INT_MAX},
        {"thumb beyond the int range", {INT_MAX, 4.0f, 0, 0}, SB_THUMBTRACK, INT_MAX, INT_MAX},
        {"thumb with a negative position", {INT_MAX, 4.0f, 0, 0}, SB_THUMBTRACK, INT_MIN, INT_MIN},
        {"thumb of a huge range at 1 percent", {INT_MAX, 1.0f, 0, 0}, SB_THUMBTRACK, 1, INT_MAX / 100},
        {"huge client: range far below 0", {0, 1.0f, INT_MAX, 0}, SB_THUMBTRACK, INT_MAX, INT_MIN},
    };
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(Name(axis)) + ": " + c.what);
            Setup(axis, c.view);
            o.m_DragRect = RECT{0, 0, 0, 0};
            // The band is shown so that its shift, too, is computed with these extreme offsets;
            // its resulting position is not checked.
            o.m_DragFlag = 1;
            Call(axis, c.code, c.nPos);
            EXPECT_EQ(Offset(axis), c.offsetAfter);
        }
    }
}

// With a context this line down would take the offset from 100 to 130 and the band from 10 to -20.
// A null one makes the handler return without touching either, so offset and band cannot drift
// apart.
TEST_F(Scroll, ANullContextChangesNothing) {
    Setup(Axis::Vertical, {1000, 1.0f, 600, 100});
    o.m_DragRect = RECT{10, 10, 40, 30};
    o.m_DragFlag = 1;
    o.ScrollVLayout(nullptr, SB_LINEDOWN, 0);
    o.ScrollHLayout(nullptr, SB_THUMBTRACK, 50);
    EXPECT_EQ(o.m_ScrollY, 100);
    EXPECT_EQ(o.m_ScrollX, 0);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(10, 10, 40, 30));
}

}  // namespace
