// Reading-order numbering: the user clicks the regions one after the other,
// and each click moves the clicked region to the next place of the list.
//
// The list is re-linked in place through the records' next fields and the
// object's own head, m_pRegnTop; the host's head variable is not touched and
// learns the new head from WM_LAYOUT_NUMBER_END. The records at positions
// 0 .. m_YomiJyunCount - 1 are the placed ones, in click order.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

// Strictly inside the region, in image pixels: a point on an edge misses.
bool HitsRegion(const _APL_REGN& r, int ix, int iy) {
    const int x = r.x, y = r.y;
    const int farX = x + r.cx, farY = y + r.cy;
    return x < ix && ix < farX && y < iy && iy < farY;
}

}  // namespace

void CKelLayoutDraw::ChangeDispNumberLayout(CDC* pDC, HWND hWnd) {
    if (pDC == nullptr) return;
    m_YomiJyunCount = 0;
    m_YomiJyunMode = 1;
    m_LayoutMode = 1;  // the painting labels every region with its position
    m_hDrawView = hWnd;
    CancelSelLayoutAll(pDC);
    // The host keeps the order from before the numbering as its undo point.
    KelCreateUndoRegion();
    DrawLayout(pDC);
}

void CKelLayoutDraw::KelChNumModeClick(CPoint point, CDC* pDC) {
    if (pDC == nullptr) return;
    const int k = m_YomiJyunCount;
    const int ix = kel::ViewToImage(point.x, m_ScrollX, m_Zoom);
    const int iy = kel::ViewToImage(point.y, m_ScrollY, m_Zoom);

    // Walk by the links that point to each record: m_pRegnTop for the head,
    // the previous record's next for the others. The link to position k is
    // where the hit record goes.
    _APL_REGN** insertion = nullptr;
    _APL_REGN** hitLink = nullptr;
    int i = 0;
    for (_APL_REGN** link = &m_pRegnTop; *link != nullptr; link = &(*link)->next, ++i) {
        if (i == k) insertion = link;
        if (i < k) continue;  // already placed
        if (HitsRegion(**link, ix, iy)) {
            hitLink = link;
            break;
        }
    }
    if (hitLink == nullptr) {
        DrawLayout(pDC);
        return;
    }

    _APL_REGN* hit = *hitLink;
    KelSetSelectRegion(hit, pDC);  // placed regions show as selected

    // A hit at position k is already in its place; moving it would only
    // rewrite the same links. Otherwise unlink it and put it in front of the
    // record now at position k: the unplaced records keep their order.
    _APL_REGN* successor = hit->next;
    if (hitLink != insertion) {
        *hitLink = hit->next;
        successor = *insertion;
        *insertion = hit;
        hit->next = successor;
    }

    // Nothing after the hit record: it was the last one left unplaced.
    if (successor == nullptr) KelOKChangeNumber(pDC);
    DrawLayout(pDC);
    m_YomiJyunCount = k + 1;
}

void CKelLayoutDraw::KelOKChangeNumber(CDC* pDC) {
    if (pDC == nullptr) return;
    m_YomiJyunMode = 0;
    if (m_hDrawView != nullptr)
        SendMessage(m_hDrawView, WM_LAYOUT_NUMBER_END, reinterpret_cast<WPARAM>(m_pRegnTop), 0);
    // Walks from m_pRegnTop as the host's handler left it.
    CancelSelLayoutAll(pDC);
}

void CKelLayoutDraw::OKChangeNumber(CDC* pDC) { KelOKChangeNumber(pDC); }

void CKelLayoutDraw::CancelChangeNumber() {
    // The re-linking stays in the records and the selection on screen; the
    // host holds the old order in the undo point taken at the start.
    m_YomiJyunMode = 0;
    if (m_hDrawView != nullptr)
        SendMessage(m_hDrawView, WM_LAYOUT_NUMBER_END, reinterpret_cast<WPARAM>(m_pRegnTop), 1);
}

int CKelLayoutDraw::GetYomiJyunMode() { return m_CellSelMode == 1 ? 1 : m_YomiJyunMode; }
