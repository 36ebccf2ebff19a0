// Whole gestures through the three mouse handlers: clicks, bands, the
// pending band, auto-scroll at the client edges, move and resize, and the
// handlers called out of order.
#include <gtest/gtest.h>

#include <vector>

#include "support/KelTestHost.h"

namespace {

struct Sent {
    UINT message;
    WPARAM wParam;
    bool operator==(const Sent& o) const { return message == o.message && wParam == o.wParam; }
};

std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "{" << s.message << ", " << s.wParam << "}";
}

// Counts beeps while alive; the default handler is back afterwards.
class BeepCounter {
public:
    BeepCounter() {
        KelSetBeepHandler([this](UINT) { ++count; });
    }
    ~BeepCounter() { KelSetBeepHandler(KelBeepHandler()); }
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    int count = 0;
};

constexpr Sent kBandMoved{WM_LAYOUT_AUTOSCROLL, 0};
constexpr Sent kAboutToScroll{WM_LAYOUT_AUTOSCROLL, 1};

// A 320 x 240 view at zoom 1 on a surface of the same size. The handlers are
// called through wrappers that check the context comes back as it went in.
class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        SetupView(o, 320, 240);
        Paint(surface);
    }

    void Paint(KelSurface& s) {
        CDC d(&s);
        s.Fill(kWhite);
        o.DrawLayout(&d);
    }
    // The host's repaint on the handlers' own context, then a fresh paint of
    // the same state on a second surface: the two must agree.
    void ExpectRepaintMatchesFresh() {
        surface.Fill(kWhite);
        o.DrawLayout(&dc);
        KelSurface fresh(320, 240);
        Paint(fresh);
        EXPECT_TRUE(surface == fresh) << "the repaint differs from a fresh paint";
    }
    // What the surface must show: the given one with the band drawn once.
    KelSurface WithBand(const KelSurface& s, RECT band) {
        KelSurface out = s;
        CDC d(&out);
        const RECT kept = o.m_DragRect;
        o.m_DragRect = band;
        o.KelDrawDragRect(&d);
        o.m_DragRect = kept;
        return out;
    }

    template <class Call>
    void Checked(Call call, const char* what) {
        CPen* pen = dc.GetCurrentPen();
        CBrush* brush = dc.GetCurrentBrush();
        call();
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN) << what;
        EXPECT_EQ(dc.GetCurrentPen(), pen) << what;
        EXPECT_EQ(dc.GetCurrentBrush(), brush) << what;
    }
    void Press(int x, int y, UINT flags = 0) {
        Checked([&] { o.LButtonDownLayout(&dc, flags, CPoint(x, y)); }, "press");
    }
    void Move(int x, int y, UINT flags = 0) {
        Checked([&] { o.MouseMoveLayout(&dc, flags, CPoint(x, y)); }, "move");
    }
    void Release(int x, int y, UINT flags = 0) {
        Checked([&] { o.LButtonUpLayout(&dc, flags, CPoint(x, y)); }, "release");
    }
    void Click(int x, int y, UINT flags = 0) {
        Press(x, y, flags);
        Release(x, y, flags);
    }

    std::vector<Sent> SentMessages() const {
        std::vector<Sent> out;
        for (const LoggedMessage& m : host.log) out.push_back({m.message, m.wParam});
        return out;
    }

    KelTestDraw o;
    RecordingHost host{o};
    KelSurface surface{320, 240};
    CDC dc{&surface};
};

TEST_F(Mouse, ClickOnEmptySpaceDeselectsEverythingAndLeavesNoMark) {
    _APL_REGN* a = host.Add(20, 20, 30, 30);
    _APL_REGN* b = host.Add(100, 20, 30, 30);
    a->select = 1;
    Paint(surface);

    Press(200, 150);
    EXPECT_EQ(o.m_ButtonDown, 1);
    EXPECT_EQ(o.m_HitCode, -1);
    EXPECT_EQ(o.GetDragFlag(), 0);
    EXPECT_EQ(o.m_ButtonDownPoint.x, 200);
    EXPECT_EQ(o.m_ButtonDownPoint.y, 150);
    Release(200, 150);

    EXPECT_EQ(o.m_ButtonDown, 0);
    EXPECT_EQ(a->select, 0);
    EXPECT_EQ(b->select, 0);
    EXPECT_EQ(o.GetDragFlag(), 0);
    EXPECT_TRUE(host.log.empty());
    // The marks were erased and the frames painted: the picture is already
    // that of the new state.
    KelSurface fresh(320, 240);
    Paint(fresh);
    EXPECT_TRUE(surface == fresh);
}

