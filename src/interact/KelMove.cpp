// Move and resize of a grabbed region: the pointer step, the redraw of its
// selection marks, and the release that normalises and reports the change.
//
// The drag edits the host's record in place. Each axis is worked on in 64
// bits, through its setter and clamp, and stored once into the 16-bit fields
// with their low 16 bits, so no pointer position or scroll offset overflows
// and an edge dragged far beyond the image still ends on the image's border.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

// One axis of a record: start x (or y) and extent cx (or cy).
struct Axis {
    long long start;
    long long extent;
};

Axis Horizontal(const _APL_REGN& r) { return {r.x, r.cx}; }
Axis Vertical(const _APL_REGN& r) { return {r.y, r.cy}; }

void StoreHorizontal(_APL_REGN& r, const Axis& a) {
    r.x = kel::Low16(a.start);
    r.cx = kel::Low16(a.extent);
}
void StoreVertical(_APL_REGN& r, const Axis& a) {
    r.y = kel::Low16(a.start);
    r.cy = kel::Low16(a.extent);
}

// The edge setters keep the opposite edge where it is; an edge may cross the
// opposite one, leaving a zero or negative extent until the release.
void SetNearEdge(Axis& a, long long to) {
    a.extent += a.start - to;
    a.start = to;
}
void SetFarEdge(Axis& a, long long to) { a.extent = to - a.start; }

// The clamps keep a moved edge within 0..limit, whichever side of the
// opposite edge it is on, and the opposite edge in place.
void ClampNearEdge(Axis& a, long long limit) {
    if (a.start < 0) {
        a.extent += a.start;
        a.start = 0;
    }
    if (a.start > limit) {
        a.extent += a.start - limit;
        a.start = limit;
    }
}
void ClampFarEdge(Axis& a, long long limit) {
    if (a.start + a.extent < 0) a.extent = -a.start;
    if (a.start + a.extent > limit) a.extent = limit - a.start;
}

enum class Edge { None, Near, Far };

// The edges a handle grabs, per hit code 0..7: horizontal, vertical.
struct Grab {
    Edge horizontal;
    Edge vertical;
};
constexpr Grab kHandleGrab[8] = {
    {Edge::Near, Edge::Near},  // 0 top-left
    {Edge::None, Edge::Near},  // 1 top
    {Edge::Far, Edge::Near},   // 2 top-right
    {Edge::Near, Edge::None},  // 3 left
    {Edge::Far, Edge::None},   // 4 right
    {Edge::Near, Edge::Far},   // 5 bottom-left
    {Edge::None, Edge::Far},   // 6 bottom
    {Edge::Far, Edge::Far},    // 7 bottom-right
};
constexpr int kWholeRegion = 8;

void MoveEdge(Axis& a, Edge edge, long long to, long long limit) {
    switch (edge) {
        case Edge::Near:
            SetNearEdge(a, to);
            ClampNearEdge(a, limit);
            break;
        case Edge::Far:
            SetFarEdge(a, to);
            ClampFarEdge(a, limit);
            break;
        case Edge::None:
            break;
    }
}

// The whole region by a step in image pixels, sizes kept; it stops at the
// near border first, and a region longer than the image ends before 0.
void ShiftAxis(Axis& a, long long step, long long limit) {
    a.start += step;
    if (a.start < 0) a.start = 0;
    if (a.start + a.extent > limit) a.start = limit - a.extent;
}

// The largest extent a 16-bit field holds.
constexpr long long kMaxExtent = 32767;

// A negative extent turned round over the same pixels. An extent of -32768
// turns into 32768, one more than the field holds: it keeps 32767, so the
// record ends with a positive size and not with -32768 again.
void NormaliseAxis(Axis& a) {
    if (a.extent < 0) {
        a.start += a.extent;
        a.extent = -a.extent;
    }
    if (a.extent > kMaxExtent) a.extent = kMaxExtent;
}

}  // namespace

