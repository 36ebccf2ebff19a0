// The drawing layer: a pixel surface, drawing objects and a device context.
//
// Pixel rules (every primitive computes its set of covered pixels first, then
// applies the raster mode exactly once to each of them, so that anything drawn
// twice under R2_NOTXORPEN restores the surface bit for bit):
//   R2_COPYPEN    pixel = colour
//   R2_NOTXORPEN  pixel = NOT(pixel XOR colour)   (white leaves it unchanged)
//   R2_MASKPEN    pixel = pixel AND colour
// Pixels are COLORREF values 0x00BBGGRR; the top byte is always 0.
// Everything is clipped to the surface; coordinates are logical and map to the
// surface by the MM_TEXT mapping: device = logical - windowOrg + viewportOrg.
#pragma once

#include <cstddef>
#include <vector>

#include "KelAfx.h"
#include "KelTypes.h"

// A width x height surface of COLORREF pixels, row-major, no padding.
class KelSurface {
public:
    KelSurface(int width, int height, COLORREF fill = RGB(255, 255, 255));

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Out-of-range reads give CLR_INVALID; out-of-range writes are ignored.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF c);
    void Fill(COLORREF c);

    COLORREF* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const COLORREF* Row(int y) const {
        return m_pixels.data() + static_cast<std::size_t>(y) * m_width;
    }
    COLORREF* Pixels() { return m_pixels.data(); }
    const COLORREF* Pixels() const { return m_pixels.data(); }
    std::size_t PitchBytes() const { return static_cast<std::size_t>(m_width) * sizeof(COLORREF); }

    bool operator==(const KelSurface& o) const {
        return m_width == o.m_width && m_height == o.m_height && m_pixels == o.m_pixels;
    }
    bool operator!=(const KelSurface& o) const { return !(*this == o); }

private:
    int m_width;
    int m_height;
    std::vector<COLORREF> m_pixels;
};

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Drawing objects are plain values: creating and deleting one never touches
// the heap, so a drawing call may make brushes and pens freely.
class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    // Non-null while the object holds a drawing object.
    const void* GetSafeHandle() const { return m_created ? this : nullptr; }
    BOOL DeleteObject() {
        BOOL had = m_created ? TRUE : FALSE;
        m_created = false;
        return had;
    }

protected:
    bool m_created = false;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    int Style() const { return m_style; }
    int PenWidth() const { return m_width; }
    COLORREF Color() const { return m_color; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    // WHITE_BRUSH, BLACK_BRUSH or NULL_BRUSH (hollow: fills nothing).
    BOOL CreateStockObject(int index);
    bool IsHollow() const { return m_hollow; }
    COLORREF Color() const { return m_color; }

private:
    COLORREF m_color = 0xFFFFFF;
    bool m_hollow = false;
};

// A rectangular region: l <= x < r, t <= y < b.
class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgnIndirect(LPCRECT r);
    BOOL CreateRectRgn(int l, int t, int r, int b);
    CRect Bounds() const { return m_rect; }

private:
    CRect m_rect;
};

// A device context drawing on a KelSurface. It starts like a fresh device
// context: R2_COPYPEN, a black one-pixel solid pen, a white brush, black text
// on white, both origins at (0, 0).
class CDC : public CObject {
public:
    explicit CDC(KelSurface* surface);
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    KelSurface* GetSurface() const { return m_pSurface; }

    int SetROP2(int mode);  // returns the previous mode
    int GetROP2() const { return m_rop; }

    // Return the object selected before, or nullptr (and change nothing)
    // when the argument is null or holds no drawing object.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CPen* GetCurrentPen() const { return m_pPen; }
    CBrush* GetCurrentBrush() const { return m_pBrush; }

    // Covers l <= x < r, t <= y < b (nothing when r <= l or b <= t). The
    // outline is drawn with the pen: width 1 the one-pixel border, a wider
    // PS_INSIDEFRAME pen a band of that width inside the rectangle; PS_DOT a
    // dotted border; PS_NULL none. The interior takes the brush (a hollow
    // brush leaves it). Both through the raster mode, each pixel once.
    BOOL Rectangle(int l, int t, int r, int b);
    BOOL Rectangle(LPCRECT rect);
    // A one-pixel outline along the inside of the rectangle in the brush
    // colour, replacing the pixels whatever the raster mode.
    void FrameRect(LPCRECT rect, CBrush* brush);
    // Fills the region with the brush through the raster mode.
    BOOL FillRgn(CRgn* rgn, CBrush* brush);
    void FillSolidRect(int l, int t, int w, int h, COLORREF c);  // R2_COPYPEN

    CPoint MoveTo(int x, int y);  // returns the previous current position
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // A line from the current position to (x, y), the end point not painted,
    // with the pen through the raster mode; a width-3 pen gives a 3-wide line.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_cur; }

    // Built-in fixed bitmap font for printable ASCII.
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const char* text, UINT count,
                    const int* dx);
    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;
    COLORREF SetTextColor(COLORREF c);
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBkColor() const { return m_bkColor; }

    CPoint SetViewportOrg(int x, int y);
    CPoint SetWindowOrg(int x, int y);
    CPoint GetViewportOrg() const { return m_viewportOrg; }
    CPoint GetWindowOrg() const { return m_windowOrg; }
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;
    void LPtoDP(LPPOINT points, int count = 1) const;

    COLORREF GetPixel(int x, int y) const;  // logical coordinates
    COLORREF SetPixel(int x, int y, COLORREF c);

private:
    KelSurface* m_pSurface;
    int m_rop = R2_COPYPEN;
    CPen m_stockPen;
    CBrush m_stockBrush;
    CPen* m_pPen;
    CBrush* m_pBrush;
    // Copies of the selected objects' settings: drawing never reads through
    // the pointers, so a host that deletes a selected object cannot break it.
    int m_penStyle = PS_SOLID;
    int m_penWidth = 1;
    COLORREF m_penColor = 0;
    bool m_brushHollow = false;
    COLORREF m_brushColor = 0xFFFFFF;
    CPoint m_cur;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    CPoint m_viewportOrg;
    CPoint m_windowOrg;
};

// Drawing issued before the call has reached the surface when it returns
// (always true for a memory surface; kept for hosts that present on flush).
BOOL GdiFlush();