TEST_F(Mouse, ClickOnEmptySpaceWithNothingSelectedLeavesTheSurfaceAsItWas) {
    host.Add(20, 20, 30, 30);
    Paint(surface);
    const KelSurface before = surface;
    Click(200, 150);
    EXPECT_TRUE(surface == before);
}

TEST_F(Mouse, ClickOnAnUnselectedRegionSelectsItAloneOrWithShiftAddsIt) {
    _APL_REGN* a = host.Add(20, 20, 30, 30);
    _APL_REGN* b = host.Add(100, 20, 30, 30);
    a->select = 1;

    Click(115, 35);
    EXPECT_EQ(a->select, 0);
    EXPECT_EQ(b->select, 1);
    ExpectRepaintMatchesFresh();

    Click(35, 35, MK_SHIFT);
    EXPECT_EQ(a->select, 1);
    EXPECT_EQ(b->select, 1);
    ExpectRepaintMatchesFresh();

    // With Shift, a click inside a selected region, away from its frame,
    // deselects it.
    Click(35, 35, MK_SHIFT);
    EXPECT_EQ(o.m_HitCode, -1);
    EXPECT_EQ(a->select, 0);
    EXPECT_EQ(b->select, 1);
    ExpectRepaintMatchesFresh();
    EXPECT_TRUE(host.log.empty());
}

TEST_F(Mouse, ClickInsideALargeSelectedRegionStartsNoMoveAndKeepsItSelected) {
    _APL_REGN* large = host.Add(20, 20, 150, 100);
    _APL_REGN* other = host.Add(250, 200, 20, 20);
    large->select = 1;
    other->select = 1;

    Press(60, 45);
    EXPECT_EQ(o.m_HitCode, -1);
    Release(60, 45);
    EXPECT_EQ(large->select, 1);
    EXPECT_EQ(other->select, 0);
    EXPECT_EQ(CRect(large->x, large->y, large->cx, large->cy), CRect(20, 20, 150, 100));
    ExpectRepaintMatchesFresh();
    EXPECT_TRUE(host.log.empty());
}

TEST_F(Mouse, BandSelectsTheRegionsWhollyInsideIt) {
    _APL_REGN* inside = host.Add(20, 20, 20, 20);
    _APL_REGN* partly = host.Add(60, 60, 40, 40);
    _APL_REGN* outside = host.Add(200, 150, 20, 20);
    Paint(surface);
    const KelSurface before = surface;

    Press(10, 10);
    Move(50, 50);
    Move(80, 80);
    // Each move erased the band before: only the last one is on screen.
    EXPECT_TRUE(surface == WithBand(before, RECT{10, 10, 80, 80}));
    EXPECT_EQ(o.GetDragFlag(), 1);
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{kBandMoved, kBandMoved}));

    Release(80, 80);
    EXPECT_EQ(inside->select, 1);
    EXPECT_EQ(partly->select, 0);
    EXPECT_EQ(outside->select, 0);
    EXPECT_EQ(o.GetDragFlag(), 1);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 0);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(10, 10, 80, 80));
    ExpectRepaintMatchesFresh();

    // The next press erases the shown band from the repainted screen.
    const KelSurface shown = surface;
    KelSurface withoutBand = shown;
    CDC d(&withoutBand);
    o.KelDrawDragRect(&d);
    Press(300, 200);
    EXPECT_EQ(o.GetDragFlag(), 0);
    EXPECT_TRUE(surface == withoutBand);
    Release(300, 200);
}

