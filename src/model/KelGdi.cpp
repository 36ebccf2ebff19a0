// The drawing layer on a memory surface.
//
// Every primitive works in device coordinates widened to 64 bits, splits its
// figure into disjoint boxes (or runs of a line), clips each box to the
// surface and then applies the raster mode once to every pixel of it. The
// mode is chosen once per box, never per pixel; the two sides of a frame are
// walked down together, and the narrow widths of edges, bars and handles
// have row bodies of their own.
#include "kel/KelGdi.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "model/KelFont.h"

namespace {

constexpr COLORREF kRgbMask = 0xFFFFFF;

bool IsRasterMode(int mode) { return mode >= R2_BLACK && mode <= R2_WHITE; }

// The broken styles (PS_DASH, PS_DOT and the two dash-dot styles between them
// and PS_NULL) all draw dotted; only a one-pixel pen is broken up, a wider one
// draws solid.
bool IsBrokenStyle(int style) { return style >= PS_DASH && style < PS_NULL; }

// A colour under a raster mode. The sixteen modes number the boolean functions
// of pen bit P and destination bit D: bit (2P + D) of (mode - 1) is the
// result. Reduced to two masks: where the destination bit is clear the result
// is whereClear, where it is set the result is whereSet.
struct Ink {
    int rop;
    COLORREF color;
    COLORREF whereClear;
    COLORREF whereSet;
    bool identity;  // drawing with this ink changes no pixel
};

Ink MakeInk(int rop, COLORREF color) {
    const COLORREF c = color & kRgbMask;
    const unsigned table = static_cast<unsigned>(rop - 1);
    COLORREF clear = 0;
    COLORREF set = 0;
    if (table & 1u) clear |= ~c;
    if (table & 4u) clear |= c;
    if (table & 2u) set |= ~c;
    if (table & 8u) set |= c;
    clear &= kRgbMask;
    set &= kRgbMask;
    return Ink{rop, c, clear, set, clear == 0 && set == kRgbMask};
}

// A half-open box of device pixels: l <= x < r, t <= y < b.
struct Box {
    long long l;
    long long t;
    long long r;
    long long b;

