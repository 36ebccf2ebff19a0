// Table grids and guide lines.
//
// The grid of a table region is drawn opaquely (R2_COPYPEN) and stays until
// the host repaints; every cell draws its bottom and right edges, the cells of
// the first row and column add the grid's top and left edges, so an edge two
// cells share is drawn once. Guide lines are drawn under R2_NOTXORPEN, so a
// second identical call erases them.
#include <cstddef>

#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

// The grid origin lies within +-2^61, so the scaled edge (+-2^62) minus the
// scroll plus the origin stays inside 64 bits.
constexpr long long kOriginLimit = 1LL << 61;

long long HeldOrigin(long origin) {
    const long long v = origin;
    return v > kOriginLimit ? kOriginLimit : (v < -kOriginLimit ? -kOriginLimit : v);
}

// A cell edge in view coordinates: scaled image offset, scrolled, moved to the
// grid origin.
int CellEdge(long long scaled, int scroll, long origin) {
    return kel::SaturateView(scaled - scroll + HeldOrigin(origin));
}

// A view value moved by one pixel without overflowing.
int Step(int v, int d) { return kel::SaturateInt(static_cast<long long>(v) + d); }

void Segment(CDC* pDC, int x1, int y1, int x2, int y2) {
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// The edges of one cell with the selected pen, in the raster mode set.
// End points are not painted: each edge stops one pixel short of the corner
// the next edge starts from.
void CellEdges(CDC* pDC, const CRect& cell, bool firstCol, bool firstRow) {
    const int l = cell.left, t = cell.top, r = cell.right, b = cell.bottom;
    Segment(pDC, Step(l, 1), b, r, b);               // bottom
    Segment(pDC, r, t, r, Step(b, -1));              // right
    if (firstRow) Segment(pDC, l, t, Step(r, -1), t);  // top
    if (firstCol) Segment(pDC, l, Step(t, 1), l, b);   // left
}

}  // namespace

void CKelLayoutDraw::DrawCell(_APL_REGN* pRegn, CDC* pDC, int drawType, long originX,
                              long originY) {
    if (pRegn == nullptr || pDC == nullptr || pRegn->pTable == nullptr) return;
    const _TABLE_INFO& table = *pRegn->pTable;
    const int rows = table.rows;
    const int cols = table.cols;
    // Only types 1 (selected) and 2 (unselected) draw, and both the same grid.
    if (rows <= 0 || cols <= 0 || table.pCells == nullptr) return;
    if (drawType != 1 && drawType != 2) return;

    // Each cell is drawn as DrawLine draws it, with the grid pen and
    // R2_COPYPEN; both are set once for the whole grid, not per cell.
    CPen gridPen(PS_INSIDEFRAME, 1, m_PenColor[3]);
    CPen* previousPen = pDC->SelectObject(&gridPen);
    const int previousRop = pDC->SetROP2(R2_COPYPEN);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const _CELL_REGN& cell =
                table.pCells[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                             static_cast<std::size_t>(j)];
            const kel::Stretch h = kel::Normalised(cell.x, cell.cx);
            const kel::Stretch v = kel::Normalised(cell.y, cell.cy);
            CRect rect(
                CellEdge(kel::ScaleNear(h.start, m_Zoom), m_ScrollX, originX),
                CellEdge(kel::ScaleNear(v.start, m_Zoom), m_ScrollY, originY),
                CellEdge(kel::ScaleFar(h.start + h.length, m_Zoom), m_ScrollX, originX),
                CellEdge(kel::ScaleFar(v.start + v.length, m_Zoom), m_ScrollY, originY));
            kel::ClipFrame(*this, rect);
            CellEdges(pDC, rect, j == 0, i == 0);
        }
    }
    pDC->SetROP2(previousRop);
    if (previousPen != nullptr) pDC->SelectObject(previousPen);
    gridPen.DeleteObject();
}

void CKelLayoutDraw::DrawLine(CDC* pDC, CRect cell, int colour, int firstCol, int firstRow) {
    (void)colour;  // the lines take the colour of the selected pen
    if (pDC == nullptr) return;
    const int previousRop = pDC->SetROP2(R2_COPYPEN);
    CellEdges(pDC, cell, firstCol == 1, firstRow == 1);
    pDC->SetROP2(previousRop);
}

void CKelLayoutDraw::DrawOneLine(CDC* pDC, CRect line1, CRect line2, int lineType) {
    if (pDC == nullptr || lineType < 0 || lineType > 6) return;
    const int previousRop = pDC->SetROP2(R2_NOTXORPEN);
    CPen thinPen(PS_INSIDEFRAME, 1, m_PenColor[6]);
    // Selecting the thin pen first hands back the pen the caller had.
    CPen* entryPen = pDC->SelectObject(&thinPen);

    // Each CRect is a segment: (left, top) to (right, bottom), image pixels.
    auto draw = [&](CPen* pen, const CRect& line) {
        pDC->SelectObject(pen);
        Segment(pDC, kel::LineToView(line.left, m_Zoom, m_ScrollX),
                kel::LineToView(line.top, m_Zoom, m_ScrollY),
                kel::LineToView(line.right, m_Zoom, m_ScrollX),
                kel::LineToView(line.bottom, m_Zoom, m_ScrollY));
    };

    struct PenPair {
        CPen* first;
        CPen* second;  // null: the second segment is not drawn
    };
    const PenPair pens[7] = {
        {&m_DotPen, &m_DotPen}, {&m_DotPen, &thinPen}, {&m_DotPen, nullptr},
        {&m_Pen[6], &m_Pen[6]}, {&m_Pen[6], &thinPen}, {&m_Pen[6], nullptr},
        {&thinPen, nullptr},
    };
    const PenPair& use = pens[lineType];
    draw(use.first, line1);
    if (use.second != nullptr) draw(use.second, line2);

    pDC->SetROP2(previousRop);
    if (entryPen != nullptr) pDC->SelectObject(entryPen);
    thinPen.DeleteObject();
}
