// The rectangles that the layout covers, worked out on their own from the
// records, and the peers that draw them: pixman (pixman_fill and
// pixman_image_fill_rectangles) and cairo (fill and stroke, antialiasing off).
// Also the plain reference loops for the raster modes the peers lack, the
// count of touched cache lines and the pixel comparison of two surfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "BenchScene.h"

typedef union pixman_image pixman_image_t;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace bench {

// Pixels x <= px < x + w, y <= py < y + h.
struct Box {
    int x;
    int y;
    int w;
    int h;
};
struct ColourBoxes {
    COLORREF colour;
    std::vector<Box> boxes;
};
using BoxDrawing = std::vector<ColourBoxes>;  // groups in drawing order

// A frame (l, t, r, b), right and bottom exclusive.
struct Frame {
    int l;
    int t;
    int r;
    int b;
};
struct ColourFrames {
    COLORREF colour;
    std::vector<Frame> frames;
};

// At zoom 1 without scroll the frame lies one pixel outside the region.
Frame FrameOf(const RegionSpec& r);
// The one-pixel outline of a frame as four boxes.
void AddOutline(std::vector<Box>& out, const Frame& f);

// Plain display of unselected regions: the class-coloured outlines.
std::vector<ColourFrames> FramesByColour(const std::vector<RegionSpec>& regions);
BoxDrawing OutlinesByColour(const std::vector<RegionSpec>& regions);
// An unselected table region: its outline and the grid of its cells (the
// bottom and right edge of every cell, the top edge of row 0 and the left
// edge of column 0, each line without its end pixel).
BoxDrawing TableBoxes(const _APL_REGN& table, COLORREF colour);
// Selection marks: eight 5x5 handles and eight 3-pixel edge bars per region.
// Exact: the marks invert, so a pixel where a bar overlaps a handle shows
// white; the boxes cover just the pixels covered an odd number of times.
BoxDrawing MarkBoxes(const std::vector<RegionSpec>& selected);
// The same marks as drawn, overlaps included (for the touched bytes).
std::vector<Box> MarkBoxesAsDrawn(const std::vector<RegionSpec>& selected);

std::vector<Box> Flatten(const BoxDrawing& d);
std::size_t BoxCount(const BoxDrawing& d);

// Distinct 64-byte lines of the surface's memory that the boxes cover, in bytes.
std::uint64_t TouchedBytes(const KelSurface& s, const std::vector<Box>& boxes);

class PixmanPeer {
public:
    explicit PixmanPeer(KelSurface& s);
    ~PixmanPeer();
    PixmanPeer(const PixmanPeer&) = delete;
    PixmanPeer& operator=(const PixmanPeer&) = delete;

    void Prepare(const BoxDrawing& d);
    void FillRectangles();  // one pixman_image_fill_rectangles per colour
    void Fill();            // one pixman_fill per box

private:
    struct Group;
    KelSurface& m_surface;
    pixman_image_t* m_image;
    std::vector<Group>* m_groups;
};

class CairoPeer {
public:
    explicit CairoPeer(KelSurface& s);
    ~CairoPeer();
    CairoPeer(const CairoPeer&) = delete;
    CairoPeer& operator=(const CairoPeer&) = delete;

    // One path per colour: the boxes filled, or the frames stroked one pixel
    // wide on the pixel centres.
    void FillBoxes(const BoxDrawing& d);
    void StrokeFrames(const std::vector<ColourFrames>& frames);

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// Reference loops on the surface's pixel rows.
// The outline of [l, r) x [t, b), every step-th pixel of each edge, inverted
// as R2_NOTXORPEN does with a black pen.
void InvertOutline(KelSurface& s, const RECT& r, int step);
// [l, r) x [t, b) ANDed with the colour, as R2_MASKPEN does.
void MaskFill(KelSurface& s, const RECT& r, COLORREF c);

// Compares two surfaces on the colour bits (the peers may set the byte above
// them). coverageOnly compares only which pixels differ from white. Prints
// the first mismatches and returns false on any.
bool SamePixels(const KelSurface& ours, const KelSurface& peer, bool coverageOnly,
                const char* what);
// Pixels that differ from white.
std::size_t PaintedPixels(const KelSurface& s);

}  // namespace bench