    bool Empty() const { return r <= l || b <= t; }
};

Box Intersect(const Box& a, const Box& b) {
    return Box{std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
}

// The first value >= 0 of start, start + step, start + 2 step, ...
long long FirstOnSurface(long long start, long long step) {
    if (start >= 0) return start;
    return start + (-start + step - 1) / step * step;
}

// Rows of a box that lies on the surface: `rows` rows of n pixels, the first
// at p, each `down` pixels below the last.
struct Span {
    COLORREF* p;
    std::ptrdiff_t down;
    long long rows;
    long long n;
};

// Walks `rows` rows from p, `down` pixels apart, calling body(row) on each.
template <class Body>
void WalkRows(COLORREF* p, std::ptrdiff_t down, long long rows, Body body) {
    for (long long j = 0; j < rows; ++j) body(p + j * down);
}

// The pixel function of a colour that replaces the destination.
struct Solid {
    COLORREF color;
    COLORREF operator()(COLORREF) const { return color; }
};

// kCount neighbouring pixels through the pixel function, loaded and stored
// as one block so that the compiler applies it to all of them at once.
template <int kCount, class Op>
inline void Lanes(COLORREF* q, Op op) {
    COLORREF v[kCount];
    std::memcpy(v, q, sizeof(v));
    for (int k = 0; k < kCount; ++k) v[k] = op(v[k]);
    std::memcpy(q, v, sizeof(v));
}

// A run of a fixed small width as blocks of four, two and one pixel.
template <int kWidth, class Op>
inline void FixedRun(COLORREF* q, Op op) {
    if constexpr (kWidth >= 4) {
        Lanes<4>(q, op);
        FixedRun<kWidth - 4>(q + 4, op);
    } else if constexpr (kWidth >= 2) {
        Lanes<2>(q, op);
        FixedRun<kWidth - 2>(q + 2, op);
    } else if constexpr (kWidth == 1) {
        Lanes<1>(q, op);
    }
}

// Columns of a fixed small width: the row loop carries the whole body, with
// no inner loop and no remainder to handle.
template <int kWidth, class Op>
void FixedRows(COLORREF* p, std::ptrdiff_t down, long long rows, Op op) {
    WalkRows(p, down, rows, [op](COLORREF* q) { FixedRun<kWidth>(q, op); });
}

// A dense box, row by row: the rows are contiguous, so even a tall narrow box
// is one short run per row, and a wide run vectorises. The narrow widths of
// frame edges, bars and handles get a body of their own.
template <class Op>
[[gnu::always_inline]] inline void DenseRows(const Span& s, Op op) {
    switch (s.n) {
    case 1: FixedRows<1>(s.p, s.down, s.rows, op); return;
    case 2: FixedRows<2>(s.p, s.down, s.rows, op); return;
    case 3: FixedRows<3>(s.p, s.down, s.rows, op); return;
    case 4: FixedRows<4>(s.p, s.down, s.rows, op); return;
    case 5: FixedRows<5>(s.p, s.down, s.rows, op); return;
    default: break;
    }
    const long long n = s.n;
    if constexpr (std::is_same_v<Op, Solid>) {
        // A colour that ignores the destination may be written twice: the
        // last four pixels of a row are one block that overlaps the one
        // before, so a row of any width >= 4 has no pixel-by-pixel rest.
        const COLORREF c = op.color;
        const COLORREF block[4] = {c, c, c, c};
        WalkRows(s.p, s.down, s.rows, [&block, n](COLORREF* row) {
            for (long long i = 0; i + 4 < n; i += 4) std::memcpy(row + i, block, sizeof(block));
            std::memcpy(row + n - 4, block, sizeof(block));
        });
    } else {
        WalkRows(s.p, s.down, s.rows, [op, n](COLORREF* row) {
            for (long long i = 0; i < n; ++i) row[i] = op(row[i]);
        });
    }
}

// Every xStride-th pixel of every row of the span (the dotted figures).
template <class Op>
void StridedRows(const Span& s, int xStride, Op op) {
    const long long n = s.n;
    WalkRows(s.p, s.down, s.rows, [op, n, xStride](COLORREF* row) {
        for (long long i = 0; i < n; i += xStride) row[i] = op(row[i]);
    });
}

// The same rows of two disjoint runs side by side: the left and right bands
// of a frame, painted in one walk down the surface.
template <class Op>
void PairedRows(COLORREF* p, std::ptrdiff_t down, long long rows, long long leftN, long long gap,
                long long rightN, Op op) {
    if (leftN == 1 && rightN == 1) {
        WalkRows(p, down, rows, [op, gap](COLORREF* q) {
            q[0] = op(q[0]);
            q[gap] = op(q[gap]);
        });
        return;
    }
    if (leftN == 3 && rightN == 3) {
        WalkRows(p, down, rows, [op, gap](COLORREF* q) {
            FixedRun<3>(q, op);
            FixedRun<3>(q + gap, op);
        });
        return;
    }
    WalkRows(p, down, rows, [op, gap, leftN, rightN](COLORREF* q) {
        for (long long i = 0; i < leftN; ++i) q[i] = op(q[i]);
        COLORREF* o = q + gap;
        for (long long i = 0; i < rightN; ++i) o[i] = op(o[i]);
    });
}

// Calls paint with the pixel function of the ink's raster mode; the mode is
// chosen once per figure, never per pixel. Nothing happens for an ink that
// changes no pixel.
template <class Paint>
void WithOp(const Ink& ink, Paint paint) {
    if (ink.identity) return;
    const COLORREF c = ink.color;
    switch (ink.rop) {
    case R2_COPYPEN:
        paint(Solid{c});
        return;
    case R2_BLACK:
        paint(Solid{0});
        return;
    case R2_WHITE:
        paint(Solid{kRgbMask});
        return;
    case R2_NOP:
        return;
    case R2_NOTXORPEN: {
        // NOT(q XOR c) on the colour bits is q XOR (NOT c).
        const COLORREF nc = ~c & kRgbMask;
        paint([nc](COLORREF q) { return (q ^ nc) & kRgbMask; });
        return;
    }
    case R2_MASKPEN:
        paint([c](COLORREF q) { return q & c; });
        return;
    case R2_XORPEN:
        paint([c](COLORREF q) { return q ^ c; });
        return;
    case R2_NOT:
        paint([](COLORREF q) { return ~q & kRgbMask; });
        return;
    default: {
        const COLORREF clear = ink.whereClear;
        const COLORREF set = ink.whereSet;
        paint([clear, set](COLORREF q) { return (~q & clear) | (q & set); });
        return;
    }
    }
}

// The part of the box on the surface, its left and top edges moved on to the
// first column and row of their strides. False when nothing is left.
bool ClipToSurface(const KelSurface& s, const Box& figure, int xStride, int yStride, Box& box) {
    if (figure.Empty()) return false;
    box.l = FirstOnSurface(figure.l, xStride);
    box.t = FirstOnSurface(figure.t, yStride);
    box.r = std::min<long long>(figure.r, s.Width());
    box.b = std::min<long long>(figure.b, s.Height());
    return !box.Empty();
}

Span SpanOf(KelSurface& s, const Box& box, int yStride) {
    const std::ptrdiff_t down = static_cast<std::ptrdiff_t>(s.Width()) * yStride;
    const long long rows = yStride == 1 ? box.b - box.t : (box.b - box.t + yStride - 1) / yStride;
    return Span{s.Row(static_cast<int>(box.t)) + box.l, down, rows, box.r - box.l};
}

// Applies the ink to every xStride-th column and yStride-th row of the box,
// counted from its left and top edges, clipped to the surface. The box comes
// by reference and is read field by field: a copy made with wide loads right
// after the caller's stores would stall on every call.
void PaintBox(KelSurface& s, const Box& figure, const Ink& ink, int xStride = 1, int yStride = 1) {
    if (ink.identity) return;
    Box box;
    if (!ClipToSurface(s, figure, xStride, yStride, box)) return;
    const Span span = SpanOf(s, box, yStride);
    if (xStride == 1 || span.n == 1) {
        WithOp(ink, [&span](auto op) { DenseRows(span, op); });
    } else {
        WithOp(ink, [&span, xStride](auto op) { StridedRows(span, xStride, op); });
    }
}

// The left band [l, l + w) and the right band [r - w, r) of the rows t <= y < b,
// clipped to the surface, each pixel once. The bands do not overlap.
void PaintSides(KelSurface& s, long long l, long long r, long long t, long long b, long long w,
                const Ink& ink) {
    const long long top = std::max(0LL, t);
    const long long bottom = std::min<long long>(b, s.Height());
    if (top >= bottom) return;
    const long long width = s.Width();
    const long long leftL = std::max(0LL, l), leftR = std::min(width, l + w);
    const long long rightL = std::max(0LL, r - w), rightR = std::min(width, r);
    const bool left = leftL < leftR, right = rightL < rightR;
    if (!left && !right) return;
    if (!left || !right) {
        const Box one = left ? Box{leftL, top, leftR, bottom} : Box{rightL, top, rightR, bottom};
        PaintBox(s, one, ink);
        return;
    }
    COLORREF* p = s.Row(static_cast<int>(top)) + leftL;
    const std::ptrdiff_t down = static_cast<std::ptrdiff_t>(width);
    const long long rows = bottom - top, leftN = leftR - leftL, gap = rightL - leftL, rightN = rightR - rightL;
    WithOp(ink, [&](auto op) { PairedRows(p, down, rows, leftN, gap, rightN, op); });
}

// Paints the band of width w along the inside of the box and returns the
// interior that it leaves (empty when the band covers the whole box). The
// top and bottom bands span the full width; the sides fill the rows between.
Box PaintBand(KelSurface& s, const Box& box, long long w, const Ink& ink) {
    if (2 * w >= box.r - box.l || 2 * w >= box.b - box.t) {
        PaintBox(s, box, ink);
        return Box{0, 0, 0, 0};
    }
    PaintBox(s, Box{box.l, box.t, box.r, box.t + w}, ink);
    PaintBox(s, Box{box.l, box.b - w, box.r, box.b}, ink);
    PaintSides(s, box.l, box.r, box.t + w, box.b - w, w, ink);
    return Box{box.l + w, box.t + w, box.r - w, box.b - w};
}

// The first value >= start whose sum with `other` is even.
long long EvenWith(long long start, long long other) { return start + ((start + other) & 1); }

// The one-pixel border of the box with the pixels (x, y) where x + y is even:
// the dots depend on the position alone, so a figure always gets the same.
Box PaintDottedRing(KelSurface& s, const Box& box, const Ink& ink) {
    const long long width = box.r - box.l;
    const long long height = box.b - box.t;
    PaintBox(s, Box{EvenWith(box.l, box.t), box.t, box.r, box.t + 1}, ink, 2, 1);
    if (height > 1) PaintBox(s, Box{EvenWith(box.l, box.b - 1), box.b - 1, box.r, box.b}, ink, 2, 1);
    if (height > 2) {
        PaintBox(s, Box{box.l, EvenWith(box.t + 1, box.l), box.l + 1, box.b - 1}, ink, 1, 2);
        if (width > 1) {
            PaintBox(s, Box{box.r - 1, EvenWith(box.t + 1, box.r - 1), box.r, box.b - 1}, ink, 1, 2);
        }
    }
    return Box{box.l + 1, box.t + 1, box.r - 1, box.b - 1};
}

// q = floor(k * a / n) and r = k * a mod n for k >= 0, 0 <= a <= n and
// 0 < n < 2^61, without forming the product (which need not fit 64 bits).
void MulDivMod(long long k, long long a, long long n, long long& q, long long& r) {
    q = 0;
    r = 0;
    for (int bit = 62; bit >= 0; --bit) {
        q *= 2;
        r *= 2;
        if (r >= n) {
            r -= n;
            ++q;
        }
        if ((k >> bit) & 1) {
            r += a;
            if (r >= n) {
                r -= n;
                ++q;
            }
        }
    }
}

long long Abs(long long v) { return v < 0 ? -v : v; }

// A line from (x0, y0) to (x1, y1), the end point not painted. Step k along
// the major axis (0 <= k < steps) paints the major coordinate major0 + k (or
// - k) and the minor offset floor((2 k rise + steps) / (2 steps)), that is
// k * rise / steps rounded half up; across it a span of `width` pixels
// centred on the line. Only the steps whose major coordinate lies on the
// surface are visited, and equal minor offsets are painted as one run.
void PaintLine(KelSurface& s, long long x0, long long y0, long long x1, long long y1,
               long long width, bool dotted, const Ink& ink) {
    if (ink.identity) return;
    const long long dx = x1 - x0;
    const long long dy = y1 - y0;
    if (dx == 0 && dy == 0) return;
    const bool xMajor = Abs(dx) >= Abs(dy);
    const long long major0 = xMajor ? x0 : y0;
    const long long minor0 = xMajor ? y0 : x0;
    const long long majorDelta = xMajor ? dx : dy;
    const long long minorDelta = xMajor ? dy : dx;
    const long long steps = Abs(majorDelta);
    const long long rise = Abs(minorDelta);
    const bool forward = majorDelta > 0;
    const long long minorDir = minorDelta < 0 ? -1 : 1;
    const long long majorSize = xMajor ? s.Width() : s.Height();

    long long kBegin = 0;
    long long kEnd = 0;
    if (forward) {
        kBegin = std::max(0LL, -major0);
        kEnd = std::min(steps, majorSize - major0);
    } else {
        kBegin = std::max(0LL, major0 - (majorSize - 1));
        kEnd = std::min(steps, major0 + 1);
    }
    if (kBegin >= kEnd) return;

    const long long twoSteps = 2 * steps;
    const long long twoRise = 2 * rise;
    long long offset = 0;
    long long error = 0;
    if (kBegin > 0) MulDivMod(kBegin, twoRise, twoSteps, offset, error);
    error += steps;
    if (error >= twoSteps) {
        error -= twoSteps;
        ++offset;
    }

    const long long acrossStart = -(width - 1) / 2;
    const int stride = dotted ? 2 : 1;
    auto paintRun = [&](long long kFirst, long long kLast, long long runOffset) {
        long long lo = forward ? major0 + kFirst : major0 - kLast + 1;
        const long long hi = forward ? major0 + kLast : major0 - kFirst + 1;
        if (dotted && ((lo - major0) & 1)) ++lo;  // dots on the even steps
        const long long across = minor0 + minorDir * runOffset + acrossStart;
        if (xMajor) {
            PaintBox(s, Box{lo, across, hi, across + width}, ink, stride, 1);
        } else {
            PaintBox(s, Box{across, lo, across + width, hi}, ink, 1, stride);
        }
    };

    // A horizontal or vertical line is a single run.
    if (rise == 0) {
        paintRun(kBegin, kEnd, 0);
        return;
    }
    long long runStart = kBegin;
    long long runOffset = offset;
    for (long long k = kBegin; k < kEnd; ++k) {
        if (offset != runOffset) {
            paintRun(runStart, k, runOffset);
            runStart = k;
            runOffset = offset;
        }
        error += twoRise;
        if (error >= twoSteps) {
            error -= twoSteps;
            ++offset;
        }
    }
    paintRun(runStart, kEnd, runOffset);
}

long long FloorDiv(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// Copies the glyph's ink, with its cell's top-left at (x, y), inside the clip.
// Only the rows that hold ink are visited, and in each only its set bits.
void PaintGlyph(KelSurface& s, const Box& clip, long long x, long long y, const kel::FontGlyph& g,
                COLORREF color) {
    if (g.inkBottom == 0) return;  // a blank glyph
    const Box cell =
        Intersect(clip, Box{x, y + g.inkTop, x + kel::kFontCellWidth, y + g.inkBottom});
    if (cell.Empty()) return;
    // The glyph's columns inside the clip, as a mask of its row bits.
    const unsigned first = static_cast<unsigned>(cell.l - x), end = static_cast<unsigned>(cell.r - x);
    const unsigned columns = ((1u << end) - 1u) & ~((1u << first) - 1u);
    const std::ptrdiff_t pitch = s.Width();
    COLORREF* const top = s.Row(static_cast<int>(cell.t));
    const std::uint8_t* const bits = g.rows + (cell.t - y);
    const long long rows = cell.b - cell.t;
    for (long long j = 0; j < rows; ++j) {
        COLORREF* row = top + j * pitch;
        for (unsigned b = bits[j] & columns; b != 0; b &= b - 1u) row[x + std::countr_zero(b)] = color;
    }
}

// Text in the built-in font, cells side by side from (x, y), inside the clip.
// Without spacing every cell advances by the cell width, so only the cells
// that meet the clip are visited; with spacing dx[i] advances after cell i.
void PaintText(KelSurface& s, const Box& clip, long long x, long long y, const char* text,
               std::size_t count, const int* dx, COLORREF color) {
    if (clip.Empty() || y >= clip.b || y + kel::kFontCellHeight <= clip.t) return;
    const long long cw = kel::kFontCellWidth;
    if (dx == nullptr) {
        const long long first = std::max(0LL, FloorDiv(clip.l - x, cw));
        const long long last = std::min(static_cast<long long>(count), CeilDiv(clip.r - x, cw));
        for (long long i = first; i < last; ++i) {
            PaintGlyph(s, clip, x + i * cw, y, kel::GlyphOf(static_cast<unsigned char>(text[i])), color);
        }
        return;
    }
    long long cellX = x;
    for (std::size_t i = 0; i < count; ++i) {
        PaintGlyph(s, clip, cellX, y, kel::GlyphOf(static_cast<unsigned char>(text[i])), color);
        cellX += dx[i];
    }
}

// Host coordinates go back into ints the way the platform's ints wrap.
int Wrap(long long v) { return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))); }

}  // namespace

