// Selecting and deselecting single regions on screen.
#include <gtest/gtest.h>

#include "support/KelTestHost.h"

namespace {

constexpr COLORREF kGrey = 0xC0C0C0;

// A view of 64 x 48 with a host and a device context on a white surface.
class SelectTest : public ::testing::Test {
protected:
    void SetUp() override { SetupView(o, 64, 48); }

    // A fresh painting of the current state on a surface of the given fill.
    KelSurface Painted(COLORREF fill = kWhite) {
        KelSurface s(64, 48, fill);
        CDC d(&s);
        o.DrawLayout(&d);
        return s;
    }

    KelTestDraw o;
    RecordingHost host{o};
    KelSurface surface{64, 48};
    CDC dc{&surface};
};

bool OnOutline(const RECT& r, int x, int y) {
    const bool inX = x >= r.left && x < r.right;
    const bool inY = y >= r.top && y < r.bottom;
    return (inX && (y == r.top || y == r.bottom - 1)) || (inY && (x == r.left || x == r.right - 1));
}

}  // namespace

TEST_F(SelectTest, SelectThenClearRestoresTheUnselectedPicture) {
    _APL_REGN* r = host.Add(10, 10, 30, 20, 3);
    host.Add(45, 30, 10, 10, 1);
    o.DrawLayout(&dc);
    const KelSurface unselected = surface;

    o.KelSetSelectRegion(r, &dc);
    EXPECT_EQ(r->select, 1);
    EXPECT_NE(surface, unselected);
    o.KelClearSelectRegion(r, &dc);
    EXPECT_EQ(r->select, 0);
    EXPECT_EQ(surface, unselected);

    o.KelReverseSelectRegion(r, &dc);
    EXPECT_EQ(r->select, 1);
    EXPECT_EQ(surface, Painted());  // same as painting it selected
    o.KelReverseSelectRegion(r, &dc);
    EXPECT_EQ(r->select, 0);
    EXPECT_EQ(surface, unselected);
}

TEST_F(SelectTest, RepeatedSetOrClearDrawsNothing) {
    _APL_REGN* r = host.Add(10, 10, 30, 20, 1);
    o.DrawLayout(&dc);
    const KelSurface before = surface;
    o.KelClearSelectRegion(r, &dc);  // not selected
    EXPECT_EQ(surface, before);
    EXPECT_EQ(r->select, 0);

    o.KelSetSelectRegion(r, &dc);
    const KelSurface selected = surface;
    o.KelSetSelectRegion(r, &dc);  // already selected
    EXPECT_EQ(surface, selected);
    EXPECT_EQ(r->select, 1);

    // Any nonzero value from the host counts as selected.
    r->select = 7;
    o.KelSetSelectRegion(r, &dc);
    EXPECT_EQ(surface, selected);
    EXPECT_EQ(r->select, 7);
}

TEST_F(SelectTest, SelectingAfterPaintingMatchesPaintingSelected) {
    // Over an image that is not white: the marks come out the same, but
    // selecting whitens the frame line the painting drew.
    _APL_REGN* r = host.Add(10, 10, 30, 20, 5);  // frame (9, 9, 41, 31), inside the limits
    surface.Fill(kGrey);
    o.DrawLayout(&dc);
    o.KelSetSelectRegion(r, &dc);

    const KelSurface paintedOverImage = Painted(kGrey);
    const KelSurface paintedOverWhite = Painted(kWhite);
    const RECT frame{9, 9, 41, 31};
    int framePixels = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const KelSurface& want = OnOutline(frame, x, y) ? paintedOverWhite : paintedOverImage;
            framePixels += OnOutline(frame, x, y);
            ASSERT_EQ(surface.GetPixel(x, y), want.GetPixel(x, y)) << x << "," << y;
        }
    EXPECT_GT(framePixels, 0);
    EXPECT_NE(paintedOverImage, paintedOverWhite);
}

TEST_F(SelectTest, MarksLieOnTheUnclippedFrame) {
    // A region at the image's left edge: the painting pulls the frame's left
    // edge from -1 to 1, the marking draws at -1, so the two do not cancel.
    _APL_REGN* r = host.Add(0, 10, 30, 20, 1);
    r->select = 1;
    o.DrawLayout(&dc);
    o.KelClearSelectRegion(r, &dc);
    EXPECT_EQ(r->select, 0);
    EXPECT_NE(surface, Painted());
    // The painting's top-left handle, centred at (1, 9), is still there
    // where the marking's own marks and frame do not reach.
    EXPECT_EQ(surface.GetPixel(2, 7), kTestClassColours[0]);
    EXPECT_EQ(Painted().GetPixel(2, 7), kWhite);

    // Selecting it after an unselected painting: the marks go to x = -1, not
    // where a painting of the selected region puts them.
    surface.Fill(kWhite);
    o.DrawLayout(&dc);
    o.KelSetSelectRegion(r, &dc);
    EXPECT_EQ(r->select, 1);
    EXPECT_EQ(surface.GetPixel(2, 7), kWhite);
    EXPECT_EQ(Painted().GetPixel(2, 7), kTestClassColours[0]);
}

