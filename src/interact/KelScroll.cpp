// Scrolling: the host scrolled its view; the object's offset follows in fixed
// steps within the scroll range, and a shown band moves the other way so that
// it stays over the same image pixels.
//
// Both axes behave alike: the offset follows whether or not a band is shown,
// and the band is moved (on line steps erased and drawn again) only while
// m_DragFlag is set. The line steps draw with KelDrawDragRect, so the state
// of the host's device context does not matter. Work is done in 64 bits and
// the new offset saturated to the int range, so no image size, zoom or offset
// overflows.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

constexpr long long kLineStep = 30;
constexpr long long kPageStep = 100;

// Back towards 0 by at most step; an offset of 0 stays.
long long StepBack(long long offset, long long step) {
    if (offset == 0) return offset;
    return offset - (offset > step ? step : offset);
}

// On towards the end of the range by at most step; nothing at or past it.
long long StepOn(long long offset, long long rmax, long long step) {
    const long long rest = rmax - offset;
    if (rest <= 0) return offset;
    return offset + (rest > step ? step : rest);
}

// The thumb's percent onto 0..rmax, rmax * nPos / 100 truncated toward zero;
// neither is clamped. A product beyond 2^62 saturates there (by far outside
// the int range the offset is cut to afterwards).
long long ThumbOffset(long long rmax, int nPos) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    const double approx = static_cast<double>(rmax) * nPos;
    if (approx >= kLimit) return 1LL << 62;
    if (approx <= -kLimit) return -(1LL << 62);
    return rmax * nPos / 100;
}

// The offset a scroll code leads to; codes without a step keep it.
long long NextOffset(UINT code, long long offset, long long rmax, int nPos) {
    switch (code) {
        case SB_LINEUP: return StepBack(offset, kLineStep);
        case SB_LINEDOWN: return StepOn(offset, rmax, kLineStep);
        case SB_PAGEUP: return StepBack(offset, kPageStep);
        case SB_PAGEDOWN: return StepOn(offset, rmax, kPageStep);
        case SB_THUMBTRACK: return ThumbOffset(rmax, nPos);
        default: return offset;
    }
}

bool IsLineStep(UINT code) { return code == SB_LINEUP || code == SB_LINEDOWN; }

// Applies the scroll code to offset. Returns false when the offset stays;
// otherwise shift is how far the band moves: the scrolled distance, the other
// way. Two ints differ by less than 2^32; a difference beyond the int range
// only comes from a saturated thumb position and is cut to it.
bool Scroll(UINT code, int nPos, long long rmax, int& offset, int& shift) {
    const int old = offset;
    const int next = kel::SaturateInt(NextOffset(code, old, rmax, nPos));
    if (next == old) return false;
    offset = next;
    shift = kel::SaturateInt(static_cast<long long>(old) - next);
    return true;
}

}  // namespace

void CKelLayoutDraw::ScrollVLayout(CDC* pDC, UINT nSBCode, int nPos) {
    if (pDC == nullptr) return;
    // No 0.99 here: the range ends where the zoomed image's truncated height
    // fills the client area; it is negative for an image lower than that.
    const long long rmax = kel::ScaleNear(m_ImageHeight, m_Zoom) - m_ClientRect.bottom;
    int shift = 0;
    if (!Scroll(nSBCode, nPos, rmax, m_ScrollY, shift) || m_DragFlag == 0) return;

    // Line steps erase the band and show it at its new place; the others
    // leave that to the host's next repaint.
    const bool line = IsLineStep(nSBCode);
    if (line) KelDrawDragRect(pDC);
    OffsetRect(&m_DragRect, 0, shift);
    if (line) KelDrawDragRect(pDC);
}

void CKelLayoutDraw::ScrollHLayout(CDC* pDC, UINT nSBCode, int nPos) {
    if (pDC == nullptr) return;
    const long long rmax = kel::ScaleNear(m_ImageWidth, m_Zoom) - m_ClientRect.right;
    int shift = 0;
    if (!Scroll(nSBCode, nPos, rmax, m_ScrollX, shift) || m_DragFlag == 0) return;

    const bool line = IsLineStep(nSBCode);
    if (line) KelDrawDragRect(pDC);
    OffsetRect(&m_DragRect, shift, 0);
    if (line) KelDrawDragRect(pDC);
}