// ---- surface ---------------------------------------------------------------

KelSurface::KelSurface(int width, int height, COLORREF fill)
    : m_width(width < 0 ? 0 : width),
      m_height(height < 0 ? 0 : height),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), fill & kRgbMask) {}

COLORREF KelSurface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
    return Row(y)[x];
}

void KelSurface::SetPixel(int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    Row(y)[x] = c & kRgbMask;
}

void KelSurface::Fill(COLORREF c) { std::fill(m_pixels.begin(), m_pixels.end(), c & kRgbMask); }

// ---- drawing objects -------------------------------------------------------

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return FALSE;
    m_style = style;
    m_width = width;
    m_color = color;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    m_color = color;
    m_hollow = false;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateStockObject(int index) {
    if (index != WHITE_BRUSH && index != BLACK_BRUSH && index != NULL_BRUSH) return FALSE;
    m_hollow = index == NULL_BRUSH;
    m_color = index == BLACK_BRUSH ? 0 : 0xFFFFFF;
    m_created = true;
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT r) {
    if (r == nullptr) return FALSE;
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) {
    m_rect = CRect(l, t, r, b);
    m_created = true;
    return TRUE;
}

// ---- device context: state -------------------------------------------------

CDC::CDC(KelSurface* surface) : m_pSurface(surface), m_pPen(&m_stockPen), m_pBrush(&m_stockBrush) {
    m_stockPen.CreatePen(PS_SOLID, 1, 0);
    m_stockBrush.CreateStockObject(WHITE_BRUSH);
}