TEST_F(Mouse, BandGrowsFromTheAnchorInEveryDirection) {
    Press(100, 100);
    Move(40, 150);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(40, 100, 100, 150));
    Move(150, 30);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(100, 30, 150, 100));
    Move(20, 20);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(20, 20, 100, 100));
    EXPECT_EQ(o.m_DragOrigin.x, 100);
    EXPECT_EQ(o.m_DragOrigin.y, 100);
}

TEST_F(Mouse, BandWithShiftTogglesAgainstTheSelection) {
    _APL_REGN* inside = host.Add(20, 20, 20, 20);
    _APL_REGN* kept = host.Add(200, 150, 20, 20);
    inside->select = 1;
    kept->select = 1;
    Press(10, 10, MK_SHIFT);
    Move(80, 80, MK_SHIFT);
    Release(80, 80, MK_SHIFT);
    EXPECT_EQ(inside->select, 0);
    EXPECT_EQ(kept->select, 1);
    // A region was enclosed, so the band is not pending although that region
    // ends up deselected.
    EXPECT_EQ(o.GetDragNoRegnFlag(), 0);
    ExpectRepaintMatchesFresh();
}

TEST_F(Mouse, BandOverNothingIsPendingAndTheNextPressMakesItARegionBeforeTheHitTest) {
    host.Add(200, 20, 20, 20);
    Press(10, 150);
    Move(60, 200);
    Release(60, 200);
    EXPECT_EQ(o.GetDragFlag(), 1);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 1);
    EXPECT_EQ(host.Count(), 1);
    ExpectRepaintMatchesFresh();
    host.ClearLog();

    // At the append the band has been erased already; the host selects the
    // region it creates, so the press's hit test can grab it.
    KelSurface noBand(320, 240);
    o.m_DragFlag = 0;
    Paint(noBand);
    o.m_DragFlag = 1;
    bool bandErased = false;
    host.onMessage = [&](const LoggedMessage& m) {
        if (m.message != WM_LAYOUT_APPEND) return;
        bandErased = o.GetDragFlag() == 0 && surface == noBand;
        host.Regions().back()->select = 1;
    };
    Press(61, 201);  // the new region's bottom-right handle
    host.onMessage = nullptr;

    ASSERT_EQ(host.Messages(), (std::vector<UINT>{WM_LAYOUT_UNDO_CREATE, WM_LAYOUT_APPEND}));
    const _APPEND_INFO& a = host.log[1].append;
    EXPECT_EQ(CRect(a.x, a.y, a.cx, a.cy), CRect(10, 150, 50, 50));
    EXPECT_TRUE(bandErased);
    ASSERT_EQ(host.Count(), 2);
    EXPECT_EQ(o.m_HitCode, 7);
    EXPECT_EQ(o.m_pEditRegn, host.Regions()[1]);
    EXPECT_EQ(o.GetDragFlag(), 0);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 0);
    Release(61, 201);
    ExpectRepaintMatchesFresh();
}

TEST_F(Mouse, ARefusedPendingBandDoesNotComeBackAtALaterPress) {
    // The image is narrower than the client area: a band right of it is
    // refused when the next press tries to make it a region.
    o.SetImageAttr(0, 0, 100, 240, 1.0f, 0, 0, 0, 0);
    Press(150, 10);
    Move(200, 60);
    Release(200, 60);
    ASSERT_EQ(o.GetDragNoRegnFlag(), 1);
    host.ClearLog();

    BeepCounter beeps;
    Click(50, 50);  // beeps, and its own band replaces the refused one
    EXPECT_EQ(beeps.count, 1);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 0);
    Click(60, 60);  // nothing pending: no region from the click before
    EXPECT_EQ(beeps.count, 1);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.Count(), 0);
}

TEST_F(Mouse, DragEndingWithNoHeightIsAClickAtTheReleasePoint) {
    _APL_REGN* r = host.Add(95, 30, 20, 20);
    Press(5, 40);
    Move(60, 70);
    Move(100, 40);
    EXPECT_EQ(o.m_DragRect.top, o.m_DragRect.bottom);
    Release(100, 40);
    EXPECT_EQ(r->select, 1);
    EXPECT_EQ(o.GetDragFlag(), 0);
    ExpectRepaintMatchesFresh();
}

