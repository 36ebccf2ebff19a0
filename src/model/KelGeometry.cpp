#include "KelGeometry.h"


namespace kel {

int LineToView(long long i, float zoom, int scroll) {
    const double s = static_cast<double>(static_cast<float>(scroll));
    return SaturateView(TruncSat(static_cast<double>(i) * static_cast<double>(zoom) - s));
}

int LengthToImage(long long len, float zoom) {
    if (zoom == 0.0f) return 0;
    return SaturateInt(TruncSat(static_cast<double>(len) / static_cast<double>(zoom)));
}

int ViewToImage(long long v, int scroll, float zoom) { return LengthToImage(v + scroll, zoom); }

CRect PlainFrame(const CKelLayoutDraw& o, int x, int y, int cx, int cy) {
    const long long ex = static_cast<long long>(x) + cx;
    const long long ey = static_cast<long long>(y) + cy;
    return CRect(NearToView(x, o.m_Zoom, o.m_ScrollX), NearToView(y, o.m_Zoom, o.m_ScrollY),
                 FarToView(ex, o.m_Zoom, o.m_ScrollX), FarToView(ey, o.m_Zoom, o.m_ScrollY));
}

CRect ViewFrame(const CKelLayoutDraw& o, int x, int y, int cx, int cy) {
    CRect f = PlainFrame(o, x, y, cx, cy);
    f.InflateRect(1, 1);  // within +-(2^29 + 1): no overflow
    return f;
}

CRect ClippedViewFrame(const CKelLayoutDraw& o, const _APL_REGN& r) {
    const Stretch h = Normalised(r.x, r.cx);
    const Stretch v = Normalised(r.y, r.cy);
    CRect f = ViewFrame(o, h.start, v.start, h.length, v.length);
    ClipFrame(o, f);
    return f;
}

void ClipFrame(const CKelLayoutDraw& o, CRect& f) {
    // Widened: the client rectangle and displayed size come from the host.
    long long l = f.left, t = f.top, r = f.right, b = f.bottom;
    const long long clientRight = o.m_ClientRect.right;
    const long long clientBottom = o.m_ClientRect.bottom;
    const long long showCx = o.m_DibShowCx, showCy = o.m_DibShowCy;

    // Inside the image's displayed edge when it is narrower or lower than the
    // client area and the view is at the start.
    if (o.m_HScrollPercent == 0 && clientRight > showCx && r > showCx) r = showCx;
    if (o.m_VScrollPercent == 0 && clientBottom > showCy && b > showCy) b = showCy;
    // Inside the client area where the view cannot scroll further that way.
    if (r > clientRight && (o.m_HScrollPercent == 100 || o.m_HScrollBar == 0)) r = clientRight - 1;
    if (b > clientBottom && (o.m_VScrollPercent == 100 || o.m_VScrollBar == 0)) b = clientBottom - 1;
    // The margin puts an edge region's frame at -1; pull it in where the view
    // cannot scroll back.
    if (t < 0 && (o.m_VScrollPercent == 0 || o.m_VScrollBar == 0)) t = 1;
    if (l < 0 && (o.m_HScrollPercent == 0 || o.m_HScrollBar == 0)) l = 1;

    f.SetRect(SaturateView(l), SaturateView(t), SaturateView(r), SaturateView(b));
}

_APL_REGN* RegionAt(_APL_REGN* head, int index) {
    if (index < 0) return nullptr;
    _APL_REGN* p = head;
    for (int i = 0; p != nullptr && i < index; ++i) p = p->next;
    return p;
}

}  // namespace kel