// An unknown mode is refused: the mode stays and 0 comes back.
int CDC::SetROP2(int mode) {
    if (!IsRasterMode(mode)) return 0;
    const int old = m_rop;
    m_rop = mode;
    return old;
}

CPen* CDC::SelectObject(CPen* pen) {
    if (pen == nullptr || pen->GetSafeHandle() == nullptr) return nullptr;
    CPen* old = m_pPen;
    m_pPen = pen;
    m_penStyle = pen->Style();
    m_penWidth = pen->PenWidth();
    m_penColor = pen->Color();
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (brush == nullptr || brush->GetSafeHandle() == nullptr) return nullptr;
    CBrush* old = m_pBrush;
    m_pBrush = brush;
    m_brushHollow = brush->IsHollow();
    m_brushColor = brush->Color();
    return old;
}

COLORREF CDC::SetTextColor(COLORREF c) {
    const COLORREF old = m_textColor;
    m_textColor = c;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF c) {
    const COLORREF old = m_bkColor;
    m_bkColor = c;
    return old;
}

CPoint CDC::SetViewportOrg(int x, int y) {
    const CPoint old = m_viewportOrg;
    m_viewportOrg = CPoint(x, y);
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y) {
    const CPoint old = m_windowOrg;
    m_windowOrg = CPoint(x, y);
    return old;
}