void CKelLayoutDraw::KelMovePoint(CPoint point) {
    if (m_pEditRegn == nullptr) return;
    _APL_REGN& r = *m_pEditRegn;
    const long long width = m_ImageWidth, height = m_ImageHeight;
    Axis h = Horizontal(r), v = Vertical(r);

    if (m_HitCode >= 0 && m_HitCode < 8) {
        const Grab grab = kHandleGrab[m_HitCode];
        MoveEdge(h, grab.horizontal, kel::ViewToImage(point.x, m_ScrollX, m_Zoom), width);
        MoveEdge(v, grab.vertical, kel::ViewToImage(point.y, m_ScrollY, m_Zoom), height);
    } else if (m_HitCode == kWholeRegion) {
        // Both positions include the scroll offsets of their time, so a scroll
        // between two steps does not make the region jump; each is truncated
        // to image pixels on its own, so small steps do not accumulate.
        const long long px = static_cast<long long>(point.x) + m_ScrollX;
        const long long py = static_cast<long long>(point.y) + m_ScrollY;
        const long long dx = static_cast<long long>(kel::LengthToImage(px, m_Zoom)) -
                             kel::LengthToImage(m_DragOrigin.x, m_Zoom);
        const long long dy = static_cast<long long>(kel::LengthToImage(py, m_Zoom)) -
                             kel::LengthToImage(m_DragOrigin.y, m_Zoom);
        ShiftAxis(h, dx, width);
        ShiftAxis(v, dy, height);
        // The origin follows the pointer even when a border held the region.
        m_DragOrigin = POINT{kel::SaturateInt(px), kel::SaturateInt(py)};
    } else {
        return;
    }
    StoreHorizontal(r, h);
    StoreVertical(r, v);
}

void CKelLayoutDraw::KelDrawRect(CDC* pDC) {
    if (pDC == nullptr || m_pEditRegn == nullptr) return;
    const int n = KelGetNumberFromDlgAttr(m_pEditRegn);
    if (n < 0 || n > 6) return;

    // The same clipped frame the painting drew the marks on, so that these
    // marks coincide with the painted ones and erase them.
    const CRect frame = kel::ClippedViewFrame(*this, *m_pEditRegn);
    CPen* oldPen = pDC->SelectObject(&m_Pen[n]);

    // One grid redraw after a release, for class 6 only; painting draws the
    // grids of the table class itself.
    if (m_CellSelMode == 0 && n == 6 && m_CellRedraw != 0) {
        m_CellRedraw = 0;
        DrawCell(m_pEditRegn, pDC, 1, kel::GridOrigin(frame.left, m_ScrollX),
                 kel::GridOrigin(frame.top, m_ScrollY));
    }
    KelDrawSelectedOneRegion(pDC, frame, n);

    if (oldPen != nullptr) pDC->SelectObject(oldPen);
}

void CKelLayoutDraw::KelEndMoveRegion(CDC* pDC) {
    // Without a device context only the drawing is skipped: the record is
    // still normalised and the change reported, so no region stays inverted.
    if (m_pEditRegn == nullptr) {
        // No record to finish; the release still asks for the grid redraw.
        m_CellRedraw = 1;
        return;
    }
    _APL_REGN* regn = m_pEditRegn;

    KelDrawRect(pDC);  // erases the marks of the last step
    Axis h = Horizontal(*regn), v = Vertical(*regn);
    NormaliseAxis(h);
    NormaliseAxis(v);
    if (h.extent == 0) h.extent = 1;
    if (v.extent == 0) v.extent = 1;
    StoreHorizontal(*regn, h);
    StoreVertical(*regn, v);
    KelDrawRect(pDC);  // the marks stay as the region's selection marks

    const RECT& org = m_OrgRegnRect;
    const bool changed = regn->y != org.top || regn->y + regn->cy != org.bottom ||
                         regn->x != org.left || regn->x + regn->cx != org.right;
    if (changed)
        SendMessage(m_hDrawView, WM_LAYOUT_CHANGED, static_cast<WPARAM>(m_EditRegnNo),
                    reinterpret_cast<LPARAM>(regn));
    m_CellRedraw = 1;
}

void CKelLayoutDraw::KelCheckEditRegn() {
    if (m_pEditRegn == nullptr) return;
    // Addresses are only compared: the grabbed record may be freed already.
    for (const _APL_REGN* r = m_pRegnTop; r != nullptr; r = r->next)
        if (r == m_pEditRegn) return;
    m_pEditRegn = nullptr;
}

int CKelLayoutDraw::GetReSizeRegionNo() { return m_EditRegnNo; }

CRect CKelLayoutDraw::GetSelLayoutRect() { return CRect(m_OrgRegnRect); }
