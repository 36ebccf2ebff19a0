/*
 * Works out the one-pixel frames, table grids and selection marks of region records as boxes
 * grouped by colour, and paints them through pixman and cairo straight into a surface's memory.
 * FrameOf and AddOutline supply the geometry, and ClassOf picks the colour slot. PixmanPeer needs
 * Prepare before either of its fills, while CairoPeer takes a drawing directly. Both write into
 * pixels that the surface owns, so it must outlive them. The loops at the end change or compare
 * surfaces without either library.
 */
#include "BenchPeers.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

// Right and bottom are exclusive: a region at (10, 20) of 30 x 5 gives (9, 19, 41, 26), a frame 32
// wide and 7 high.
Frame FrameOf(const RegionSpec& r) { return {r.x - 1, r.y - 1, r.x + r.cx + 1, r.y + r.cy + 1}; }

// The rows take the corners and the columns fill what lies between, so no pixel is covered twice:
// a 32 x 7 frame gives two rows of 32 and two columns of 5. The height and width tests keep this
// true for frames one pixel thick.
void AddOutline(std::vector<Box>& out, const Frame& f) {
    const int w = f.r - f.l, h = f.b - f.t;
    if (w <= 0 || h <= 0) return;
    out.push_back({f.l, f.t, w, 1});
    if (h > 1) out.push_back({f.l, f.b - 1, w, 1});
    if (h > 2) {
        out.push_back({f.l, f.t + 1, 1, h - 2});
        if (w > 1) out.push_back({f.r - 1, f.t + 1, 1, h - 2});
    }
}

std::vector<ColourFrames> FramesByColour(const std::vector<RegionSpec>& regions) {
    std::vector<ColourFrames> out;
    for (int n = 0; n < 7; ++n) out.push_back({kClassColours[n], {}});
    for (const RegionSpec& r : regions) out[static_cast<std::size_t>(ClassOf(r))].frames.push_back(FrameOf(r));
    // ClassOf's result, 0 to 6, indexes the seven slots directly, so empty groups may go only
    // after that loop; removing them shifts the later ones.
    out.erase(std::remove_if(out.begin(), out.end(), [](const ColourFrames& g) { return g.frames.empty(); }),
              out.end());
    return out;
}

BoxDrawing OutlinesByColour(const std::vector<RegionSpec>& regions) {
    BoxDrawing out;
    for (const ColourFrames& g : FramesByColour(regions)) {
        ColourBoxes boxes{g.colour, {}};
        for (const Frame& f : g.frames) AddOutline(boxes.boxes, f);
        out.push_back(std::move(boxes));
    }
    return out;
}

// All boxes share one colour, so a cell line that falls on the outline is covered twice without
// changing a plain fill, though BoxCount counts both.
BoxDrawing TableBoxes(const _APL_REGN& table, COLORREF colour) {
    ColourBoxes g{colour, {}};
    const Frame f = FrameOf({table.x, table.y, table.cx, table.cy});
    AddOutline(g.boxes, f);
    const _TABLE_INFO* info = table.pTable;
    if (info != nullptr && info->pCells != nullptr) {
        for (int i = 0; i < info->rows; ++i) {
            for (int j = 0; j < info->cols; ++j) {
                const _CELL_REGN& c = info->pCells[i * info->cols + j];
                // A negative extent runs back from the cell's position and is turned round here: x
                // 30 with cx -10 becomes l 20 and w 10.
                const int l = c.cx > 0 ? c.x : c.x + c.cx, w = c.cx > 0 ? c.cx : -c.cx;
                const int t = c.cy > 0 ? c.y : c.y + c.cy, h = c.cy > 0 ? c.cy : -c.cy;
                // The grid starts at the frame's corner.
                const int left = f.l + l, right = f.l + l + w;
                const int top = f.t + t, bottom = f.t + t + h;
                // With left 10, right 20, top 5 and bottom 15, the bottom line covers x 11 to 19,
                // the right line y 5 to 13, the top line x 10 to 18 and the left line y 6 to 14.
                if (right - left - 1 > 0) g.boxes.push_back({left + 1, bottom, right - left - 1, 1});
                if (bottom - top - 1 > 0) g.boxes.push_back({right, top, 1, bottom - top - 1});
                if (i == 0 && right - left - 1 > 0) g.boxes.push_back({left, top, right - left - 1, 1});
                if (j == 0 && bottom - top - 1 > 0) g.boxes.push_back({left, top + 1, 1, bottom - top - 1});
            }
        }
    }
    return {g};
}

