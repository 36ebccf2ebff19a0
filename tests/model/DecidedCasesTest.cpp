// The cases the library decides for itself, as the header states them for a
// host: zoom 0 in every use, the object's end, and a host that misbehaves
// within what the object can see.
#include <gtest/gtest.h>

#include <memory>

#include "support/KelTestHost.h"

namespace {

class Decided : public ::testing::Test {
protected:
    void SetUp() override { SetupView(o, 64, 48); }

    bool Sent(UINT message) const {
        for (const LoggedMessage& m : host.log)
            if (m.message == message) return true;
        return false;
    }
    bool SurfaceIsWhite() const { return surface == KelSurface(64, 48); }

    KelTestDraw o;
    RecordingHost host{o};
    KelSurface surface{64, 48};
    CDC dc{&surface};
};

// ---- zoom 0 ------------------------------------------------------------------

TEST_F(Decided, ZoomZeroPaintsEverythingAtTheScrollCorner) {
    o.SetImageAttr(0, 0, 64, 48, 0.0f, 0, 0, 0, 0);
    host.Add(10, 10, 20, 20);
    host.Add(30, 5, 10, 10, 2);
    host.AddTable(host.Regions()[1], 2, 2);
    // Every frame is (-1, -1, 1, 1); the clip rule pulls its left and top to
    // 1, which leaves no frame to draw. The table's collapsed cells still
    // draw their edge stubs at the corner, and nothing else.
    o.DrawLayout(&dc);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (x > 2 || y > 2) {
                ASSERT_EQ(surface.GetPixel(x, y), kWhite) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(o.GetErrorLayout(), 0);
}

TEST_F(Decided, ZoomZeroBandMakesTheFirstPixel) {
    o.SetImageAttr(20, 30, 64, 48, 0.0f, 0, 0, 0, 0);
    o.m_DragRect = RECT{5, 5, 40, 30};
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;
    EXPECT_EQ(CRect(o.GetDrawRect()), CRect(0, 0, 0, 0));

    o.SetRectLayout(&dc);

    ASSERT_EQ(host.Count(), 1);
    const _APL_REGN* r = host.Regions()[0];
    EXPECT_EQ(r->x, 0);
    EXPECT_EQ(r->y, 0);
    EXPECT_EQ(r->cx, 1);
    EXPECT_EQ(r->cy, 1);
}

TEST_F(Decided, ZoomZeroNumberingClickMapsToPixelZero) {
    _APL_REGN* a = host.Add(0, 0, 20, 20);   // pixel 0 on its edge: no hit
    _APL_REGN* b = host.Add(-5, -5, 20, 20); // pixel 0 strictly inside
    o.SetImageAttr(0, 0, 64, 48, 0.0f, 0, 0, 0, 0);
    o.ChangeDispNumberLayout(&dc, host.Window());
    o.LButtonUpLayout(&dc, 0, CPoint(40, 40));
    EXPECT_EQ(o.m_pRegnTop, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(o.m_YomiJyunCount, 1);
}

TEST_F(Decided, ZoomZeroCheckCellTakesTheCellsAtPixelZero) {
    _APL_REGN* t = host.Add(0, 0, 20, 20, 2);
    host.AddTable(t, 2, 2);  // cells of 10 x 10
    o.SetImageAttr(0, 0, 64, 48, 0.0f, 0, 0, 0, 0);
    o.m_DragOrigin = POINT{30, 30};
    CPoint p(0, 0);  // inside every frame at zoom 0: the first region wins
    EXPECT_EQ(o.CheckCell(p), 1);
    ASSERT_EQ(o.m_SelCellArray.GetSize(), 1);
    EXPECT_EQ(static_cast<_CELL_INFO*>(o.m_SelCellArray.GetAt(0))->index, 0);
}

TEST_F(Decided, ZoomZeroScrollStepsGoOnlyBack) {
    o.SetImageAttr(50, 50, 64, 48, 0.0f, 1, 1, 50, 50);
    o.ScrollVLayout(&dc, SB_LINEDOWN, 0);
    o.ScrollVLayout(&dc, SB_PAGEDOWN, 0);
    EXPECT_EQ(o.m_ScrollY, 50);  // the range ends at -48
    o.ScrollVLayout(&dc, SB_LINEUP, 0);
    EXPECT_EQ(o.m_ScrollY, 20);
    o.ScrollHLayout(&dc, SB_THUMBTRACK, 50);
    EXPECT_EQ(o.m_ScrollX, -32);  // -64 * 50 / 100
}

// ---- the object's end ----------------------------------------------------------

// The sanitizer build's leak check fails this test if the destructor keeps
// the records it owns.
TEST_F(Decided, DestructionReleasesHeldCellsAndLines) {
    _APL_REGN* t = host.Add(0, 0, 20, 20, 2);
    host.AddTable(t, 2, 2);
    auto other = std::make_unique<CKelLayoutDraw>();
    SetupView(*other, 64, 48);
    _APL_REGN* head = host.Head();
    other->SetRegnPtr(reinterpret_cast<long**>(&head));
    CRect all(0, 0, 20, 20);
    other->GetCheckCell(t, all);
    other->SaveEditLine(CRect(1, 2, 3, 4), 1);
    other->SaveEditLine(CRect(5, 6, 7, 8), 2);
    ASSERT_EQ(other->m_SelCellArray.GetSize(), 4);
    ASSERT_EQ(other->m_EditLineCount, 2);
    EXPECT_EQ(other->m_pEditLine->next->type, 0);  // the spare node is all zero
    EXPECT_EQ(other->m_pEditLine->next->next, nullptr);

    other.reset();  // no CancelCellSelect, no DelEditInfo

    // The host's records are untouched.
    EXPECT_EQ(host.Count(), 1);
    EXPECT_EQ(t->pTable->rows, 2);
}

// ---- a host that misbehaves ------------------------------------------------------

TEST_F(Decided, DestroyedWindowMakesEveryMessageANoOp) {
    _APL_REGN* a = host.Add(10, 10, 20, 20);
    a->select = 1;
    KelDestroyMessageWindow(host.Window());

    EXPECT_EQ(o.DeleteSelLayout(&dc), 0);
    EXPECT_EQ(a->select, 0);  // marked all the same
    EXPECT_EQ(a->del, 1);

    o.m_DragRect = RECT{5, 5, 30, 30};
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;
    o.SetRectLayout(&dc);  // the append reaches no one, the band is done
    EXPECT_EQ(o.GetDragFlag(), 0);
    EXPECT_EQ(o.GetDragNoRegnFlag(), 0);

    a->del = 0;
    o.ChangeDispNumberLayout(&dc, host.Window());
    o.LButtonUpLayout(&dc, 0, CPoint(20, 20));  // the only region: the mode ends
    EXPECT_EQ(o.GetYomiJyunMode(), 0);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.Count(), 1);
}

TEST_F(Decided, NullHeadGivesAnEmptyListUntilTheHostPassesItsHead) {
    _APL_REGN* a = host.Add(10, 10, 20, 20);
    a->select = 1;
    o.SetRegnPtr(nullptr);  // ignored
    EXPECT_EQ(o.GetLayoutRegn(0), a);

    _APL_REGN* none = nullptr;
    o.SetRegnPtr(reinterpret_cast<long**>(&none));
    EXPECT_EQ(o.GetLayoutRegn(0), nullptr);
    EXPECT_EQ(o.GetSelectLayoutCount(), 0);
    o.DrawLayout(&dc);
    EXPECT_TRUE(SurfaceIsWhite());
    o.DeleteLayoutAll();  // marks nothing; the host deletes nothing
    EXPECT_EQ(a->select, 1);
    EXPECT_EQ(a->del, 0);
    EXPECT_EQ(host.Count(), 1);

    host.GiveHead();
    EXPECT_EQ(o.GetLayoutRegn(0), a);
}

TEST_F(Decided, HandlersMayCallBackIntoTheObject) {
    host.Add(40, 30, 10, 10)->select = 1;
    host.scrollDC = &dc;
    // The host repaints and passes its head from inside every message.
    host.onMessage = [&](const LoggedMessage&) {
        o.DrawLayout(&dc);
        host.GiveHead();
    };
    dc.SetROP2(R2_COPYPEN);
    CPen* pen = dc.GetCurrentPen();
    CBrush* brush = dc.GetCurrentBrush();

    o.m_DragRect = RECT{5, 5, 30, 20};
    o.m_DragFlag = 1;
    o.m_DragNoRegn = 1;
    o.SetRectLayout(&dc);
    o.LButtonDownLayout(&dc, 0, CPoint(20, 20));
    o.MouseMoveLayout(&dc, 0, CPoint(70, 60));  // asks the host to scroll both ways
    o.LButtonUpLayout(&dc, 0, CPoint(70, 60));
    EXPECT_EQ(o.MargeSelectLayout(&dc), 0);  // nothing selected after the band
    host.Regions()[0]->select = 1;
    host.Regions()[1]->select = 1;
    EXPECT_EQ(o.MargeSelectLayout(&dc), 1);

    EXPECT_TRUE(Sent(WM_HSCROLL));
    EXPECT_TRUE(Sent(WM_VSCROLL));
    EXPECT_EQ(host.Count(), 1);
    EXPECT_EQ(o.m_pRegnTop, host.Head());
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetCurrentPen(), pen);
    EXPECT_EQ(dc.GetCurrentBrush(), brush);
    host.onMessage = nullptr;
}

TEST_F(Decided, AGrabbedRecordTheHostFreedIsDropped) {
    _APL_REGN* a = host.Add(10, 10, 20, 20);
    a->select = 1;
    o.LButtonDownLayout(&dc, 0, CPoint(31, 31));  // the bottom-right handle
    ASSERT_EQ(o.m_HitCode, 7);
    ASSERT_EQ(o.m_pEditRegn, a);

    o.DeleteLayoutAll();  // the host frees every record, the grabbed one too
    ASSERT_EQ(host.Count(), 0);
    host.ClearLog();

    o.MouseMoveLayout(&dc, 0, CPoint(40, 40));
    o.LButtonUpLayout(&dc, 0, CPoint(40, 40));
    EXPECT_EQ(o.m_pEditRegn, nullptr);
    EXPECT_FALSE(Sent(WM_LAYOUT_CHANGED));
}

}  // namespace