TEST_F(SelectTest, SelectLayoutRectOneByIndex) {
    host.Add(5, 5, 10, 10, 1);
    _APL_REGN* second = host.Add(25, 5, 10, 10, 1);
    _APL_REGN* third = host.Add(45, 5, 10, 10, 1);
    o.DrawLayout(&dc);
    const KelSurface before = surface;

    for (int index : {-1, 3, 100}) {
        o.SelectLayoutRectOne(index, &dc);
        EXPECT_EQ(surface, before) << index;
    }
    EXPECT_EQ(o.GetErrorLayout(), 0);
    for (_APL_REGN* p : host.Regions()) EXPECT_EQ(p->select, 0);

    o.SelectLayoutRectOne(1, &dc);
    EXPECT_EQ(second->select, 1);
    EXPECT_EQ(third->select, 0);
    const KelSurface selected = surface;
    EXPECT_EQ(selected, Painted());
    o.SelectLayoutRectOne(1, &dc);  // already selected: nothing drawn
    EXPECT_EQ(surface, selected);
    o.SelectLayoutRectOne(1, nullptr);
    EXPECT_EQ(second->select, 1);
}

TEST_F(SelectTest, CancelSelLayoutAllDeselectsInListOrder) {
    // Frames that cross: the frame painted last wins the crossing pixel.
    _APL_REGN* a = host.Add(5, 5, 30, 20, 1);   // frame (4, 4, 36, 26)
    _APL_REGN* b = host.Add(10, 8, 30, 25, 3);  // frame (9, 7, 41, 34)
    o.DrawLayout(&dc);
    const KelSurface unselected = surface;
    o.CancelSelLayoutAll(&dc);  // nothing selected: nothing drawn
    EXPECT_EQ(surface, unselected);

    o.KelSetSelectRegion(a, &dc);
    o.KelSetSelectRegion(b, &dc);
    o.CancelSelLayoutAll(&dc);
    EXPECT_EQ(a->select, 0);
    EXPECT_EQ(b->select, 0);
    // B's top edge crosses A's right edge at (35, 7); B, deselected after A,
    // frames it last.
    EXPECT_EQ(surface.GetPixel(35, 7), kTestClassColours[4]);
    EXPECT_EQ(surface.GetPixel(20, 4), kTestClassColours[0]);
}

TEST_F(SelectTest, RasterModePenAndBrushGivenBack) {
    _APL_REGN* r = host.Add(10, 10, 30, 20, 1);
    CPen hostPen(PS_SOLID, 1, 0x00FF00);
    CBrush hostBrush(0x0000FF);
    dc.SelectObject(&hostPen);
    dc.SelectObject(&hostBrush);
    dc.SetROP2(R2_MASKPEN);
    auto expectGivenBack = [&](const char* what) {
        EXPECT_EQ(dc.GetROP2(), R2_MASKPEN) << what;
        EXPECT_EQ(dc.GetCurrentPen(), &hostPen) << what;
        EXPECT_EQ(dc.GetCurrentBrush(), &hostBrush) << what;
    };
    o.KelSetSelectRegion(r, &dc);
    expectGivenBack("set");
    o.KelClearSelectRegion(r, &dc);
    expectGivenBack("clear");
    o.KelReverseSelectRegion(r, &dc);
    expectGivenBack("reverse");
    o.CancelSelLayoutAll(&dc);
    expectGivenBack("cancel all");
    o.SelectLayoutRectOne(0, &dc);
    expectGivenBack("select one");
    EXPECT_EQ(r->select, 1);

    // Null pointers do nothing.
    o.KelSetSelectRegion(nullptr, &dc);
    o.KelClearSelectRegion(nullptr, &dc);
    o.KelReverseSelectRegion(nullptr, &dc);
    o.KelClearSelectRegion(r, nullptr);
    o.CancelSelLayoutAll(nullptr);
    EXPECT_EQ(r->select, 1);
}
