// Hit testing: which handle or frame line of a selected region lies under the
// pointer, and which region a point falls on.
//
// The point arrives in the host's logical view coordinates; nothing here
// converts it, draws, or sends a message. Comparisons are made in 64 bits, so
// points and frames anywhere in the int range compare without overflow.
#include "../model/KelGeometry.h"
#include "kel/KelLayoutDraw.h"

namespace {

// Layers of one axis (see KelWhichLayer): 0 before the frame, 1 near edge,
// 2 inside near half, 3 middle, 4 inside far half, 5 far edge, 6 beyond.
constexpr int kLayers = 7;
constexpr int kNoHit = -1;

// Hit code for (row layer, column layer). Handles sit on the corners and the
// edge midpoints; the frame line between them grabs the whole region (8).
constexpr int kHitTable[kLayers][kLayers] = {
    {-1, -1, -1, -1, -1, -1, -1},
    {-1,  0,  8,  1,  8,  2, -1},
    {-1,  8, -1, -1, -1,  8, -1},
    {-1,  3, -1, -1, -1,  4, -1},
    {-1,  8, -1, -1, -1,  8, -1},
    {-1,  5,  8,  6,  8,  7, -1},
    {-1, -1, -1, -1, -1, -1, -1},
};

// How far around the plain frame a point still counts as on the region.
constexpr long long kTolerance = 6;

// The plain frame widened by the tolerance, all four tests strict.
bool WithinTolerance(const CRect& f, CPoint p) {
    const long long x = p.x, y = p.y;
    return f.left - kTolerance < x && f.top - kTolerance < y && x < f.right + kTolerance &&
           y < f.bottom + kTolerance;
}

// Strictly inside the view frame (the plain frame one pixel further out on
// every side), that is, on the plain frame including its edge pixels.
bool InsideViewFrame(const CRect& plain, CPoint p) {
    const long long x = p.x, y = p.y;
    return plain.left - 1LL < x && x < plain.right + 1LL && plain.top - 1LL < y && y < plain.bottom + 1LL;
}

}  // namespace

int CKelLayoutDraw::KelWhichLayer(int v, int start, int length) {
    const long long p = v, s = start, len = length;
    const long long half = len / 2;       // both truncate toward zero
    const long long rest = (len + 1) / 2;
    // Ordered bounds: in a short frame the bands overlap and the first wins.
    const long long bounds[kLayers - 1] = {
        s - 5, s + 5, s + half - 5, s + half + 5, s + half + rest - 5, s + half + rest + 5,
    };
    for (int layer = 0; layer < kLayers - 1; ++layer)
        if (p < bounds[layer]) return layer;
    return kLayers - 1;
}

int CKelLayoutDraw::KelIsNearPoint(CPoint point, _APL_REGN*& pRegn) {
    m_EditRegnNo = -1;
    int index = -1;
    for (_APL_REGN* r = m_pRegnTop; r != nullptr; r = r->next) {
        ++index;
        if (r->select == 0) continue;

        // The region under test is recorded before the test, so after a miss
        // these describe the last selected region examined.
        m_EditRegnNo = index;
        pRegn = r;
        m_OrgRegnRect = RECT{r->x, r->y, r->x + r->cx, r->y + r->cy};

        // Frame values stay within the view limit: the lengths fit an int.
        const CRect f = kel::ViewFrame(*this, *r);
        const int row = KelWhichLayer(point.y, f.top, f.bottom - f.top);
        const int col = KelWhichLayer(point.x, f.left, f.right - f.left);
        const int code = kHitTable[row][col];
        if (code != kNoHit) return code;
    }
    pRegn = nullptr;
    return kNoHit;
}

int CKelLayoutDraw::CheckNearLayoutPoint(CPoint point) { return KelIsNearPoint(point, m_pEditRegn); }

_APL_REGN* CKelLayoutDraw::KelGetRegionPtr(CPoint point) {
    for (_APL_REGN* r = m_pRegnTop; r != nullptr; r = r->next)
        if (WithinTolerance(kel::PlainFrame(*this, *r), point)) return r;
    return nullptr;
}

long CKelLayoutDraw::GetRegnNoFromPoint(CPoint point) {
    // A point on a region's frame wins over an earlier region that is only
    // within the tolerance: the frame pass runs over the whole list before
    // the tolerance pass counts. One walk does both, remembering the first
    // region within the tolerance while it looks for a frame.
    long index = 0;
    long firstNear = -1;
    for (_APL_REGN* r = m_pRegnTop; r != nullptr; r = r->next, ++index) {
        const CRect plain = kel::PlainFrame(*this, *r);
        if (InsideViewFrame(plain, point)) return index;
        if (firstNear < 0 && WithinTolerance(plain, point)) firstNear = index;
    }
    return firstNear;
}