namespace {

// The selection marks of one region as drawn: eight 5x5 handles and eight
// 3-pixel bars, some of which overlap a handle by one pixel row or column.
void AddMarksAsDrawn(std::vector<Box>& out, const RegionSpec& r) {
    const Frame f = FrameOf(r);
    const int L = f.l, T = f.t, R = f.r, B = f.b;
    const int MX = (L + R) / 2, MY = (T + B) / 2;
    const int points[8][2] = {{L, T}, {R, T}, {L, B}, {R, B}, {MX, T}, {MX, B}, {L, MY}, {R, MY}};
    for (const auto& p : points) out.push_back({p[0] - 2, p[1] - 2, 5, 5});
    auto bar = [&](int l, int t, int rr, int b) {
        if (rr > l && b > t) out.push_back({l, t, rr - l, b - t});
    };
    // Each bar starts on the last column or row of one handle and stops just short of the next.
    // With L 9 and R 41, MX is 25: the corner handle covers x 7 to 11, the bar 11 to 22 and the
    // middle handle 23 to 27, so column 11 is shared.
    bar(L + 2, T - 1, MX - 2, T + 2);
    bar(MX + 2, T - 1, R - 2, T + 2);
    bar(L + 2, B - 1, MX - 2, B + 2);
    bar(MX + 2, B - 1, R - 2, B + 2);
    bar(L - 1, T + 2, L + 2, MY - 2);
    bar(L - 1, MY + 2, L + 2, B - 2);
    bar(R - 1, T + 2, R + 2, MY - 2);
    bar(R - 1, MY + 2, R + 2, B - 2);
}

// The marks invert, so a pixel covered twice ends unchanged: the pixels they
// change are those covered an odd number of times. Works that set out within
// the marks' bounding box and cuts it into boxes (row runs, merged downwards
// while a run repeats).
void AddMarksExact(std::vector<Box>& out, const RegionSpec& r) {
    std::vector<Box> drawn;
    AddMarksAsDrawn(drawn, r);
    int x0 = drawn[0].x, y0 = drawn[0].y, x1 = x0, y1 = y0;
    for (const Box& b : drawn) {
        x0 = std::min(x0, b.x);
        y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.w);
        y1 = std::max(y1, b.y + b.h);
    }
    const int w = x1 - x0, h = y1 - y0;
    std::vector<unsigned char> odd(static_cast<std::size_t>(w) * h, 0);
    // Each covering box toggles the pixel's byte, so where handles crowd together on a small
    // frame, a pixel under three boxes still counts as changed.
    for (const Box& b : drawn)
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) odd[static_cast<std::size_t>(y - y0) * w + (x - x0)] ^= 1;
    // Indexes stay valid when push_back moves the boxes. They also keep merging within this
    // region, as boxes that out already held for others are not searched.
    std::vector<std::size_t> open;  // boxes that reached the previous row
    for (int y = 0; y < h; ++y) {
        std::vector<std::size_t> now;
        for (int x = 0; x < w;) {
            if (!odd[static_cast<std::size_t>(y) * w + x]) {
                ++x;
                continue;
            }
            // Take a corner handle at x 7 to 11 with a bar starting at 11. Its top row is a run of
            // 5; in the next three rows column 11 cancels, so the run 7 to 10 opens a new box that
            // grows to height 3.
            int e = x;
            while (e < w && odd[static_cast<std::size_t>(y) * w + e]) ++e;
            const Box run{x0 + x, y0 + y, e - x, 1};
            auto same = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
                return out[i].x == run.x && out[i].w == run.w && out[i].y + out[i].h == run.y;
            });
            if (same != open.end()) {
                ++out[*same].h;
                now.push_back(*same);
            } else {
                out.push_back(run);
                now.push_back(out.size() - 1);
            }
            x = e;
        }
        open = std::move(now);
    }
}

