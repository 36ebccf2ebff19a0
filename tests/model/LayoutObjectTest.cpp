// Setup calls, error codes and lookups of the layout object.
#include <gtest/gtest.h>

#include <cstring>

#include "support/KelTestHost.h"

TEST(LayoutObject, StartsWithTheInitialValues) {
    CKelLayoutDraw o;
    // Region numbers count from 0, so the region fields need -1 to say that no region is meant.
    EXPECT_EQ(o.m_HitCode, -1);
    EXPECT_EQ(o.m_EditRegnNo, -1);
    EXPECT_EQ(o.m_CellRegnNo, -1);
    EXPECT_FLOAT_EQ(o.m_Zoom, 1.0f);
    EXPECT_EQ(o.GetErrorLayout(), 0);
    EXPECT_EQ(o.m_pRegnTop, nullptr);
    EXPECT_EQ(o.m_hDrawView, nullptr);
    EXPECT_EQ(o.GetLayoutMode(), 0);
    EXPECT_EQ(o.m_DragFlag, 0);
    EXPECT_EQ(o.m_DragNoRegn, 0);
    EXPECT_EQ(o.m_SelCellArray.GetSize(), 0);
    // The dotted pen exists from construction on, while the pens in m_Pen have no handle yet.
    EXPECT_NE(o.m_DotPen.GetSafeHandle(), nullptr);
    EXPECT_EQ(o.m_DotPen.Style(), PS_DOT);
    EXPECT_EQ(o.m_DotPen.PenWidth(), 1);
    EXPECT_EQ(o.m_DotPen.Color(), kBlack);
    for (const CPen& p : o.m_Pen) EXPECT_EQ(p.GetSafeHandle(), nullptr);
}