// Auto-scroll in a 640 x 480 image shown in the 320 x 240 client area; the
// host answers the scroll messages by calling ScrollHLayout / ScrollVLayout.
class AutoScroll : public Mouse {
protected:
    void Scrolled(int x, int y) {
        o.SetImageAttr(x, y, 640, 480, 1.0f, 1, 1, 50, 50);
        Paint(surface);
    }
};

TEST_F(AutoScroll, PastTheLeftEdgeTheAnchorFollowsTheImage) {
    Scrolled(90, 0);
    host.scrollDC = &dc;
    const KelSurface before = surface;
    Press(200, 200);
    Move(-3, 150);

    EXPECT_EQ(SentMessages(), (std::vector<Sent>{kBandMoved, kAboutToScroll, {WM_HSCROLL, SB_LINELEFT}}));
    EXPECT_EQ(o.m_ScrollX, 60);
    EXPECT_EQ(o.m_DragOrigin.x, 230);
    EXPECT_EQ(o.m_DragOrigin.y, 200);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(0, 150, 230, 200));
    // Every earlier outline was erased: one band, at its pinned place.
    EXPECT_TRUE(surface == WithBand(before, RECT{0, 150, 230, 200}));

    // A second step goes on from the moved anchor.
    Move(-3, 150);
    EXPECT_EQ(o.m_ScrollX, 30);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(0, 150, 260, 200));
    EXPECT_TRUE(surface == WithBand(before, RECT{0, 150, 260, 200}));
}

TEST_F(AutoScroll, TopLeftCornerSendsBothScrollsHorizontalFirst) {
    Scrolled(90, 90);
    host.scrollDC = &dc;
    Press(200, 200);
    Move(-3, -3);
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{kBandMoved, kAboutToScroll, {WM_HSCROLL, SB_LINELEFT},
                                                 kAboutToScroll, {WM_VSCROLL, SB_LINEUP}}));
    EXPECT_EQ(o.m_ScrollX, 60);
    EXPECT_EQ(o.m_ScrollY, 60);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(0, 0, 230, 230));
    EXPECT_EQ(o.m_DragOrigin.x, 230);
    EXPECT_EQ(o.m_DragOrigin.y, 230);
}

TEST_F(AutoScroll, BottomRightCornerPinsTheBandToTheClientEdges) {
    Scrolled(0, 0);
    host.scrollDC = &dc;
    const KelSurface before = surface;
    Press(200, 200);
    Move(330, 250);
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{kBandMoved, kAboutToScroll, {WM_HSCROLL, SB_LINERIGHT},
                                                 kAboutToScroll, {WM_VSCROLL, SB_LINEDOWN}}));
    EXPECT_EQ(o.m_ScrollX, 30);
    EXPECT_EQ(o.m_ScrollY, 30);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(170, 170, 320, 240));
    EXPECT_EQ(o.m_DragOrigin.x, 170);
    EXPECT_EQ(o.m_DragOrigin.y, 170);
    EXPECT_TRUE(surface == WithBand(before, RECT{170, 170, 320, 240}));
}

TEST_F(AutoScroll, AtTheEdgeItselfTheViewIsAskedToScroll) {
    Scrolled(0, 0);
    Press(100, 100);
    Move(0, 50);
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{kBandMoved, kAboutToScroll, {WM_HSCROLL, SB_LINELEFT}}));
    host.ClearLog();
    Move(319, 239);  // strictly inside
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{kBandMoved}));
}

TEST_F(AutoScroll, AHostThatDoesNotScrollLeavesTheAnchor) {
    Scrolled(90, 0);
    const KelSurface before = surface;
    Press(200, 200);
    Move(-3, 150);
    EXPECT_EQ(o.m_ScrollX, 90);
    EXPECT_EQ(o.m_DragOrigin.x, 200);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(0, 150, 200, 200));
    EXPECT_TRUE(surface == WithBand(before, RECT{0, 150, 200, 200}));
}

