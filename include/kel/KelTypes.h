// Basic types, constants and geometry of the drawing layer.
//
// KelLayout was written against a Windows-style drawing and windowing API.
// This header and the other KelPlatform headers provide our own small
// stand-in for that API, so that the layout code reads the same on any
// platform. Only these headers define platform names; the subsystems use
// them and define none of their own.
#pragma once

#include <cstdint>

// ---- scalar types ----------------------------------------------------------
typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef std::uint32_t DWORD;
typedef std::uint32_t COLORREF;  // 0x00BBGGRR
// An unsigned integer wide enough to hold a pointer, so a message parameter can carry a record's
// address in 32-bit and 64-bit builds alike.
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
// A pointer to a struct this header only declares: callers can compare or store a handle, but
// cannot look inside it or mix it up with another pointer type without a cast.
typedef struct KelWindow__* HWND;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Red goes in the low byte and blue in the third, the reverse of the usual RRGGBB notation. RGB(0,
// 255, 255), which is cyan, gives 0xFFFF00, and the top byte stays 0.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// ---- raster modes, pens, text, keys, messages ------------------------------
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_MASKPEN = 9;     // pixel = destination AND colour
// Drawing the same colour twice restores the pixel: 0xFF with 0x0F gives 0x0F, and 0x0F with 0x0F
// gives 0xFF again.
constexpr int R2_NOTXORPEN = 10;  // pixel = NOT(destination XOR colour)
constexpr int R2_NOP = 11;
constexpr int R2_COPYPEN = 13;    // pixel = colour
constexpr int R2_WHITE = 16;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Each flag is a separate bit, so a handler tests them with & and several can be set together.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

// Horizontal and vertical names share their values, so a scroll code can only be read together
// with the message it came with, WM_HSCROLL or WM_VSCROLL.
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;

constexpr UINT MB_OK = 0x00000000;

// ---- plain geometry records ------------------------------------------------
struct POINT {
    int x;
    int y;
};
struct SIZE {
    int cx;
    int cy;
};
struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef POINT* LPPOINT;

struct TEXTMETRIC {
    int tmHeight;
    int tmAscent;
    int tmDescent;
    int tmAveCharWidth;
    int tmMaxCharWidth;
};

// ---- rectangle helpers (empty: right <= left or bottom <= top) -------------
inline BOOL IsRectEmpty(const RECT* r) {
    // A null pointer counts as empty, and so does a rectangle with swapped edges, even if it spans
    // a visible area; normalize first where that matters.
    return r == nullptr || r->right <= r->left || r->bottom <= r->top;
}
inline BOOL SetRectEmpty(RECT* r) {
    if (r == nullptr) return FALSE;
    r->left = r->top = r->right = r->bottom = 0;
    return TRUE;
}
inline BOOL CopyRect(RECT* dst, const RECT* src) {
    if (dst == nullptr || src == nullptr) return FALSE;
    *dst = *src;
    return TRUE;
}
inline BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (r == nullptr) return FALSE;
    // Wrap like the two's-complement ints of the platform instead of
    // overflowing: a rectangle moved past the int range is garbage either way.
    auto add = [](int a, int b) {
        // The sum is formed in unsigned arithmetic because signed overflow is undefined:
        // 2147483647 moved by 1 becomes -2147483648.
        return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    };
    r->left = add(r->left, dx);
    r->right = add(r->right, dx);
    r->top = add(r->top, dy);
    r->bottom = add(r->bottom, dy);
    return TRUE;
}

// ---- MFC-like value classes ------------------------------------------------
class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int x_, int y_) : POINT{x_, y_} {}
    constexpr CPoint(const POINT& p) : POINT{p.x, p.y} {}
    // Plain int addition, without the wrapping of OffsetRect, so the sums must fit an int.
    void Offset(int dx, int dy) { x += dx; y += dy; }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
};

class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    constexpr CSize(const SIZE& s) : SIZE{s.cx, s.cy} {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
};

class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT{r.left, r.top, r.right, r.bottom} {}
    // The corners are taken as given: (10, 10) and (4, 4) make a rectangle of width -6 until
    // NormalizeRect is called.
    CRect(POINT topLeft, POINT bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Division truncates toward zero: edges 3 and 8 give 5, edges -3 and 0 give -1. The sum of
    // opposite edges must fit an int.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // The :: is needed because the member's own name hides the global helper inside the class.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than empty: {5, 5, 5, 5} is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top edges are inside, right and bottom are not, so a point on the border of two
    // adjoining rectangles belongs to just one. With swapped edges no point is inside.
    BOOL PtInRect(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    // A null source leaves the rectangle unchanged, and the helper's FALSE is dropped.
    void CopyRect(LPCRECT src) { ::CopyRect(this, src); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
    // Both sides move, so the width grows by 2 * dx: edges 10 and 20 with dx 3 become 7 and 23.
    void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
    // Taking off more than half the size crosses the edges: 0 and 10 with dx 6 become 6 and 4,
    // which counts as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Each axis is swapped on its own: {9, 2, 4, 8} becomes {4, 2, 9, 8}.
    void NormalizeRect() {
        if (left > right) { int t = left; left = right; right = t; }
        if (top > bottom) { int t = top; top = bottom; bottom = t; }
    }
    bool operator==(const RECT& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECT& o) const { return !(*this == o); }
    // Lets a CRect be passed directly where a RECT pointer is expected; the pointer refers to this
    // object, so it must not outlive it.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};
