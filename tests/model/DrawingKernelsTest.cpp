// The drawing layer's row kernels against a pixel-by-pixel model: every
// width and height of a small figure (the narrow edges, bars and handles take
// bodies of their own, wide rows blocks of four), each raster mode, and every
// placement across the surface's edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kel/KelGdi.h"

namespace {

constexpr int kW = 24;
constexpr int kH = 20;

// The raster mode applied bit by bit: bit (2 P + D) of (mode - 1) is the
// result for pen bit P and destination bit D.
COLORREF ModelRop(int mode, COLORREF pen, COLORREF dst) {
    COLORREF out = 0;
    for (int bit = 0; bit < 24; ++bit) {
        const unsigned p = (pen >> bit) & 1u, d = (dst >> bit) & 1u;
        if (((static_cast<unsigned>(mode - 1) >> (2 * p + d)) & 1u) != 0) out |= 1u << bit;
    }
    return out;
}

void Scatter(KelSurface& s, std::uint32_t seed) {
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            s.SetPixel(x, y, seed >> 8);
        }
    }
}

struct Modes {
    int rop;
    COLORREF pen;
    COLORREF brush;
};

// Solid colours (COPYPEN, BLACK, WHITE), the inverting and masking modes, and
// two of the general ones.
const Modes kModes[] = {
    {R2_COPYPEN, 0x123456, 0xA0B0C0}, {R2_NOTXORPEN, 0x0000FF, 0x33CC99}, {R2_XORPEN, 0xFF00FF, 0x0F0F0F},
    {R2_MASKPEN, 0x7F7FFE, 0xFFF0F0}, {R2_BLACK, 0, 0},                   {R2_WHITE, 0, 0},
    {R2_NOT, 0, 0},                   {3, 0x55AA55, 0xAA55AA},             {14, 0x808080, 0x0000FF},
};

TEST(DrawingKernels, RectanglesOfEveryNarrowSizeMatchThePixelModel) {
    KelSurface before(kW, kH), s(kW, kH);
    Scatter(before, 7);
    for (const Modes& m : kModes) {
        for (int penWidth = 1; penWidth <= 4; ++penWidth) {
            for (int w = 1; w <= 12; ++w) {
                for (int h = 1; h <= 9; ++h) {
                    // Inside, and cut by each edge of the surface.
                    const int places[][2] = {{5, 4}, {-3, 6}, {kW - w + 2, 3}, {4, -2}, {6, kH - h + 3}};
                    for (const auto& at : places) {
                        s = before;
                        CDC dc(&s);
                        CPen pen(PS_INSIDEFRAME, penWidth, m.pen);
                        CBrush brush(m.brush);
                        dc.SelectObject(&pen);
                        dc.SelectObject(&brush);
                        dc.SetROP2(m.rop);
                        const int l = at[0], t = at[1], r = l + w, b = t + h;
                        dc.Rectangle(l, t, r, b);
                        for (int y = 0; y < kH; ++y) {
                            for (int x = 0; x < kW; ++x) {
                                COLORREF want = before.GetPixel(x, y);
                                if (x >= l && x < r && y >= t && y < b) {
                                    const bool band = x < l + penWidth || x >= r - penWidth ||
                                                      y < t + penWidth || y >= b - penWidth;
                                    want = ModelRop(m.rop, band ? m.pen : m.brush, want);
                                }
                                ASSERT_EQ(s.GetPixel(x, y), want)
                                    << "mode " << m.rop << " pen " << penWidth << " box " << l << ","
                                    << t << " " << w << "x" << h << " at " << x << "," << y;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(DrawingKernels, FramesAndOpaqueBoxesOfEveryWidthMatchThePixelModel) {
    KelSurface before(kW, kH), s(kW, kH);
    Scatter(before, 11);
    for (int w = 1; w <= 22; ++w) {
        for (int h = 1; h <= 7; ++h) {
            for (int l : {-2, 0, 3, kW - w + 1}) {
                const int t = 2;
                const RECT rect{l, t, l + w, t + h};
                // A frame: the one-pixel ring in the brush colour.
                s = before;
                CDC frameDc(&s);
                frameDc.SetROP2(R2_NOTXORPEN);  // plays no part
                CBrush brush(0x00C0DE);
                frameDc.FrameRect(&rect, &brush);
                for (int y = 0; y < kH; ++y) {
                    for (int x = 0; x < kW; ++x) {
                        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                        const bool ring = inside && (x == rect.left || x == rect.right - 1 ||
                                                     y == rect.top || y == rect.bottom - 1);
                        ASSERT_EQ(s.GetPixel(x, y), ring ? 0x00C0DEu : before.GetPixel(x, y))
                            << "frame " << l << " " << w << "x" << h << " at " << x << "," << y;
                    }
                }
                // An opaque text box without text: the background colour, exactly.
                s = before;
                CDC textDc(&s);
                textDc.SetBkColor(0x445566);
                textDc.ExtTextOut(rect.left, rect.top, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
                for (int y = 0; y < kH; ++y) {
                    for (int x = 0; x < kW; ++x) {
                        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                        ASSERT_EQ(s.GetPixel(x, y), inside ? 0x445566u : before.GetPixel(x, y))
                            << "opaque " << l << " " << w << "x" << h << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

}  // namespace
