// Cell selection inside table regions: the cell under a point, the cells a
// rectangle touches, the selection list with its cyan highlight, and the
// press, move and release steps the mouse handlers run in cell-selection
// mode.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

constexpr short kTableKind = 2;
constexpr COLORREF kCellHighlight = 0xFFFF00;  // cyan: the mask clears red

bool IsTableRegion(const _APL_REGN* r) { return r != nullptr && r->attr.kind == kTableKind; }

_CELL_INFO* SelectedAt(const CPtrArray& array, int i) { return static_cast<_CELL_INFO*>(array.GetAt(i)); }

// A cell in absolute image pixels; region and cell values are 16-bit, so
// their sums fit an int.
_CELL_INFO CellInfoOf(const _APL_REGN& regn, _CELL_REGN& cell, int index) {
    const int left = regn.x + cell.x;
    const int top = regn.y + cell.y;
    return _CELL_INFO{index, left, top, left + cell.cx, top + cell.cy, &cell};
}

// Calls visit(info) for every cell of the region that is not a placeholder,
// in row-major order; the index counts placeholders too. visit returns false
// to stop. A region without table data, without a cell array or with no rows
// or columns has no cells.
template <class Visit>
void ForEachCell(const _APL_REGN* regn, Visit visit) {
    if (regn == nullptr) return;
    const _TABLE_INFO* table = regn->pTable;
    if (table == nullptr || table->pCells == nullptr || table->rows <= 0 || table->cols <= 0) return;
    int index = 0;
    for (int i = 0; i < table->rows; ++i) {
        for (int j = 0; j < table->cols; ++j, ++index) {
            _CELL_REGN& cell = table->pCells[index];
            if (cell.cx == 0 && cell.cy == 0) continue;  // placeholder
            if (!visit(CellInfoOf(*regn, cell, index))) return;
        }
    }
}

}  // namespace

int CKelLayoutDraw::CheckSelectTable() {
    m_TableCount = 0;
    m_TableRegnNoArray.RemoveAll();
    if (m_pRegnTop == nullptr) return 0;

    UINT index = 0;
    for (_APL_REGN* p = m_pRegnTop; p != nullptr; p = p->next, ++index) {
        if (!IsTableRegion(p)) continue;
        if (m_TableCount == 0) m_pFirstTableRegn = p;
        ++m_TableCount;
        m_TableRegnNoArray.Add(index);
    }
    return m_TableCount > 0 ? 1 : 0;
}

_CELL_INFO* CKelLayoutDraw::GetCellRegn(_APL_REGN* pRegn, CPoint& point) {
    m_CellInfo = _CELL_INFO{};
    // Right and bottom edges belong to the next cell.
    ForEachCell(pRegn, [&](const _CELL_INFO& c) {
        if (c.left <= point.x && point.x < c.right && c.top <= point.y && point.y < c.bottom) {
            m_CellInfo = c;
            return false;
        }
        return true;
    });
    return &m_CellInfo;
}

void CKelLayoutDraw::GetCheckCell(_APL_REGN* pRegn, CRect& rect) {
    // Edges count: a cell that only touches the rectangle is taken.
    ForEachCell(pRegn, [&](const _CELL_INFO& c) {
        if (c.right >= rect.left && c.bottom >= rect.top && c.left <= rect.right &&
            c.top <= rect.bottom) {
            m_pNewCellInfo = new _CELL_INFO(c);
            if (CheckCommonData(m_pNewCellInfo)) {
                delete m_pNewCellInfo;
                m_pNewCellInfo = nullptr;  // never left pointing at a released record
            } else {
                m_SelCellArray.Add(m_pNewCellInfo);
            }
        }
        return true;
    });
}

int CKelLayoutDraw::CheckCommonData(_CELL_INFO* pInfo) {
    if (pInfo == nullptr) return 0;
    for (int i = 0; i < m_SelCellArray.GetSize(); ++i)
        if (SelectedAt(m_SelCellArray, i)->pCell == pInfo->pCell) return 1;
    return 0;
}

int CKelLayoutDraw::CheckCell(CPoint& point) {
    const int minX = point.x < m_DragOrigin.x ? point.x : m_DragOrigin.x;
    const int maxX = point.x < m_DragOrigin.x ? m_DragOrigin.x : point.x;
    const int minY = point.y < m_DragOrigin.y ? point.y : m_DragOrigin.y;
    const int maxY = point.y < m_DragOrigin.y ? m_DragOrigin.y : point.y;

    // The table at the last corner that lies on one wins.
    const CPoint corners[4] = {{minX, minY}, {maxX, maxY}, {maxX, minY}, {minX, maxY}};
    _APL_REGN* chosen = nullptr;
    for (const CPoint& corner : corners) {
        _APL_REGN* regn = GetLayoutRegn(static_cast<int>(GetRegnNoFromPoint(corner)));
        if (IsTableRegion(regn)) chosen = regn;
    }
    if (chosen == nullptr) return 0;

    CRect image(kel::ViewToImage(minX, m_ScrollX, m_Zoom), kel::ViewToImage(minY, m_ScrollY, m_Zoom),
                kel::ViewToImage(maxX, m_ScrollX, m_Zoom), kel::ViewToImage(maxY, m_ScrollY, m_Zoom));
    GetCheckCell(chosen, image);
    return 1;
}

