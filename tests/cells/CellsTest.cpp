// Cell selection: the gestures of cell-selection mode through the mouse
// handlers, the cell searches, the table list and the cyan highlight.
#include <gtest/gtest.h>

#include <vector>

#include "support/KelTestHost.h"

namespace {

constexpr COLORREF kCyan = 0xFFFF00;

std::vector<_CELL_REGN*> SelectedCells(const CKelLayoutDraw& o) {
    std::vector<_CELL_REGN*> out;
    for (int i = 0; i < o.m_SelCellArray.GetSize(); ++i)
        out.push_back(static_cast<_CELL_INFO*>(o.m_SelCellArray.GetAt(i))->pCell);
    return out;
}

_CELL_REGN* Cell(_APL_REGN* table, int index) { return &table->pTable->pCells[index]; }

std::vector<_CELL_REGN*> Cells(_APL_REGN* table, std::vector<int> indices) {
    std::vector<_CELL_REGN*> out;
    for (int i : indices) out.push_back(Cell(table, i));
    return out;
}

std::vector<UINT> CellSelMessages(int n) { return std::vector<UINT>(static_cast<std::size_t>(n), WM_LAYOUT_CELLSEL); }

// A 160 x 120 view at zoom 1 in cell-selection mode, with table A at
// (20, 20, 40, 40) split into four 20 x 20 cells:
//   0: [20,40) x [20,40)   1: [40,60) x [20,40)
//   2: [20,40) x [40,60)   3: [40,60) x [40,60)
class CellSelection : public ::testing::Test {
protected:
    void SetUp() override {
        SetupView(o, 160, 120);
        a = host.Add(20, 20, 40, 40, 2);
        host.AddTable(a, 2, 2);
        o.m_CellSelMode = 1;
        dc.SetROP2(R2_COPYPEN);
    }

    // Each handler call must hand the device context back in the raster
    // mode it had.
    void Press(int x, int y, UINT flags = 0) {
        o.LButtonDownLayout(&dc, flags, CPoint(x, y));
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN) << "after the press at " << x << "," << y;
    }
    void Move(int x, int y, UINT flags = 0) {
        o.MouseMoveLayout(&dc, flags, CPoint(x, y));
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN) << "after the move to " << x << "," << y;
    }
    void Release(int x, int y, UINT flags = 0) {
        o.LButtonUpLayout(&dc, flags, CPoint(x, y));
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN) << "after the release at " << x << "," << y;
    }
    void Click(int x, int y, UINT flags = 0) {
        Press(x, y, flags);
        Release(x, y, flags);
    }
    _APL_REGN* AddTable(int x, int y, int cx, int cy) {
        _APL_REGN* r = host.Add(x, y, cx, cy, 2);
        host.AddTable(r, 2, 2);
        return r;
    }

    KelTestDraw o;
    RecordingHost host{o};
    KelSurface surface{160, 120};
    CDC dc{&surface};
    _APL_REGN* a = nullptr;
};

TEST_F(CellSelection, ClickInsideACellSelectsThatCellAlone) {
    Press(25, 25);
    EXPECT_EQ(host.Messages(), CellSelMessages(1));
    Release(25, 25);
    EXPECT_EQ(host.Messages(), CellSelMessages(2));
    for (const LoggedMessage& m : host.log) {
        EXPECT_EQ(m.wParam, 0u);
        EXPECT_EQ(m.lParam, 0);
    }

    ASSERT_EQ(o.m_SelCellArray.GetSize(), 1);
    const _CELL_INFO& info = *static_cast<_CELL_INFO*>(o.m_SelCellArray.GetAt(0));
    EXPECT_EQ(info.index, 0);
    EXPECT_EQ(info.left, 20);
    EXPECT_EQ(info.top, 20);
    EXPECT_EQ(info.right, 40);
    EXPECT_EQ(info.bottom, 40);
    EXPECT_EQ(info.pCell, Cell(a, 0));
    EXPECT_EQ(o.m_pCellRegn, a);
    EXPECT_EQ(o.m_CellRegnNo, 0);
    EXPECT_EQ(o.m_DragOrigin.x, 25);
    EXPECT_EQ(o.m_DragOrigin.y, 25);

    // A click without keys on another cell replaces the selection.
    Click(45, 45);
    EXPECT_EQ(SelectedCells(o), Cells(a, {3}));
    EXPECT_EQ(o.GetErrorLayout(), 0);
}

