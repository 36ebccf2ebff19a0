// The view geometry every subsystem shares: the mappings between image pixels
// and view pixels, the view frame of a region, the frame clip rule and the walk
// to a list index. One function per rule; callers never repeat the arithmetic.
//
// All products and quotients with the float zoom are formed in double and
// truncated toward zero. Host values are widened to 64 bits first, so no sum
// overflows; results saturate (view values to +-kViewLimit, image values to
// the int range), and a NaN gives 0.
#pragma once

#include <climits>

#include "kel/KelLayoutDraw.h"

namespace kel {

// View coordinates derived from regions stay within this bound, so that the
// marks (+-3), tolerances (+-6) and midpoints around them never overflow.
constexpr long long kViewLimit = 1LL << 29;

inline long long ClampLL(long long v, long long lo, long long hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int SaturateView(long long v) { return static_cast<int>(ClampLL(v, -kViewLimit, kViewLimit)); }
inline int SaturateInt(long long v) { return static_cast<int>(ClampLL(v, INT_MIN, INT_MAX)); }
// Toward zero, within +-2^62; a NaN gives 0.
inline long long TruncSat(double v) {
    constexpr double kLimit = static_cast<double>(1LL << 62);
    if (!(v == v)) return 0;
    if (v >= kLimit) return 1LL << 62;
    if (v <= -kLimit) return -(1LL << 62);
    return static_cast<long long>(v);
}

// The low 16 bits of a value read as a signed 16-bit number: how every value
// that goes into a record's 16-bit field is stored.
inline short Low16(long long v) {
    return static_cast<short>(static_cast<unsigned short>(static_cast<unsigned long long>(v)));
}
// A product or difference of two 16-bit values, kept to 16 bits.
inline short Sum16(int a, int b) { return Low16(static_cast<long long>(a) + b); }

// Image to view, before the scroll: the near edge trunc(i * zoom) and the far
// edge trunc(end * zoom + 0.99), where end = i + n is formed as an int.
inline long long ScaleNear(long long i, float zoom) {
    return TruncSat(static_cast<double>(i) * static_cast<double>(zoom));
}
inline long long ScaleFar(long long end, float zoom) {
    return TruncSat(static_cast<double>(end) * static_cast<double>(zoom) + 0.99);
}
// ... and with the scroll offset subtracted, saturated to the view limit.
inline int NearToView(long long i, float zoom, int scroll) { return SaturateView(ScaleNear(i, zoom) - scroll); }
inline int FarToView(long long end, float zoom, int scroll) { return SaturateView(ScaleFar(end, zoom) - scroll); }
// The guide-line and cell-highlight mapping: trunc(i * zoom - float(scroll)),
// the scroll subtracted before truncation, no rounding.
int LineToView(long long i, float zoom, int scroll);

// View to image: trunc((v + scroll) / zoom). A zero zoom gives 0.
int ViewToImage(long long v, int scroll, float zoom);
// A view length to image pixels: trunc(len / zoom). A zero zoom gives 0.
int LengthToImage(long long len, float zoom);

// A stretch with a non-positive extent turned round: start + ext, length -ext.
struct Stretch {
    int start;
    int length;
};
inline Stretch Normalised(int start, int extent) {
    if (extent > 0) return {start, extent};
    return {start + extent, -extent};
}

// The plain frame (l, t, r, b) of a rectangle given in image pixels, and the
// view frame, which lies one pixel outside it on every side.
CRect PlainFrame(const CKelLayoutDraw& o, int x, int y, int cx, int cy);
CRect ViewFrame(const CKelLayoutDraw& o, int x, int y, int cx, int cy);
inline CRect ViewFrame(const CKelLayoutDraw& o, const _APL_REGN& r) {
    return ViewFrame(o, r.x, r.y, r.cx, r.cy);
}
inline CRect PlainFrame(const CKelLayoutDraw& o, const _APL_REGN& r) {
    return PlainFrame(o, r.x, r.y, r.cx, r.cy);
}
// The view frame of the region with its extents normalised, clipped by the
// frame clip rule: what painting and the move redraw draw on.
CRect ClippedViewFrame(const CKelLayoutDraw& o, const _APL_REGN& r);

// The grid origin DrawCell takes for a region: an edge of its clipped view
// frame plus the scroll offset on that axis (an unscrolled view position),
// held within the range of a long.
inline long GridOrigin(int frameEdge, int scroll) {
    const long long v = static_cast<long long>(frameEdge) + scroll;
    return static_cast<long>(ClampLL(v, LONG_MIN, LONG_MAX));
}

// The frame clip rule: six ordered steps that pull a frame or cell rectangle
// inside the displayed image and the client area.
void ClipFrame(const CKelLayoutDraw& o, CRect& f);

// The region at a list position counted from 0 at the head, or null.
_APL_REGN* RegionAt(_APL_REGN* head, int index);

}  // namespace kel