// ---- device context: mapping -----------------------------------------------

namespace {

long long DeviceX(const CDC& dc, int x) {
    return static_cast<long long>(x) - dc.GetWindowOrg().x + dc.GetViewportOrg().x;
}
long long DeviceY(const CDC& dc, int y) {
    return static_cast<long long>(y) - dc.GetWindowOrg().y + dc.GetViewportOrg().y;
}
Box DeviceBox(const CDC& dc, int l, int t, int r, int b) {
    return Box{DeviceX(dc, l), DeviceY(dc, t), DeviceX(dc, r), DeviceY(dc, b)};
}

}  // namespace

void CDC::DPtoLP(LPPOINT points, int count) const {
    if (points == nullptr) return;
    for (int i = 0; i < count; ++i) {
        points[i].x = Wrap(static_cast<long long>(points[i].x) - m_viewportOrg.x + m_windowOrg.x);
        points[i].y = Wrap(static_cast<long long>(points[i].y) - m_viewportOrg.y + m_windowOrg.y);
    }
}

void CDC::DPtoLP(LPRECT rect) const {
    if (rect == nullptr) return;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    DPtoLP(corners, 2);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CDC::LPtoDP(LPPOINT points, int count) const {
    if (points == nullptr) return;
    for (int i = 0; i < count; ++i) {
        points[i].x = Wrap(DeviceX(*this, points[i].x));
        points[i].y = Wrap(DeviceY(*this, points[i].y));
    }
}

COLORREF CDC::GetPixel(int x, int y) const {
    if (m_pSurface == nullptr) return CLR_INVALID;
    const long long dx = DeviceX(*this, x);
    const long long dy = DeviceY(*this, y);
    if (dx < 0 || dy < 0 || dx >= m_pSurface->Width() || dy >= m_pSurface->Height()) return CLR_INVALID;
    return m_pSurface->GetPixel(static_cast<int>(dx), static_cast<int>(dy));
}

// Sets the pixel whatever the raster mode; gives the colour set, or
// CLR_INVALID when the point lies off the surface.
COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
    if (m_pSurface == nullptr) return CLR_INVALID;
    const long long dx = DeviceX(*this, x);
    const long long dy = DeviceY(*this, y);
    if (dx < 0 || dy < 0 || dx >= m_pSurface->Width() || dy >= m_pSurface->Height()) return CLR_INVALID;
    m_pSurface->SetPixel(static_cast<int>(dx), static_cast<int>(dy), c);
    return c & kRgbMask;
}

