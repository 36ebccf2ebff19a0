// The rubber band: its drawing, the band turned into a selection or a new
// region, and the operations the host calls on the band.
//
// The band lives in m_DragRect in view coordinates. It is always drawn by
// KelDrawDragRect, outline only, under R2_NOTXORPEN, so drawing it a second
// time at the same place erases it.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

// The band in image pixels as a region record would hold it: origin and
// extent, each kept to its low 16 bits. The extent is the band's size mapped
// on its own, so it can differ by one from the difference of the mapped edges.
struct BandRegion {
    short x;
    short y;
    short cx;
    short cy;
};

BandRegion OriginAndExtent(const CKelLayoutDraw& o) {
    const RECT& b = o.m_DragRect;
    const long long width = static_cast<long long>(b.right) - b.left;
    const long long height = static_cast<long long>(b.bottom) - b.top;
    return BandRegion{kel::Low16(kel::ViewToImage(b.left, o.m_ScrollX, o.m_Zoom)),
                      kel::Low16(kel::ViewToImage(b.top, o.m_ScrollY, o.m_Zoom)),
                      kel::Low16(kel::LengthToImage(width, o.m_Zoom)),
                      kel::Low16(kel::LengthToImage(height, o.m_Zoom))};
}

bool IsAllZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Cuts one axis of the band's region at the image's near edge (0) and far
// edge (limit). The sums are compared as wide ints, the results kept to 16 bits.
void CutToImage(short& start, short& extent, int limit) {
    if (start < 0) {
        extent = kel::Sum16(extent, start);
        start = 0;
    }
    if (static_cast<long long>(start) + extent > limit)
        extent = kel::Low16(static_cast<long long>(limit) - start);
}

}  // namespace

void CKelLayoutDraw::KelDrawDragRect(CDC* pDC) {
    if (pDC == nullptr) return;
    // A hollow brush: only the dotted outline is inverted, whatever brush the
    // caller's device context holds.
    CBrush hollow;
    hollow.CreateStockObject(NULL_BRUSH);
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
    CPen* oldPen = pDC->SelectObject(&m_DotPen);
    CBrush* oldBrush = pDC->SelectObject(&hollow);
    pDC->Rectangle(&m_DragRect);
    if (oldBrush != nullptr) pDC->SelectObject(oldBrush);
    if (oldPen != nullptr) pDC->SelectObject(oldPen);
    pDC->SetROP2(oldRop);
}

void CKelLayoutDraw::RegionSet(CDC* pDC) {
    if (IsAllZero(m_DragRect)) return;  // no band at all: silently nothing

    BandRegion r = OriginAndExtent(*this);
    // A band that starts right of or below the image makes no region.
    if (r.x >= m_ImageWidth || r.y >= m_ImageHeight) {
        MessageBeep(0);
        return;
    }
    CutToImage(r.x, r.cx, m_ImageWidth);
    CutToImage(r.y, r.cy, m_ImageHeight);
    // A band lying wholly left of or above the image keeps a negative extent
    // after the cut: like a band beyond the far edges it makes no region, and
    // the refusal sounds the same way. The flags and the band stay as they are.
    if (r.cx < 0 || r.cy < 0) {
        MessageBeep(0);
        return;
    }
    // Only a zero extent is raised: a band thinner than one image pixel still
    // makes a region one pixel wide.
    if (r.cx == 0) r.cx = 1;
    if (r.cy == 0) r.cy = 1;

    // The undo point is taken before the change it guards.
    KelCreateUndoRegion();
    KelAppendOneRegion(r.x, r.y, r.cx, r.cy);
    m_DragFlag = 0;
    m_DragNoRegn = 0;
    DrawLayout(pDC);
}