TEST_F(CellSelection, ClickOnASharedEdgeSelectsBothCells) {
    struct Case {
        int x, y;
        std::vector<int> selected;
        int under;  // the cell GetCellRegn gives: right of or below the edge
    };
    const Case cases[] = {{40, 25, {0, 1}, 1}, {25, 40, {0, 2}, 2}, {40, 40, {0, 1, 2, 3}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Click(c.x, c.y);
        EXPECT_EQ(SelectedCells(o), Cells(a, c.selected));
        CPoint p(c.x, c.y);
        const _CELL_INFO* under = o.GetCellRegn(a, p);
        EXPECT_EQ(under, &o.m_CellInfo);
        EXPECT_EQ(under->index, c.under);
        EXPECT_EQ(under->pCell, Cell(a, c.under));
        EXPECT_EQ(p.x, c.x);  // the point is not changed
    }
}

TEST_F(CellSelection, PressOrMoveOnARegionThatIsNotATableClearsAndTells) {
    _APL_REGN* plain = host.Add(100, 20, 30, 30, 1);
    Click(25, 25);
    host.ClearLog();

    Press(110, 30);
    EXPECT_TRUE(SelectedCells(o).empty());
    EXPECT_EQ(host.Messages(), CellSelMessages(1));
    EXPECT_EQ(o.m_DragOrigin.x, 110);
    EXPECT_EQ(o.m_DragOrigin.y, 30);
    EXPECT_EQ(o.m_pCellRegn, plain);
    EXPECT_EQ(o.m_CellRegnNo, 1);

    // A drag from the table onto the plain region does the same.
    Press(25, 25);
    ASSERT_EQ(SelectedCells(o), Cells(a, {0}));
    host.ClearLog();
    Move(115, 35);
    EXPECT_TRUE(SelectedCells(o).empty());
    EXPECT_EQ(host.Messages(), CellSelMessages(1));
    EXPECT_EQ(o.m_DragOrigin.x, 115);
    EXPECT_EQ(o.m_pCellRegn, plain);
}

TEST_F(CellSelection, PressOverNoRegionLeavesSelectionAndAnchor) {
    Click(25, 25);
    host.ClearLog();
    ASSERT_EQ(o.GetErrorLayout(), 0);

    Press(150, 110);
    EXPECT_EQ(SelectedCells(o), Cells(a, {0}));
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(o.m_DragOrigin.x, 25);
    EXPECT_EQ(o.m_DragOrigin.y, 25);
    EXPECT_EQ(o.m_pCellRegn, nullptr);
    EXPECT_EQ(o.m_CellRegnNo, -1);
    EXPECT_EQ(o.GetErrorLayout(), 2005);
}

TEST_F(CellSelection, ShiftPressInTheSameTableExtendsFromTheEarlierAnchor) {
    // Ctrl is ignored while Shift is held.
    for (UINT flags : {MK_SHIFT, MK_SHIFT | MK_CONTROL}) {
        SCOPED_TRACE(flags);
        Click(45, 45);
        host.ClearLog();
        Press(25, 45, flags);
        // Cell 3 was kept and cell 2 added after it; the anchor stayed.
        EXPECT_EQ(SelectedCells(o), Cells(a, {3, 2}));
        EXPECT_EQ(o.m_DragOrigin.x, 45);
        EXPECT_EQ(o.m_DragOrigin.y, 45);
        EXPECT_EQ(host.Messages(), CellSelMessages(1));
        Release(25, 45, flags);
    }
}

TEST_F(CellSelection, ShiftPressInAnotherTableReplacesTheSelection) {
    _APL_REGN* b = AddTable(100, 80, 40, 40);
    Click(25, 25);
    Press(105, 85, MK_SHIFT);
    EXPECT_EQ(SelectedCells(o), Cells(b, {0}));
    EXPECT_EQ(o.m_DragOrigin.x, 105);
    EXPECT_EQ(o.m_DragOrigin.y, 85);
    EXPECT_EQ(o.m_pCellRegn, b);
}

TEST_F(CellSelection, CtrlPressAddsTheCellAtThePointAndMovesTheAnchor) {
    _APL_REGN* b = AddTable(100, 80, 40, 40);
    Click(25, 25);
    Press(45, 45, MK_CONTROL);
    EXPECT_EQ(SelectedCells(o), Cells(a, {0, 3}));
    EXPECT_EQ(o.m_DragOrigin.x, 45);
    EXPECT_EQ(o.m_DragOrigin.y, 45);
    Release(45, 45, MK_CONTROL);

    // The same cell again: still one record for it.
    Click(45, 45, MK_CONTROL);
    EXPECT_EQ(SelectedCells(o), Cells(a, {0, 3}));

    // In another table Ctrl starts afresh.
    Press(105, 85, MK_CONTROL);
    EXPECT_EQ(SelectedCells(o), Cells(b, {0}));
}

TEST_F(CellSelection, DragOutAndBackWithAndWithoutCtrl) {
    struct Case {
        const char* what;
        UINT flags;  // held during the moves and the release
        std::vector<int> atEnd;
    };
    const Case cases[] = {{"no keys", 0, {0}}, {"Ctrl", MK_CONTROL, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.ClearLog();
        Press(25, 25);
        Move(45, 45, c.flags);
        EXPECT_EQ(SelectedCells(o), Cells(a, {0, 1, 2, 3}));
        Move(25, 25, c.flags);
        EXPECT_EQ(SelectedCells(o), Cells(a, c.atEnd));
        Release(25, 25, c.flags);
        EXPECT_EQ(SelectedCells(o), Cells(a, c.atEnd));
        EXPECT_EQ(host.Messages(), CellSelMessages(4));
    }
}

TEST_F(CellSelection, MoveOverNoRegionAndBackRestartsTheAnchor) {
    Press(25, 25);
    host.ClearLog();
    Move(150, 110);
    EXPECT_EQ(SelectedCells(o), Cells(a, {0}));
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(o.m_pCellRegn, nullptr);

    Move(45, 45);
    EXPECT_EQ(SelectedCells(o), Cells(a, {3}));
    EXPECT_EQ(o.m_DragOrigin.x, 45);
    EXPECT_EQ(o.m_DragOrigin.y, 45);
    EXPECT_EQ(host.Messages(), CellSelMessages(1));
}

TEST_F(CellSelection, ACornerWithinTheToleranceCountsAsOnTheTable) {
    // The table's plain right edge is 60: x = 63 lies outside its frame but
    // within 6 pixels.
    Press(63, 45);
    EXPECT_EQ(o.m_pCellRegn, a);
    EXPECT_TRUE(SelectedCells(o).empty());
    EXPECT_EQ(host.Messages(), CellSelMessages(1));
    Move(50, 25);
    EXPECT_EQ(SelectedCells(o), Cells(a, {1, 3}));

    host.ClearLog();
    Press(66, 45);
    EXPECT_EQ(o.m_pCellRegn, nullptr);
    EXPECT_TRUE(host.log.empty());
}

TEST_F(CellSelection, PlaceholdersAreSkippedButRaiseTheIndexOfLaterCells) {
    // One row: a placeholder, then two 20 x 20 cells.
    _APL_REGN* p = host.Add(20, 80, 40, 20, 2);
    host.AddTable(p, 1, 3, {{0, 0, 0, 0}, {0, 0, 20, 20}, {20, 0, 20, 20}});

    Click(25, 85);
    ASSERT_EQ(o.m_SelCellArray.GetSize(), 1);
    EXPECT_EQ(static_cast<_CELL_INFO*>(o.m_SelCellArray.GetAt(0))->index, 1);
    EXPECT_EQ(SelectedCells(o), Cells(p, {1}));

    CPoint point(45, 85);
    EXPECT_EQ(o.GetCellRegn(p, point)->index, 2);

    // A rectangle on the placeholder's corner takes only the real cell there.
    o.CancelCellSelect();
    CRect corner(20, 80, 20, 80);
    o.GetCheckCell(p, corner);
    EXPECT_EQ(SelectedCells(o), Cells(p, {1}));
}

TEST_F(CellSelection, CheckCellTakesTheTableAtTheLastCornerOnOne) {
    // The rectangle runs from (25, 25) in A to (105, 85) in B; its top-right
    // corner (105, 25) and bottom-left corner (25, 85) are free unless a case
    // puts a region there.
    struct Case {
        const char* what;
        bool tableTopRight, plainTopRight, tableBottomLeft;
        char winner;  // 'B', 'C' (top right) or 'D' (bottom left)
    };
    const Case cases[] = {
        {"bottom-right beats top-left", false, false, false, 'B'},
        {"top-right beats bottom-right", true, false, false, 'C'},
        {"a plain region at a corner does not count", false, true, false, 'B'},
        {"bottom-left is probed last", false, false, true, 'D'},
        {"bottom-left beats top-right", true, false, true, 'D'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KelTestDraw d;
        RecordingHost h(d);
        SetupView(d, 160, 120);
        _APL_REGN* ta = h.Add(20, 20, 40, 40, 2);
        h.AddTable(ta, 2, 2);
        _APL_REGN* tb = h.Add(100, 80, 40, 40, 2);
        h.AddTable(tb, 2, 2);
        _APL_REGN* tc = nullptr;
        _APL_REGN* td = nullptr;
        if (c.tableTopRight || c.plainTopRight) {
            tc = h.Add(100, 10, 40, 20, c.tableTopRight ? 2 : 1);
            h.AddTable(tc, 2, 2);  // 20 x 10 cells
        }
        if (c.tableBottomLeft) {
            td = h.Add(10, 80, 30, 30, 2);
            h.AddTable(td, 2, 2);  // 15 x 15 cells
        }

        d.m_DragOrigin = POINT{25, 25};
        CPoint point(105, 85);
        EXPECT_EQ(d.CheckCell(point), 1);
        // Image rectangle (25, 25, 105, 85): the cells of the winner it
        // touches, edges included.
        switch (c.winner) {
            case 'B': EXPECT_EQ(SelectedCells(d), Cells(tb, {0})); break;
            case 'C': EXPECT_EQ(SelectedCells(d), Cells(tc, {2})); break;
            case 'D': EXPECT_EQ(SelectedCells(d), Cells(td, {0, 1})); break;
        }
    }
}

TEST_F(CellSelection, CheckCellWithoutATableAtAnyCornerAddsNothing) {
    o.m_DragOrigin = POINT{100, 70};
    CPoint point(150, 110);
    EXPECT_EQ(o.CheckCell(point), 0);
    EXPECT_TRUE(SelectedCells(o).empty());
    EXPECT_EQ(o.GetErrorLayout(), 2005);
}

TEST_F(CellSelection, CheckCellMapsTheRectangleWithZoomAndScroll) {
    // Zoom 2, scroll (10, 20): view (35, 25) is image (22, 22), inside
    // cell 0; view (75, 25) is image (42, 22), inside cell 1.
    o.SetImageAttr(10, 20, 160, 120, 2.0f, 1, 1, 50, 50);
    ASSERT_EQ(o.GetErrorLayout(), 0);
    o.m_DragOrigin = POINT{35, 25};
    CPoint point(75, 25);
    EXPECT_EQ(o.CheckCell(point), 1);
    EXPECT_EQ(SelectedCells(o), Cells(a, {0, 1}));
}

TEST_F(CellSelection, CellSearchesOnRegionsWithoutCellsFindNothing) {
    struct Case {
        const char* what;
        int rows, cols;
        bool table, cells;
    };
    const Case cases[] = {
        {"no table data", 2, 2, false, false},
        {"no cell array", 2, 2, true, false},
        {"no rows", 0, 2, true, true},
        {"negative columns", 2, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _APL_REGN* r = host.Add(80, 20, 40, 40, 2);
        if (c.table) {
            _TABLE_INFO* t = host.AddTable(r, c.cells ? 2 : 0, c.cells ? 2 : 0);
            t->rows = static_cast<short>(c.rows);
            t->cols = static_cast<short>(c.cols);
        }
        // A hit first, so that the miss has something to clear.
        CPoint hit(25, 25), inside(90, 30);
        ASSERT_NE(o.GetCellRegn(a, hit)->pCell, nullptr);
        const _CELL_INFO* info = o.GetCellRegn(r, inside);
        EXPECT_EQ(info->index, 0);
        EXPECT_EQ(info->left, 0);
        EXPECT_EQ(info->top, 0);
        EXPECT_EQ(info->right, 0);
        EXPECT_EQ(info->bottom, 0);
        EXPECT_EQ(info->pCell, nullptr);
        CRect all(0, 0, 160, 120);
        o.GetCheckCell(r, all);
        EXPECT_TRUE(SelectedCells(o).empty());
    }

    // A point in no cell of a real table, and a null region.
    CPoint outside(10, 10);
    EXPECT_EQ(o.GetCellRegn(a, outside)->pCell, nullptr);
    EXPECT_EQ(o.GetCellRegn(nullptr, outside)->pCell, nullptr);
    CRect all(0, 0, 160, 120);
    o.GetCheckCell(nullptr, all);
    EXPECT_TRUE(SelectedCells(o).empty());
}

TEST_F(CellSelection, GetCheckCellTakesTouchingCellsOnceInRowMajorOrder) {
    CRect corner(40, 40, 40, 40);  // the point all four cells share
    o.GetCheckCell(a, corner);
    EXPECT_EQ(SelectedCells(o), Cells(a, {0, 1, 2, 3}));

    // Every cell is selected already: the new records are released at once.
    o.GetCheckCell(a, corner);
    EXPECT_EQ(o.m_SelCellArray.GetSize(), 4);
    EXPECT_EQ(o.m_pNewCellInfo, nullptr);

    _CELL_INFO other{0, 0, 0, 0, 0, Cell(a, 2)};
    EXPECT_EQ(o.CheckCommonData(&other), 1);  // only pCell is compared

    o.CancelCellSelect();
    EXPECT_EQ(o.m_SelCellArray.GetSize(), 0);
    EXPECT_EQ(o.CheckCommonData(&other), 0);

    CRect beyond(61, 20, 70, 30);  // one pixel right of the table
    o.GetCheckCell(a, beyond);
    EXPECT_TRUE(SelectedCells(o).empty());
}

TEST(CellTables, CheckSelectTableListsTheTableRegions) {
    KelTestDraw o;
    RecordingHost host(o);
    _APL_REGN earlier{};
    _APL_REGN* sentinel = &earlier;
    o.m_pFirstTableRegn = sentinel;

    // An empty list.
    EXPECT_EQ(o.CheckSelectTable(), 0);
    EXPECT_EQ(o.m_TableCount, 0);
    EXPECT_EQ(o.m_TableRegnNoArray.GetSize(), 0);
    EXPECT_EQ(o.m_pFirstTableRegn, sentinel);

    // Regions without a table: the first table region is kept.
    for (int i = 0; i < 2; ++i) host.Add(10 * i, 0, 5, 5, 1);
    EXPECT_EQ(o.CheckSelectTable(), 0);
    EXPECT_EQ(o.m_pFirstTableRegn, sentinel);

    // Tables at positions 2 and 5; a second call starts the count again.
    _APL_REGN* first = host.Add(20, 0, 5, 5, 2);
    host.Add(30, 0, 5, 5, 3);
    host.Add(40, 0, 5, 5, 1);
    host.Add(50, 0, 5, 5, 2);
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(o.CheckSelectTable(), 1);
        EXPECT_EQ(o.m_TableCount, 2);
        ASSERT_EQ(o.m_TableRegnNoArray.GetSize(), 2);
        EXPECT_EQ(o.m_TableRegnNoArray[0], 2u);
        EXPECT_EQ(o.m_TableRegnNoArray[1], 5u);
        EXPECT_EQ(o.m_pFirstTableRegn, first);
    }
}

TEST(CellHighlight, MasksTheRectangleWithCyanAndGivesTheContextBack) {
    KelSurface surface(64, 48);
    surface.SetPixel(12, 12, kBlack);
    surface.SetPixel(13, 12, 0x123456);
    surface.SetPixel(19, 14, 0x00FF00);
    const KelSurface before = surface;
    CDC dc(&surface);
    dc.SetROP2(R2_NOTXORPEN);
    CBrush* brush = dc.GetCurrentBrush();
    CKelLayoutDraw o;

    o.ReverseCell(&dc, CRect(10, 10, 20, 15));
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
    EXPECT_EQ(dc.GetCurrentBrush(), brush);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // The right column and the bottom row are not filled.
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 15;
            const COLORREF want = inside ? (before.GetPixel(x, y) & kCyan) : before.GetPixel(x, y);
            ASSERT_EQ(surface.GetPixel(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(surface.GetPixel(10, 10), kCyan);
    EXPECT_EQ(surface.GetPixel(12, 12), kBlack);
    EXPECT_EQ(surface.GetPixel(13, 12), 0x123400u);

    // A second pass changes nothing.
    const KelSurface once = surface;
    o.ReverseCell(&dc, CRect(10, 10, 20, 15));
    EXPECT_TRUE(surface == once);

    o.ReverseCell(nullptr, CRect(10, 10, 20, 15));
    o.SelectCell(nullptr);
}

TEST(CellHighlight, SelectCellMapsEachCellWithoutRounding) {
    // Zoom 1.5, scroll (3, 2): the cell (5, 3)-(11, 9) maps to view
    // trunc(7.5 - 3) = 4 .. trunc(16.5 - 3) = 13 across and
    // trunc(4.5 - 2) = 2 .. trunc(13.5 - 2) = 11 down.
    KelTestDraw o;
    RecordingHost host(o);
    SetupView(o, 64, 48);
    o.SetImageAttr(3, 2, 64, 48, 1.5f, 1, 1, 50, 50);
    _APL_REGN* r = host.Add(5, 3, 6, 6, 2);
    host.AddTable(r, 1, 1);

    KelSurface surface(64, 48);
    CDC dc(&surface);
    o.SelectCell(&dc);  // nothing selected: nothing drawn
    EXPECT_TRUE(surface == KelSurface(64, 48));

    CRect touch(5, 3, 5, 3);
    o.GetCheckCell(r, touch);
    ASSERT_EQ(o.m_SelCellArray.GetSize(), 1);
    o.SelectCell(&dc);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 4 && x < 13 && y >= 2 && y < 11;
            ASSERT_EQ(surface.GetPixel(x, y), inside ? kCyan : kWhite) << x << "," << y;
        }
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

TEST_F(CellSelection, StepsGiveTheSavedRasterModeBackOnEveryPath) {
    host.Add(100, 20, 30, 30, 1);
    const CPoint points[] = {{150, 110} /* no region */, {110, 30} /* plain */, {25, 25} /* table */};
    for (const CPoint& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // The handlers set R2_NOTXORPEN before the step and pass the mode
        // they found.
        dc.SetROP2(R2_NOTXORPEN);
        o.KelCellButtonDown(&dc, 0, p, R2_COPYPEN);
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
        dc.SetROP2(R2_NOTXORPEN);
        o.KelCellMouseMove(&dc, 0, p, R2_COPYPEN);
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
        // The release step does not touch the mode.
        dc.SetROP2(R2_XORPEN);
        o.KelCellButtonUp(&dc, 0, p);
        EXPECT_EQ(dc.GetROP2(), R2_XORPEN);
    }
    // A null device context does nothing.
    o.KelCellButtonDown(nullptr, 0, CPoint(25, 25), R2_COPYPEN);
    o.KelCellMouseMove(nullptr, 0, CPoint(25, 25), R2_COPYPEN);
    o.KelCellButtonUp(nullptr, 0, CPoint(25, 25));
}

TEST_F(CellSelection, ReleaseConvertsThePointOnceAndProbesNoRegion) {
    // Logical = device + 40 across: the device point (5, 45) is cell 3.
    dc.SetWindowOrg(40, 0);
    o.m_DragOrigin = POINT{45, 45};
    o.m_pCellRegn = nullptr;
    o.KelCellButtonUp(&dc, 0, CPoint(5, 45));
    EXPECT_EQ(SelectedCells(o), Cells(a, {3}));
    EXPECT_EQ(host.Messages(), CellSelMessages(1));
    EXPECT_EQ(o.m_pCellRegn, nullptr);
    EXPECT_EQ(o.m_DragOrigin.x, 45);

    // Through the handlers, which pass the release point unconverted: a
    // second conversion would reach back into cell 2.
    dc.SetWindowOrg(-20, 0);
    Click(65, 45);
    EXPECT_EQ(SelectedCells(o), Cells(a, {3}));
}

TEST_F(CellSelection, ReleaseFindingNoTableEmptiesTheSelectionSilently) {
    CRect all(20, 20, 60, 60);
    o.GetCheckCell(a, all);
    o.m_DragOrigin = POINT{150, 110};
    Release(150, 110);
    EXPECT_TRUE(SelectedCells(o).empty());
    EXPECT_TRUE(host.log.empty());

    // With Ctrl the selection stays.
    o.GetCheckCell(a, all);
    Release(150, 110, MK_CONTROL);
    EXPECT_EQ(o.m_SelCellArray.GetSize(), 4);
}

TEST(CellRecords, RecordsStillHeldAreReleasedWithTheObject) {
    // Run under the leak checker (the sanitizer build): the teardown releases
    // the selected cells and the stored edit lines.
    auto* o = new KelTestDraw;
    {
        RecordingHost host(*o);
        SetupView(*o, 64, 48);
        _APL_REGN* r = host.Add(10, 10, 20, 20, 2);
        host.AddTable(r, 2, 2);
        CRect all(0, 0, 64, 48);
        o->GetCheckCell(r, all);
        ASSERT_EQ(o->m_SelCellArray.GetSize(), 4);
        for (int i = 0; i < 3; ++i) o->SaveEditLine(CRect(i, 0, i, 10), i);
        ASSERT_EQ(o->m_EditLineCount, 3);
    }
    delete o;
}

}  // namespace