// ---- device context: figures -----------------------------------------------

// The outline takes the pen: a solid pen of width w (PS_SOLID is treated as
// PS_INSIDEFRAME) paints a band of w pixels inside the rectangle, a one-pixel
// broken pen a dotted border, PS_NULL nothing, in which case the brush covers
// the whole rectangle. The interior takes the brush unless it is hollow.
BOOL CDC::Rectangle(int l, int t, int r, int b) {
    if (m_pSurface == nullptr) return FALSE;
    if (r <= l || b <= t) return TRUE;
    KelSurface& s = *m_pSurface;
    const Box box = DeviceBox(*this, l, t, r, b);

    // The interior is made where it is needed, not copied from the box: a
    // copy right after the box's stores costs a stall per call. The brush's
    // ink is made only when an interior is left to fill.
    if (m_penStyle == PS_NULL) {
        if (!m_brushHollow) PaintBox(s, box, MakeInk(m_rop, m_brushColor));
        return TRUE;
    }
    const Ink pen = MakeInk(m_rop, m_penColor);
    const bool dotted = IsBrokenStyle(m_penStyle) && m_penWidth <= 1;
    const long long w = std::max(1, m_penWidth);
    if (!dotted && (2 * w >= box.r - box.l || 2 * w >= box.b - box.t)) {
        // The band covers the whole box (handle marks, bars): one box of
        // pen and no interior.
        PaintBox(s, box, pen);
        return TRUE;
    }
    const Box interior = dotted ? PaintDottedRing(s, box, pen) : PaintBand(s, box, w, pen);
    if (!m_brushHollow && !interior.Empty()) PaintBox(s, interior, MakeInk(m_rop, m_brushColor));
    return TRUE;
}