void CKelLayoutDraw::CancelCellSelect() {
    for (int i = 0; i < m_SelCellArray.GetSize(); ++i) delete SelectedAt(m_SelCellArray, i);
    m_SelCellArray.SetSize(0);
    m_pNewCellInfo = nullptr;  // it was one of the records just released
}

void CKelLayoutDraw::SelectCell(CDC* pDC) {
    if (pDC == nullptr) return;
    for (int i = 0; i < m_SelCellArray.GetSize(); ++i) {
        const _CELL_INFO& c = *SelectedAt(m_SelCellArray, i);
        ReverseCell(pDC, CRect(kel::LineToView(c.left, m_Zoom, m_ScrollX),
                               kel::LineToView(c.top, m_Zoom, m_ScrollY),
                               kel::LineToView(c.right, m_Zoom, m_ScrollX),
                               kel::LineToView(c.bottom, m_Zoom, m_ScrollY)));
    }
}

void CKelLayoutDraw::ReverseCell(CDC* pDC, CRect rect) {
    if (pDC == nullptr) return;
    // Screen AND cyan: white turns cyan, black stays black, and a second
    // pass changes nothing.
    const int savedRop = pDC->SetROP2(R2_MASKPEN);
    CRgn region;
    region.CreateRectRgnIndirect(&rect);
    CBrush brush;
    brush.CreateSolidBrush(kCellHighlight);
    pDC->FillRgn(&region, &brush);
    pDC->SetROP2(savedRop);
    region.DeleteObject();
    brush.DeleteObject();
}

namespace {

// Sets the region under the point for the cell steps: its list index, or -1,
// and the region, or null.
void ProbeCellRegion(CKelLayoutDraw& o, CPoint point) {
    o.m_CellRegnNo = static_cast<int>(o.GetRegnNoFromPoint(point));
    o.m_pCellRegn = o.GetLayoutRegn(o.m_CellRegnNo);
}

void NotifyCellSelection(const CKelLayoutDraw& o) { SendMessage(o.m_hDrawView, WM_LAYOUT_CELLSEL, 0, 0); }

// The start both the press and the move step share: the highlight taken off,
// the region under the point probed. Returns false when that ended the step:
// over no region (selection and anchor stay) or over a region that is not a
// table (selection cleared, anchor at the point, the host told).
bool BeginCellStep(CKelLayoutDraw& o, CDC* pDC, CPoint point, int savedRop) {
    o.SelectCell(pDC);
    ProbeCellRegion(o, point);
    if (o.m_pCellRegn == nullptr) {
        pDC->SetROP2(savedRop);
        return false;
    }
    if (!IsTableRegion(o.m_pCellRegn)) {
        o.CancelCellSelect();
        o.m_DragOrigin = point;
        pDC->SetROP2(savedRop);
        NotifyCellSelection(o);
        return false;
    }
    return true;
}

// The end both steps share: the cells of the gesture's rectangle added and
// highlighted, the raster mode given back before the host is told.
void FinishCellStep(CKelLayoutDraw& o, CDC* pDC, CPoint point, int savedRop) {
    if (!o.CheckCell(point)) {
        pDC->SetROP2(savedRop);
        return;
    }
    o.SelectCell(pDC);
    pDC->SetROP2(savedRop);
    NotifyCellSelection(o);
}

}  // namespace

void CKelLayoutDraw::KelCellButtonDown(CDC* pDC, UINT nFlags, CPoint point, int savedRop) {
    if (pDC == nullptr) return;
    _APL_REGN* previous = m_pCellRegn;
    if (!BeginCellStep(*this, pDC, point, savedRop)) return;

    const bool sameTable = m_pCellRegn == previous;
    if (nFlags & MK_SHIFT) {
        // Extends from the previous anchor within the same table.
        if (!sameTable) {
            CancelCellSelect();
            m_DragOrigin = point;
        }
    } else if (nFlags & MK_CONTROL) {
        // Adds to the selection of the same table from a new anchor.
        if (!sameTable) CancelCellSelect();
        m_DragOrigin = point;
    } else {
        m_DragOrigin = point;
        CancelCellSelect();
    }
    FinishCellStep(*this, pDC, point, savedRop);
}

void CKelLayoutDraw::KelCellMouseMove(CDC* pDC, UINT nFlags, CPoint point, int savedRop) {
    if (pDC == nullptr) return;
    _APL_REGN* previous = m_pCellRegn;
    if (!BeginCellStep(*this, pDC, point, savedRop)) return;

    // Without Ctrl the selection is rebuilt from the anchor at every move;
    // entering another table (or coming back from no region) restarts it.
    if (!(nFlags & MK_CONTROL)) CancelCellSelect();
    if (m_pCellRegn != previous) {
        m_DragOrigin = point;
        CancelCellSelect();
    }
    FinishCellStep(*this, pDC, point, savedRop);
}

void CKelLayoutDraw::KelCellButtonUp(CDC* pDC, UINT nFlags, CPoint point) {
    if (pDC == nullptr) return;
    pDC->DPtoLP(&point);
    SelectCell(pDC);
    if (!(nFlags & MK_CONTROL)) CancelCellSelect();
    if (!CheckCell(point)) return;  // the old highlight stays until the host repaints
    SelectCell(pDC);
    DrawLayout(pDC);
    NotifyCellSelection(*this);
}