Box Bounds(const std::vector<Box>& boxes) {
    int x0 = boxes[0].x, y0 = boxes[0].y, x1 = x0, y1 = y0;
    for (const Box& b : boxes) {
        x0 = std::min(x0, b.x);
        y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.w);
        y1 = std::max(y1, b.y + b.h);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

BoxDrawing MarkBoxes(const std::vector<RegionSpec>& selected) {
    // The marks of two regions must not meet: where they did, the second
    // inversion would mix two colours, which no fill reproduces.
    std::vector<Box> extents;
    // Bounding boxes are compared, so a region lying well inside another also stops the program,
    // even if no mark pixel is shared. Extents that merely touch pass.
    for (const RegionSpec& r : selected) {
        std::vector<Box> drawn;
        AddMarksAsDrawn(drawn, r);
        const Box b = Bounds(drawn);
        for (const Box& o : extents)
            if (b.x < o.x + o.w && o.x < b.x + b.w && b.y < o.y + o.h && o.y < b.y + b.h) {
                std::fprintf(stderr, "FATAL: the marks of two selected regions overlap\n");
                std::abort();
            }
        extents.push_back(b);
    }
    BoxDrawing out;
    for (int n = 0; n < 7; ++n) out.push_back({kClassColours[n], {}});
    for (const RegionSpec& r : selected) AddMarksExact(out[static_cast<std::size_t>(ClassOf(r))].boxes, r);
    out.erase(std::remove_if(out.begin(), out.end(), [](const ColourBoxes& g) { return g.boxes.empty(); }),
              out.end());
    return out;
}

std::vector<Box> MarkBoxesAsDrawn(const std::vector<RegionSpec>& selected) {
    std::vector<Box> out;
    for (const RegionSpec& r : selected) AddMarksAsDrawn(out, r);
    return out;
}

std::vector<Box> Flatten(const BoxDrawing& d) {
    std::vector<Box> out;
    for (const ColourBoxes& g : d) out.insert(out.end(), g.boxes.begin(), g.boxes.end());
    return out;
}

std::size_t BoxCount(const BoxDrawing& d) {
    std::size_t n = 0;
    for (const ColourBoxes& g : d) n += g.boxes.size();
    return n;
}

// Lines are numbered by address, so the base need not be aligned to 64 bytes. With an aligned
// base, 20 pixels from x 0 span 80 bytes and count as 128. Rows are taken as packed, Width()
// pixels apart.
std::uint64_t TouchedBytes(const KelSurface& s, const std::vector<Box>& boxes) {
    const int W = s.Width(), H = s.Height();
    if (W == 0 || H == 0) return 0;
    const auto base = reinterpret_cast<std::uintptr_t>(s.Pixels());
    auto line = [&](int x, int y) {
        return (base + (static_cast<std::uintptr_t>(y) * W + x) * sizeof(COLORREF)) >> 6;
    };
    const std::uintptr_t first = line(0, 0);
    std::vector<bool> touched(line(W - 1, H - 1) - first + 1, false);
    for (const Box& b : boxes) {
        // A box off either side ends up with x0 >= x1; the loop test then keeps line() from being
        // asked for a pixel outside the row.
        const int x0 = std::max(b.x, 0), x1 = std::min(b.x + b.w, W);
        const int y0 = std::max(b.y, 0), y1 = std::min(b.y + b.h, H);
        for (int y = y0; y < y1 && x0 < x1; ++y)
            for (std::uintptr_t l = line(x0, y); l <= line(x1 - 1, y); ++l) touched[l - first] = true;
    }
    return static_cast<std::uint64_t>(std::count(touched.begin(), touched.end(), true)) * 64;
}

// ---- pixman -----------------------------------------------------------------

namespace {
// The peers store the same 32-bit word as a COLORREF: its low byte is what
// pixman's x8r8g8b8 calls blue, its third byte red.
pixman_color_t PixmanColour(COLORREF c) {
    // Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF becomes
    // 0xFFFF.
    auto wide = [](unsigned v) { return static_cast<std::uint16_t>(v * 257); };
    // Alpha 0: pixman then writes the top byte 0, as the surface keeps it.
    return {wide((c >> 16) & 0xFF), wide((c >> 8) & 0xFF), wide(c & 0xFF), 0};
}
}  // namespace

struct PixmanPeer::Group {
    pixman_color_t colour;
    std::uint32_t value;
    std::vector<pixman_rectangle16_t> rects;
    std::vector<Box> boxes;
};

// The image wraps the surface's pixels without copying them. Group is only declared in the header,
// so m_groups is a plain pointer, deleted in the destructor where the type is complete.
PixmanPeer::PixmanPeer(KelSurface& s)
    : m_surface(s),
      m_image(pixman_image_create_bits(PIXMAN_x8r8g8b8, s.Width(), s.Height(),
                                       reinterpret_cast<std::uint32_t*>(s.Pixels()),
                                       static_cast<int>(s.PitchBytes()))),
      m_groups(new std::vector<Group>) {
    if (m_image == nullptr) {
        std::fprintf(stderr, "FATAL: pixman_image_create_bits failed\n");
        std::abort();
    }
}

PixmanPeer::~PixmanPeer() {
    pixman_image_unref(m_image);
    delete m_groups;
}

// Replaces the previous drawing; both fills can then be repeated without converting again. The
// rectangles are 16-bit, so positions must fit -32768 to 32767 and sizes 65535.
void PixmanPeer::Prepare(const BoxDrawing& d) {
    m_groups->clear();
    for (const ColourBoxes& g : d) {
        Group out{PixmanColour(g.colour), g.colour & 0xFFFFFF, {}, g.boxes};
        for (const Box& b : g.boxes)
            out.rects.push_back({static_cast<std::int16_t>(b.x), static_cast<std::int16_t>(b.y),
                                 static_cast<std::uint16_t>(b.w), static_cast<std::uint16_t>(b.h)});
        m_groups->push_back(std::move(out));
    }
}

// PIXMAN_OP_SRC overwrites the target. With the colours' alpha of 0, PIXMAN_OP_OVER would add to
// the old pixels instead.
void PixmanPeer::FillRectangles() {
    for (const Group& g : *m_groups)
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, m_image, &g.colour, static_cast<int>(g.rects.size()),
                                     g.rects.data());
}