BOOL CDC::Rectangle(LPCRECT rect) {
    if (rect == nullptr) return FALSE;
    return Rectangle(rect->left, rect->top, rect->right, rect->bottom);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    if (m_pSurface == nullptr || rect == nullptr || brush == nullptr) return;
    if (brush->GetSafeHandle() == nullptr || brush->IsHollow()) return;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return;
    const Box box = DeviceBox(*this, rect->left, rect->top, rect->right, rect->bottom);
    PaintBand(*m_pSurface, box, 1, MakeInk(R2_COPYPEN, brush->Color()));
}

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush) {
    if (m_pSurface == nullptr || rgn == nullptr || brush == nullptr) return FALSE;
    if (rgn->GetSafeHandle() == nullptr || brush->GetSafeHandle() == nullptr) return FALSE;
    if (brush->IsHollow()) return TRUE;
    const CRect r = rgn->Bounds();
    PaintBox(*m_pSurface, DeviceBox(*this, r.left, r.top, r.right, r.bottom), MakeInk(m_rop, brush->Color()));
    return TRUE;
}

void CDC::FillSolidRect(int l, int t, int w, int h, COLORREF c) {
    if (m_pSurface == nullptr) return;
    const long long x = DeviceX(*this, l);
    const long long y = DeviceY(*this, t);
    PaintBox(*m_pSurface, Box{x, y, x + w, y + h}, MakeInk(R2_COPYPEN, c));
}

