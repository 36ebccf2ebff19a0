// The commands that change the set of regions as a whole: delete the
// selection, delete everything, merge the selection into one region, count
// the selection.
//
// The library never unlinks or frees a host record: it marks the records to
// go (select 0, del 1), asks the host for an undo point and then for the
// deletion, and asks it to append the merged region. The host's handlers run
// inside these calls and may free records and hand over a new head, so no
// record pointer is kept across a send; after one, the list is walked again
// from m_pRegnTop.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

// The bounding box of the selected regions in 16-bit image pixels. The
// minima start at 10000 and the maxima at 0, not at the first region's
// values; the far edges are compared as ints and kept to 16 bits.
struct SelectionBox {
    int count = 0;
    short left = 10000;
    short top = 10000;
    short right = 0;
    short bottom = 0;
    // Every far edge fits 16 bits: only then does the box mean anything.
    bool fits = true;
};

SelectionBox BoxOfSelection(_APL_REGN* head) {
    SelectionBox box;
    for (_APL_REGN* p = head; p != nullptr; p = p->next) {
        if (p->select == 0) continue;
        ++box.count;
        const int x = p->x, y = p->y;
        const int farX = x + p->cx;  // at most 65534: no overflow
        const int farY = y + p->cy;
        if (x < box.left) box.left = p->x;
        if (y < box.top) box.top = p->y;
        if (farX > box.right) box.right = kel::Low16(farX);
        if (farY > box.bottom) box.bottom = kel::Low16(farY);
        if (farX != kel::Low16(farX) || farY != kel::Low16(farY)) box.fits = false;
    }
    return box;
}

// Whether a record about to be deleted carries the host's mark.
bool SelectionHasMark(_APL_REGN* head) {
    for (_APL_REGN* p = head; p != nullptr; p = p->next)
        if (p->select != 0 && p->mark != 0) return true;
    return false;
}

}  // namespace

void CKelLayoutDraw::KelDeleteSelectRegion() {
    // The marks are set before the undo point, so the host's undo point
    // knows which records went. Nothing is drawn: the selection marks stay
    // on screen until the host repaints.
    for (_APL_REGN* p = m_pRegnTop; p != nullptr; p = p->next) {
        if (p->select == 0) continue;
        p->select = 0;
        p->del = 1;
    }
    KelCreateUndoRegion();
    SendMessage(m_hDrawView, WM_LAYOUT_DELETE, 0, 0);
    KelCheckEditRegn();
}

int CKelLayoutDraw::DeleteSelLayout(CDC* pDC) {
    // A held button belongs to a gesture in progress: leave its records be.
    if (m_ButtonDown != 0) return 1;
    if (pDC == nullptr) return 0;

    // A pending band becomes a region first, as the next press would make it.
    if (m_DragNoRegn != 0) RegionSet(pDC);

    const int result = SelectionHasMark(m_pRegnTop) ? 1 : 0;
    KelDeleteSelectRegion();

    // The band is forgotten, not erased; the host's next repaint removes it.
    m_DragFlag = 0;
    m_DragNoRegn = 0;
    return result;
}

int CKelLayoutDraw::DeleteLayoutAll() {
    for (_APL_REGN* p = m_pRegnTop; p != nullptr; p = p->next) p->select = 1;
    KelDeleteSelectRegion();
    return 1;
}

int CKelLayoutDraw::MargeSelectLayout(CDC* pDC) {
    if (pDC == nullptr) return 0;

    const SelectionBox box = BoxOfSelection(m_pRegnTop);
    if (box.count < 2) return 0;
    // A box the 16-bit fields cannot hold (a selected region reaching past
    // 32767, a box wider or taller than that) or without a positive size
    // (only regions without a positive extent) would make a wrong region:
    // refused like a merge of fewer than two, before anything is marked or
    // sent. Within those limits the 16-bit arithmetic needs no wrapping.
    const int width = static_cast<int>(box.right) - box.left;
    const int height = static_cast<int>(box.bottom) - box.top;
    if (!box.fits || width < 1 || height < 1 || width != kel::Low16(width) || height != kel::Low16(height))
        return 0;

    // One undo point covers the deletion and the append together.
    KelDeleteSelectRegion();
    KelAppendOneRegion(box.left, box.top, kel::Low16(width), kel::Low16(height));

    // A shown band is forgotten without being erased; a pending one stays.
    if (m_DragFlag != 0) m_DragFlag = 0;
    DrawLayout(pDC);
    return 1;
}

int CKelLayoutDraw::GetSelectLayoutCount() {
    int count = 0;
    for (_APL_REGN* p = m_pRegnTop; p != nullptr; p = p->next)
        if (p->select != 0) ++count;
    return count;
}