TEST_F(AutoScroll, AScrollOfTheHostsOwnMovesTheBandButNotTheAnchor) {
    Scrolled(0, 0);
    Press(200, 200);
    Move(100, 100);
    o.ScrollHLayout(&dc, SB_LINERIGHT, 0);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(70, 100, 170, 200));
    Move(100, 100);
    EXPECT_EQ(o.m_DragOrigin.x, 200);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(100, 100, 200, 200));
}

TEST_F(AutoScroll, AHostDroppingTheBandDuringTheScrollLeavesNothingBehind) {
    Scrolled(90, 90);
    const KelSurface before = surface;
    host.onMessage = [&](const LoggedMessage& m) {
        if (m.message == WM_HSCROLL) o.DeleteLayoutDrag(&dc);
    };
    Press(200, 200);
    Move(-3, -3);
    host.onMessage = nullptr;
    // With the band gone the step ends: no vertical scroll is asked for.
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{kBandMoved, kAboutToScroll, {WM_HSCROLL, SB_LINELEFT}}));
    EXPECT_EQ(o.GetDragFlag(), 0);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(0, 0, 0, 0));
    EXPECT_TRUE(surface == before);
    Release(-3, -3);
    ExpectRepaintMatchesFresh();
}

TEST_F(Mouse, ResizeByTheBottomRightHandleReportsTheChange) {
    _APL_REGN* a = host.Add(40, 40, 40, 40);
    host.Add(200, 40, 20, 20);
    a->select = 1;
    Paint(surface);

    Press(81, 81);  // the bottom-right corner of the view frame
    EXPECT_EQ(o.m_HitCode, 7);
    EXPECT_EQ(o.m_DragOrigin.x, 81);
    Move(100, 90);
    Move(110, 95);
    Release(110, 95);

    EXPECT_EQ(CRect(a->x, a->y, a->cx, a->cy), CRect(40, 40, 70, 55));
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0].message, WM_LAYOUT_CHANGED);
    EXPECT_EQ(host.log[0].wParam, 0u);
    EXPECT_EQ(host.log[0].lParam, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(a->select, 1);
    // The marks moved with the region and nothing else was drawn.
    KelSurface fresh(320, 240);
    Paint(fresh);
    EXPECT_TRUE(surface == fresh);
}

TEST_F(Mouse, MoveByTheFrameLineAddsTheScrollToThePressPoint) {
    o.SetImageAttr(10, 5, 640, 480, 1.0f, 1, 1, 50, 50);
    _APL_REGN* a = host.Add(50, 50, 60, 60);  // view frame (39, 44)-(101, 106)
    a->select = 1;
    Press(55, 44);  // on the top line, between two handles
    EXPECT_EQ(o.m_HitCode, 8);
    EXPECT_EQ(o.m_DragOrigin.x, 65);
    EXPECT_EQ(o.m_DragOrigin.y, 49);
    Move(60, 54);
    Release(60, 54);
    EXPECT_EQ(CRect(a->x, a->y, a->cx, a->cy), CRect(55, 60, 60, 60));
    EXPECT_EQ(host.Messages(), (std::vector<UINT>{WM_LAYOUT_CHANGED}));
    ExpectRepaintMatchesFresh();
}

TEST_F(Mouse, MoveAndReleaseAfterTheGrabbedRegionWasDeletedTouchNothing) {
    _APL_REGN* a = host.Add(40, 40, 40, 40);
    _APL_REGN* b = host.Add(200, 40, 20, 20);
    a->select = 1;
    Press(81, 81);
    Release(90, 90);
    host.ClearLog();

    // The host deletes the region the last gesture grabbed and frees it.
    a->del = 1;
    SendMessage(host.Window(), WM_LAYOUT_DELETE, 0, 0);
    host.ClearLog();
    ASSERT_EQ(host.Count(), 1);

    Move(100, 100);
    Release(100, 100);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(CRect(b->x, b->y, b->cx, b->cy), CRect(200, 40, 20, 20));
    ExpectRepaintMatchesFresh();
}