// The values go in as three groups: scroll, then size and zoom, then bars and percents. A group is
// stored before it is checked, and a failure keeps the later groups from being stored. With zoom
// 5.0 the object keeps the new scroll, width 500 and the bad zoom, while bars and percents stay at
// 7.
TEST(LayoutObject, SetImageAttrStoresEachGroupBeforeCheckingIt) {
    struct Case {
        const char* what;
        int sx, sy, w, h;
        float zoom;
        int hp, vp;
        bool sizeStored, barsStored, fails;
    };
    // The zoom limits 0.0 and 4.0 are themselves valid. A bad percent belongs to the last group,
    // so that row has everything stored and still fails.
    const Case cases[] = {
        {"all valid", 5, 6, 500, 400, 2.0f, 10, 20, true, true, false},
        {"negative scrollY", 5, -1, 500, 400, 2.0f, 10, 20, false, false, true},
        {"zoom 5.0", 5, 6, 500, 400, 5.0f, 10, 20, true, false, true},
        {"zoom 4.0 accepted", 5, 6, 500, 400, 4.0f, 10, 20, true, true, false},
        {"zoom 0.0 accepted", 5, 6, 500, 400, 0.0f, 10, 20, true, true, false},
        {"negative width", 5, 6, -1, 400, 1.0f, 10, 20, true, false, true},
        {"percent -1", 5, 6, 500, 400, 1.0f, -1, 20, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKelLayoutDraw o;
        // The starting values 1 and 7 differ from the widths, bars and percents in the rows, so a
        // group that was not stored shows up.
        o.SetImageAttr(0, 0, 1, 1, 1.0f, 7, 7, 7, 7);
        // A successful call does not clear an old code, so the check for 0 below means something
        // only if the code is 0 here.
        ASSERT_EQ(o.GetErrorLayout(), 0);
        o.SetImageAttr(c.sx, c.sy, c.w, c.h, c.zoom, 1, 1, c.hp, c.vp);
        EXPECT_EQ(o.m_ScrollX, c.sx);
        EXPECT_EQ(o.m_ScrollY, c.sy);
        EXPECT_EQ(o.m_ImageWidth, c.sizeStored ? c.w : 1);
        EXPECT_EQ(o.m_Zoom, c.sizeStored ? c.zoom : 1.0f);
        EXPECT_EQ(o.m_HScrollBar, c.barsStored ? 1 : 7);
        EXPECT_EQ(o.m_HScrollPercent, c.barsStored ? c.hp : 7);
        EXPECT_EQ(o.GetErrorLayout(), c.fails ? 2002 : 0);
    }
}

TEST(LayoutObject, SettersStoreThenReportAndCodesAreNeverReset) {
    CKelLayoutDraw o;
    o.SetLayoutMode(2);
    EXPECT_EQ(o.GetErrorLayout(), 2003);
    EXPECT_EQ(o.GetLayoutMode(), 2);
    // A negative mode is stored as well; code that reads the mode cannot rely on its being in
    // range.
    o.SetLayoutMode(-3);
    EXPECT_EQ(o.GetLayoutMode(), -3);

    // Left equals right, so the width is zero: the rectangle is reported as bad but kept.
    o.SetClientRect(CRect(10, 10, 10, 50));
    EXPECT_EQ(o.GetErrorLayout(), 2001);
    EXPECT_EQ(CRect(o.m_ClientRect), CRect(10, 10, 10, 50));

    o.SetDrawViewHandle(nullptr);
    EXPECT_EQ(o.GetErrorLayout(), 2004);

    // Successful calls leave the last code in place.
    o.SetLayoutMode(1);
    o.SetClientRect(CRect(0, 0, 100, 100));
    o.SetImageAttr(0, 0, 100, 100, 1.0f, 0, 0, 0, 0);
    o.SetDibShowSize(CSize(30, 40));
    // Each failure above replaced the code before it, 2003, then 2001, then 2004, and the four
    // valid calls left the last one standing.
    EXPECT_EQ(o.GetErrorLayout(), 2004);
    EXPECT_EQ(o.m_DibShowCx, 30);
    EXPECT_EQ(o.m_DibShowCy, 40);
}

TEST(LayoutObject, GetLayoutRegnWalksTheListAndReportsBadIndices) {
    KelTestDraw o;
    {
        EXPECT_EQ(o.GetLayoutRegn(0), nullptr);  // empty list
        EXPECT_EQ(o.GetErrorLayout(), 2005);
    }
    RecordingHost host(o);
    _APL_REGN* a = host.Add(0, 0, 10, 10);
    _APL_REGN* b = host.Add(20, 0, 10, 10);
    // The code 2005 from the empty list would otherwise remain and hide whether the two good
    // lookups report anything.
    o.m_ErrorCode = 0;
    EXPECT_EQ(o.GetLayoutRegn(0), a);
    EXPECT_EQ(o.GetLayoutRegn(1), b);
    EXPECT_EQ(o.GetErrorLayout(), 0);
    // With two regions, index 2 is the first past the end; the walk runs out of list and reports
    // it like a negative index.
    EXPECT_EQ(o.GetLayoutRegn(2), nullptr);
    EXPECT_EQ(o.GetErrorLayout(), 2005);
    o.m_ErrorCode = 0;
    EXPECT_EQ(o.GetLayoutRegn(-1), nullptr);
    EXPECT_EQ(o.GetErrorLayout(), 2005);
}

TEST(LayoutObject, SetRegnPtrReadsTheHeadOnce) {
    CKelLayoutDraw o;
    _APL_REGN a{}, b{};
    _APL_REGN* head = &a;
    // The setter takes the address of the host's head pointer, typed long**, hence the cast. The
    // object copies the pointer found there, so a host that changes its head must call SetRegnPtr
    // again.
    o.SetRegnPtr(reinterpret_cast<long**>(&head));
    head = &b;  // later changes of the host's variable are not seen
    EXPECT_EQ(o.m_pRegnTop, &a);
    o.SetRegnPtr(nullptr);  // no variable at all: nothing changes
    EXPECT_EQ(o.m_pRegnTop, &a);
}

TEST(LayoutObject, ErrorMessagesAreTheSystemTexts) {
    // EXPECT_STREQ compares bytes, so these literals and the message table must be compiled to the
    // same character encoding.
    EXPECT_STREQ(CKelLayoutDraw::GetErrorMessage(2001), "クライアント領域が不正値です");
    EXPECT_STREQ(CKelLayoutDraw::GetErrorMessage(2002), "画像属性の値が不正です");
    EXPECT_STREQ(CKelLayoutDraw::GetErrorMessage(2003), "レイアウト表示モードが不正値です");
    EXPECT_STREQ(CKelLayoutDraw::GetErrorMessage(2004), "描画ウィンドウハンドルが不定値です");
    EXPECT_STREQ(CKelLayoutDraw::GetErrorMessage(2005), "領域番号が不定です");
    // A code without a text gives a null pointer, not an empty string, so callers have to test for
    // it.
    EXPECT_EQ(CKelLayoutDraw::GetErrorMessage(2006), nullptr);
    KelTestDraw o;
    o.DispErrorMessage(2005);  // shows nothing, changes nothing
    EXPECT_EQ(o.GetErrorLayout(), 0);
}