void CKelLayoutDraw::KelImageDrag(CDC* pDC) {
    // Full ints: a region lies inside when all four of its edges do.
    const long long left = kel::ViewToImage(m_DragRect.left, m_ScrollX, m_Zoom);
    const long long top = kel::ViewToImage(m_DragRect.top, m_ScrollY, m_Zoom);
    const long long right = kel::ViewToImage(m_DragRect.right, m_ScrollX, m_Zoom);
    const long long bottom = kel::ViewToImage(m_DragRect.bottom, m_ScrollY, m_Zoom);

    m_DragNoRegn = 1;
    for (_APL_REGN* r = m_pRegnTop; r != nullptr; r = r->next) {
        const long long x = r->x, y = r->y;
        const bool inside = x >= left && y >= top && x + r->cx <= right && y + r->cy <= bottom;
        if (!inside) continue;
        KelReverseSelectRegion(r, pDC);
        m_DragNoRegn = 0;
    }
}

void CKelLayoutDraw::KelImageLClick(CPoint point, CDC* pDC) {
    _APL_REGN* r = KelGetRegionPtr(point);
    if (r != nullptr) KelReverseSelectRegion(r, pDC);
}

void CKelLayoutDraw::SetRectLayout(CDC* pDC) {
    if (pDC == nullptr) return;
    // The outline goes first; m_DragFlag stays, so a refused band comes back
    // with the next repaint.
    if (m_DragFlag != 0) KelDrawDragRect(pDC);
    RegionSet(pDC);
}

void CKelLayoutDraw::DeleteLayoutDrag(CDC* pDC) {
    if (pDC == nullptr) return;
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
    // Drawn once whatever m_DragFlag says: this erases a shown band.
    KelDrawDragRect(pDC);
    m_DragFlag = 0;
    SetRectEmpty(&m_DragRect);
    GdiFlush();  // the erased outline has left the screen when we return
    pDC->SetROP2(oldRop);
}

void CKelLayoutDraw::OffsetLayoutDrag(int dx, int dy) {
    // One axis per call: a horizontal step wins, dy counts only without one.
    if (dx != 0)
        OffsetRect(&m_DragRect, dx, 0);
    else
        OffsetRect(&m_DragRect, 0, dy);
}

CRect CKelLayoutDraw::GetDrawRect() {
    // x, y, width, height: the region a band would make, before any cut.
    const BandRegion r = OriginAndExtent(*this);
    return CRect(r.x, r.y, r.cx, r.cy);
}

void CKelLayoutDraw::SelectLayoutAll(CDC* pDC) {
    if (pDC == nullptr || m_YomiJyunMode != 0) return;

    // The client area's top-left corner in the view's logical coordinates.
    CPoint corner(0, 0);
    pDC->DPtoLP(&corner);

    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
    if (m_DragFlag != 0) {
        KelDrawDragRect(pDC);
        m_DragFlag = 0;
    }
    CancelSelLayoutAll(pDC);

    // A band around the whole image, its right and bottom one pixel beyond
    // the image's far edges.
    m_DragRect.left = kel::NearToView(0, m_Zoom, m_ScrollX);
    m_DragRect.top = kel::NearToView(0, m_Zoom, m_ScrollY);
    m_DragRect.right = kel::FarToView(m_ImageWidth, m_Zoom, m_ScrollX) + 1;
    m_DragRect.bottom = kel::FarToView(m_ImageHeight, m_Zoom, m_ScrollY) + 1;

    KelImageDrag(pDC);
    CancelCellSelect();
    KelDrawDragRect(pDC);
    // The click at the corner toggles the region there, so one selected by
    // the band ends up unselected.
    KelImageLClick(corner, pDC);

    m_DragFlag = 1;
    pDC->SetROP2(oldRop);
}

int CKelLayoutDraw::GetDragFlag() { return m_DragFlag; }

void CKelLayoutDraw::SetDragFlag(int flag) { m_DragFlag = flag; }

int CKelLayoutDraw::GetDragNoRegnFlag() { return m_DragNoRegn; }

void CKelLayoutDraw::SetDragNoRegnFlag(int flag) { m_DragNoRegn = flag; }