// pixman_fill is given no surface height and cannot clip, so the prepared boxes must lie inside
// the surface.
void PixmanPeer::Fill() {
    auto* bits = reinterpret_cast<std::uint32_t*>(m_surface.Pixels());
    const int stride = m_surface.Width();  // in 32-bit words
    for (const Group& g : *m_groups)
        for (const Box& b : g.boxes) pixman_fill(bits, stride, 32, b.x, b.y, b.w, b.h, g.value);
}

// ---- cairo ------------------------------------------------------------------

CairoPeer::CairoPeer(KelSurface& s) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, s.Width());
    if (stride != static_cast<int>(s.PitchBytes())) {
        std::fprintf(stderr, "FATAL: cairo wants stride %d, the surface has %zu\n", stride, s.PitchBytes());
        std::abort();
    }
    m_surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(s.Pixels()),
                                                    CAIRO_FORMAT_RGB24, s.Width(), s.Height(), stride);
    m_cr = cairo_create(m_surface);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(m_cr, 1.0);
}

CairoPeer::~CairoPeer() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

namespace {
void SetSource(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}
}  // namespace

void CairoPeer::FillBoxes(const BoxDrawing& d) {
    for (const ColourBoxes& g : d) {
        SetSource(m_cr, g.colour);
        // Under cairo's default winding rule, overlapping boxes of one path stay filled.
        // cairo_fill then clears the path, so the next colour starts empty.
        for (const Box& b : g.boxes) cairo_rectangle(m_cr, b.x, b.y, b.w, b.h);
        cairo_fill(m_cr);
    }
    cairo_surface_flush(m_surface);
}