CPoint CDC::MoveTo(int x, int y) {
    const CPoint old = m_cur;
    m_cur = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y) {
    const CPoint from = m_cur;
    m_cur = CPoint(x, y);
    if (m_pSurface == nullptr) return FALSE;
    if (m_penStyle == PS_NULL) return TRUE;
    const bool dotted = IsBrokenStyle(m_penStyle) && m_penWidth <= 1;
    PaintLine(*m_pSurface, DeviceX(*this, from.x), DeviceY(*this, from.y), DeviceX(*this, x),
              DeviceY(*this, y), std::max(1, m_penWidth), dotted, MakeInk(m_rop, m_penColor));
    return TRUE;
}

// ---- device context: text --------------------------------------------------

// ETO_OPAQUE fills the rectangle with the background colour; the glyphs
// replace the pixels they cover with the text colour (the raster mode plays
// no part), clipped to the rectangle under ETO_CLIPPED. Pixels between the
// strokes of a glyph are left as they are.
BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const char* text, UINT count,
                     const int* dx) {
    if (m_pSurface == nullptr) return FALSE;
    KelSurface& s = *m_pSurface;
    Box clip{0, 0, s.Width(), s.Height()};
    if (rect != nullptr) {
        const Box r = DeviceBox(*this, rect->left, rect->top, rect->right, rect->bottom);
        if (options & ETO_OPAQUE) PaintBox(s, r, MakeInk(R2_COPYPEN, m_bkColor));
        if (options & ETO_CLIPPED) clip = Intersect(clip, r);
    }
    if (text == nullptr || count == 0) return TRUE;
    PaintText(s, clip, DeviceX(*this, x), DeviceY(*this, y), text, count, dx, m_textColor & kRgbMask);
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const char* text, int count) {
    if (count < 0) return FALSE;
    return ExtTextOut(x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
    if (tm == nullptr) return FALSE;
    tm->tmHeight = kel::kFontCellHeight;
    tm->tmAscent = kel::kFontAscent;
    tm->tmDescent = kel::kFontDescent;
    tm->tmAveCharWidth = kel::kFontCellWidth;
    tm->tmMaxCharWidth = kel::kFontCellWidth;
    return TRUE;
}

BOOL GdiFlush() { return TRUE; }