TEST_F(Mouse, ReleaseOrMoveWithoutAPressKeepsAConsistentState) {
    host.Add(20, 20, 20, 20);
    Paint(surface);
    const KelSurface before = surface;
    Release(150, 150);  // the click path of a fresh object
    EXPECT_EQ(o.m_ButtonDown, 0);
    EXPECT_EQ(o.GetDragFlag(), 0);
    EXPECT_TRUE(surface == before);

    Move(100, 80);  // a band from the last anchor
    EXPECT_EQ(o.GetDragFlag(), 1);
    ExpectRepaintMatchesFresh();
    Release(100, 80);
    Release(100, 80);  // a second release keeps the band as it is
    EXPECT_EQ(o.GetDragFlag(), 1);
    ExpectRepaintMatchesFresh();
}

TEST_F(Mouse, ANullContextOnlyTracksTheButton) {
    host.Add(20, 20, 20, 20)->select = 1;
    o.m_DragRect = RECT{5, 5, 50, 50};
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;
    o.LButtonDownLayout(nullptr, 0, CPoint(21, 21));
    EXPECT_EQ(o.m_ButtonDown, 1);
    o.MouseMoveLayout(nullptr, 0, CPoint(-5, -5));
    o.LButtonUpLayout(nullptr, 0, CPoint(-5, -5));
    EXPECT_EQ(o.m_ButtonDown, 0);
    EXPECT_EQ(o.m_HitCode, -1);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(5, 5, 50, 50));
    EXPECT_EQ(o.GetDragFlag(), 1);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 1);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.Regions()[0]->select, 1);
}

TEST_F(Mouse, PointsAreConvertedToLogicalCoordinates) {
    dc.SetWindowOrg(10, 20);
    _APL_REGN* r = host.Add(55, 65, 10, 10);
    Press(50, 50);
    EXPECT_EQ(o.m_ButtonDownPoint.x, 60);
    EXPECT_EQ(o.m_ButtonDownPoint.y, 70);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(60, 70, 60, 70));
    Release(50, 50);
    EXPECT_EQ(r->select, 1);
    // The release keeps the point as it came in.
    EXPECT_EQ(o.m_DragOrigin.x, 50);
    EXPECT_EQ(o.m_DragOrigin.y, 50);
}

TEST_F(Mouse, InNumberingModeTheBandSurvivesTheRelease) {
    o.m_YomiJyunMode = 1;
    Press(10, 10);
    Move(60, 60);
    Release(60, 60);
    EXPECT_EQ(o.m_ButtonDown, 0);
    EXPECT_EQ(o.GetDragFlag(), 1);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(10, 10, 60, 60));
    EXPECT_EQ(o.GetDragNoRegnFlag(), 0);
    // The next press erases it.
    Press(100, 100);
    EXPECT_EQ(o.GetDragFlag(), 0);
    Release(100, 100);
}

TEST_F(Mouse, InCellSelectionModeNoBandOrRegionGestureRuns) {
    _APL_REGN* r = host.Add(20, 20, 40, 40);
    r->select = 1;
    o.m_DragRect = RECT{100, 100, 150, 150};
    o.m_DragFlag = 1;
    o.m_CellSelMode = 1;
    Press(21, 21);  // would grab the handle outside this mode
    EXPECT_EQ(o.m_ButtonDown, 1);
    EXPECT_EQ(o.m_HitCode, -1);
    EXPECT_EQ(o.m_ButtonDownPoint.x, 0);
    Move(200, 200);
    Release(200, 200);
    EXPECT_EQ(o.m_ButtonDown, 0);
    EXPECT_EQ(o.GetDragFlag(), 1);
    EXPECT_EQ(CRect(o.m_DragRect), CRect(100, 100, 150, 150));
    EXPECT_EQ(r->select, 1);
    EXPECT_EQ(CRect(r->x, r->y, r->cx, r->cy), CRect(20, 20, 40, 40));
}

}  // namespace