void CairoPeer::StrokeFrames(const std::vector<ColourFrames>& frames) {
    for (const ColourFrames& g : frames) {
        SetSource(m_cr, g.colour);
        // The line reaches half a pixel to each side of its path. For (9, 19, 41, 26) the path
        // starts at (9.5, 19.5) and measures 31 x 6, which paints x 9 to 40 and y 19 to 25, as
        // AddOutline does.
        for (const Frame& f : g.frames)
            cairo_rectangle(m_cr, f.l + 0.5, f.t + 0.5, f.r - f.l - 1, f.b - f.t - 1);
        cairo_stroke(m_cr);
    }
    cairo_surface_flush(m_surface);
}

// ---- reference loops ---------------------------------------------------------

void InvertOutline(KelSurface& s, const RECT& r, int step) {
    const int l = std::max<int>(r.left, 0), t = std::max<int>(r.top, 0);
    const int rr = std::min(r.right, s.Width()), b = std::min(r.bottom, s.Height());
    if (rr <= l || b <= t) return;
    auto flip = [](COLORREF& p) { p = ~p & 0xFFFFFF; };
    for (int x = l; x < rr; x += step) {
        flip(s.Row(t)[x]);
        // A second flip would restore the pixel, hence this test, the one for the right column,
        // and a column loop that leaves out the corner rows.
        if (b - 1 > t) flip(s.Row(b - 1)[x]);
    }
    for (int y = t + 1; y < b - 1; y += step) {
        flip(s.Row(y)[l]);
        if (rr - 1 > l) flip(s.Row(y)[rr - 1]);
    }
}

// White takes on the colour, and overlapping fills keep the bits they share: 0xFFFF00 followed by
// 0x00FFFF leaves 0x00FF00.
void MaskFill(KelSurface& s, const RECT& r, COLORREF c) {
    const int l = std::max<int>(r.left, 0), t = std::max<int>(r.top, 0);
    const int rr = std::min(r.right, s.Width()), b = std::min(r.bottom, s.Height());
    for (int y = t; y < b; ++y) {
        COLORREF* row = s.Row(y);
        for (int x = l; x < rr; ++x) row[x] &= c;
    }
}

std::size_t PaintedPixels(const KelSurface& s) {
    std::size_t n = 0;
    const std::size_t total = static_cast<std::size_t>(s.Width()) * s.Height();
    for (std::size_t i = 0; i < total; ++i) n += (s.Pixels()[i] & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

// The sizes must agree before the loops index both surfaces alike. With coverageOnly, 0x0000FF
// matches 0xFF0000, since neither is white.
bool SamePixels(const KelSurface& ours, const KelSurface& peer, bool coverageOnly, const char* what) {
    if (ours.Width() != peer.Width() || ours.Height() != peer.Height()) {
        std::fprintf(stderr, "MISMATCH %s: surface sizes differ\n", what);
        return false;
    }
    std::size_t bad = 0;
    for (int y = 0; y < ours.Height(); ++y) {
        for (int x = 0; x < ours.Width(); ++x) {
            const COLORREF a = ours.Row(y)[x] & 0xFFFFFF, b = peer.Row(y)[x] & 0xFFFFFF;
            const bool differ = coverageOnly ? ((a != 0xFFFFFF) != (b != 0xFFFFFF)) : a != b;
            if (!differ) continue;
            // Details stop after eight pixels, while the count goes on for the total.
            if (bad < 8)
                std::fprintf(stderr, "MISMATCH %s: pixel (%d, %d) ours %06X peer %06X\n", what, x, y,
                             static_cast<unsigned>(a), static_cast<unsigned>(b));
            ++bad;
        }
    }
    if (bad != 0) std::fprintf(stderr, "MISMATCH %s: %zu pixels differ\n", what, bad);
    return bad == 0;
}

}  // namespace bench
