// Selecting and deselecting single regions on screen, without a repaint.
//
// The marks are drawn on the region's view frame as its record holds it: no
// normalised extents and no frame clip rule. Selecting whitens the frame line
// the painting drew and draws the marks; deselecting draws the marks a second
// time, which removes them, and paints the class-coloured frame again.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

}  // namespace

void CKelLayoutDraw::KelSetSelectRegion(_APL_REGN* pRegn, CDC* pDC) {
    if (pRegn == nullptr || pDC == nullptr || pRegn->select != 0) return;
    const int previousRop = pDC->SetROP2(R2_NOTXORPEN);
    const CRect frame = kel::ViewFrame(*this, *pRegn);
    const int n = KelGetNumberFromDlgAttr(pRegn);

    CBrush white(kWhite);
    pDC->FrameRect(&frame, &white);
    CPen* previousPen = pDC->SelectObject(&m_Pen[n]);
    KelDrawSelectedOneRegion(pDC, frame, n);
    if (previousPen != nullptr) pDC->SelectObject(previousPen);

    pRegn->select = 1;
    pDC->SetROP2(previousRop);
    white.DeleteObject();
}

void CKelLayoutDraw::KelClearSelectRegion(_APL_REGN* pRegn, CDC* pDC) {
    if (pRegn == nullptr || pDC == nullptr || pRegn->select == 0) return;
    const int previousRop = pDC->SetROP2(R2_NOTXORPEN);
    const CRect frame = kel::ViewFrame(*this, *pRegn);
    const int n = KelGetNumberFromDlgAttr(pRegn);

    CPen* previousPen = pDC->SelectObject(&m_Pen[n]);
    KelDrawSelectedOneRegion(pDC, frame, n);
    if (previousPen != nullptr) pDC->SelectObject(previousPen);
    CBrush brush(m_PenColor[n]);
    pDC->FrameRect(&frame, &brush);

    pRegn->select = 0;
    pDC->SetROP2(previousRop);
    brush.DeleteObject();
}

void CKelLayoutDraw::KelReverseSelectRegion(_APL_REGN* pRegn, CDC* pDC) {
    if (pRegn == nullptr) return;
    if (pRegn->select == 0)
        KelSetSelectRegion(pRegn, pDC);
    else
        KelClearSelectRegion(pRegn, pDC);
}

void CKelLayoutDraw::SelectLayoutRectOne(int index, CDC* pDC) {
    // An index past either end matches no position: nothing, and no error.
    _APL_REGN* r = kel::RegionAt(m_pRegnTop, index);
    if (r != nullptr && r->select == 0) KelSetSelectRegion(r, pDC);
}

void CKelLayoutDraw::CancelSelLayoutAll(CDC* pDC) {
    if (pDC == nullptr) return;
    for (_APL_REGN* p = m_pRegnTop; p != nullptr; p = p->next) KelClearSelectRegion(p, pDC);
}
